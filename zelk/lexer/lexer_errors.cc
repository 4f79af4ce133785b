// Messages and hints of the lexer's codes, expanded from lexer_errors.def.
#include "zelk/lexer/lexer_errors.h"

namespace zelk {

// Each LEXER_ERROR entry of lexer_errors.def becomes a case on its numeric value; any other code
// reaches default.
LexerErrorText lexerErrorText(ErrorCode code) {
  switch (static_cast<uint16_t>(code)) {
#define LEXER_ERROR(name, value, message, hint) \
  case value:                                   \
    return {message, hint};
#include "zelk/lexer/lexer_errors.def"
#undef LEXER_ERROR
    default:
      return {};
  }
}

}  // namespace zelk

#include "zelk/lexer/lexer.h"
#include "zelk/lexer/text.h"

namespace zelk {

// A position at or past the end gives the empty span at `length`; an invalid UTF-8 byte gives a
// one-byte span.
Span lexerErrorSpan(const Lexer& lx) {
  uint32_t p = lx.position;
  if (p >= lx.length) return Span{static_cast<uint32_t>(lx.length), static_cast<uint32_t>(lx.length)};
  Utf8Char ch = decodeUtf8At(lx.source, lx.length, p);
  return Span{p, p + (ch.error == ErrorCode::none ? ch.length : 1u)};
}

}  // namespace zelk
