// Diagnostics reported by the parsers and the message builders they share.
#include "zelk/parser/report.h"

#include <cstring>

namespace zelk {

// Forwarding to the arena overload puts every message built from a parser in the tree's arena, so
// message text lives as long as the tree.
TextResult joinText(Parser& parser, std::initializer_list<std::string_view> pieces) {
  return joinText(parser.tree.arena, pieces);
}

TextResult quoteText(Parser& parser, std::string_view text) { return joinText(parser, {"'", text, "'"}); }

TextResult appendFoundToken(Parser& parser, std::string_view message, std::string_view description) {
  return joinText(parser, {message, ", but found ", description});
}

TextResult describeToken(Parser& parser, const Token& token) {
  // End of file gets a fixed text with no allocation, so describing it cannot fail.
  if (token.kind == tok::eof) return {"end of file", ErrorCode::none};
  // Kinds with a fixed spelling, such as keywords and punctuators, use it. Kinds with none fall
  // back to the token's source slice. The slice is taken only when start ≤ end ≤ source length;
  // otherwise the text stays empty.
  std::string_view text = tokenSpelling(token.kind);
  if (text.empty() && token.start <= token.end && token.end <= parser.source_length) {
    text = std::string_view(parser.source + token.start, token.end - token.start);
  }
  // String literals and template parts keep their own quotes.
  if (!text.empty() && (text[0] == '"' || text[0] == '\'' || text[0] == '`')) return {text, ErrorCode::none};
  // Everything else is single-quoted: while becomes 'while', and an empty text becomes ''.
  return quoteText(parser, text);
}

ErrorCode reportDiagnostic(Parser& parser, Span span, std::string_view message, const Hint& hint) {
  // Severity keeps only its low two bits, so a hint severity of 7 is stored as 3. The hint's label
  // pointer and count are passed on as given.
  Diagnostic d{message, hint.text, hint.labels, hint.label_count, span, static_cast<uint8_t>(hint.severity & 3)};
  return appendDiagnostic(parser.diagnostics, parser.tree.arena, d);
}

ErrorCode reportExpected(Parser& parser, Span span, std::string_view message, const Hint& hint) {
  // The description is of parser.current, whatever span the caller passes. Each builder failure
  // returns before appendDiagnostic, so a failed report appends nothing.
  TextResult description = describeToken(parser, parser.current);
  if (description.error != ErrorCode::none) return description.error;
  TextResult text = appendFoundToken(parser, message, description.text);
  if (text.error != ErrorCode::none) return text.error;
  return reportDiagnostic(parser, span, text.text, hint);
}

}  // namespace zelk
