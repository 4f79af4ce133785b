// The codes scanning steps return, with the message and hint that
// reportLexerError gives each (expanded from lexer_errors.def).
#pragma once

#include <string_view>

#include "zelk/tree/base.h"

namespace zelk {

/// Lexer error codes as ErrorCode values: `LexerError::unterminated_string`.
struct LexerError {
#define LEXER_ERROR(name, code, message, hint) static constexpr ErrorCode name = ErrorCode{code};
#include "zelk/lexer/lexer_errors.def"
#undef LEXER_ERROR
};
static_assert(LexerError::out_of_memory == ErrorCode::out_of_memory);
static_assert(LexerError::invalid_utf8 == ErrorCode::invalid_utf8);

struct LexerErrorText {
  std::string_view message;
  std::string_view hint;
};

/// The message and hint of a lexer code; empty texts for any other code.
LexerErrorText lexerErrorText(ErrorCode code);

}  // namespace zelk
