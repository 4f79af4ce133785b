// Reporting syntax errors: a diagnostic is appended to the parser's list and
// parsing goes on. Messages that quote the source are built in the tree's
// arena; a builder's only failure is out_of_memory. Reporting never moves the
// parser.
#pragma once

#include <initializer_list>
#include <string_view>

#include "zelk/parser/parser.h"
#include "zelk/tree/diagnostics.h"

namespace zelk {

/// Messages written in more than one place: messages::expected_identifier.
namespace messages {
#define MESSAGE(name, text) inline constexpr std::string_view name = text;
#include "zelk/parser/messages.def"
#undef MESSAGE
}  // namespace messages

/// Constant hints: hints::expected_identifier.
namespace hints {
#define HINT(name, text) inline constexpr std::string_view name = text;
#include "zelk/parser/hints.def"
#undef HINT
}  // namespace hints

/// Appends {message, hint text, hint labels, span, severity & 3} to the
/// parser's diagnostics.
[[nodiscard]] ErrorCode reportDiagnostic(Parser& parser, Span span, std::string_view message, const Hint& hint);

/// Reports message + ", but found " + the description of the current token
/// at `span` (the caller's choice).
[[nodiscard]] ErrorCode reportExpected(Parser& parser, Span span, std::string_view message, const Hint& hint);

/// message + ", but found " + description, in the tree's arena.
TextResult appendFoundToken(Parser& parser, std::string_view message, std::string_view description);

/// How messages name a token: "end of file" for eof; else its spelling, or
/// its source text when the kind has none, single-quoted unless it starts
/// with a quote or backtick of its own.
TextResult describeToken(Parser& parser, const Token& token);

/// "'" + text + "'", in the tree's arena.
TextResult quoteText(Parser& parser, std::string_view text);

/// The concatenation of the pieces, in the tree's arena: the message
/// builders' one primitive.
TextResult joinText(Parser& parser, std::initializer_list<std::string_view> pieces);

}  // namespace zelk
