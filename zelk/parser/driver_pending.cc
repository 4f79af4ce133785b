// PLACEHOLDER: the driver steps that need the lexer and the statement parser.
// Until those land, a parse sets up the lexer's plain fields, reads no
// tokens and yields an empty program. Replace each function here with the
// real step (or move it beside the code it calls) as it becomes available.
#include "zelk/parser/driver.h"

namespace zelk {

// PLACEHOLDER until the lexer's own set-up is wired in: the identifier
// windows are left empty.
void startLexer(Parser& parser, const Hashbang& hashbang) {
  Lexer& lexer = parser.lexer;
  lexer = Lexer{};
  lexer.allocator = &parser.tree.arena;
  lexer.source = parser.source;
  lexer.length = parser.source_length;
  lexer.position = hashbang.lexer_start;
  lexer.fast_limit = parser.source_length >= 80 ? parser.source_length - 80 : 0;
  lexer.inline_limit = parser.collect_tokens ? 0 : lexer.fast_limit;
  lexer.hashbang_start = 2;
  lexer.hashbang_length = hashbang.length;
  lexer.has_hashbang = hashbang.present ? 1 : 0;
  lexer.collect_comments = parser.comment_mode != 0 ? 1 : 0;
  lexer.inline_fast_path = parser.collect_tokens ? 0 : 1;
  lexer.source_type = static_cast<uint8_t>(parser.tree.source_type);
}

// PLACEHOLDER: no scanning yet; the current token is eof at the end.
ErrorCode readFirstToken(Parser& parser) {
  parser.current = Token{parser.source_length, parser.source_length, tok::eof, 0, {0, 0, 0}};
  return ErrorCode::none;
}

// PLACEHOLDER: no statement parser yet; the program is empty.
ListResult parseTopLevelStatements(Parser& parser) {
  return {{parser.tree.extra.length, 0}, ErrorCode::none};
}

// PLACEHOLDER: the attachment pass comes later; comments stay unattached.
ErrorCode attachComments(Parser&) { return ErrorCode::none; }

}  // namespace zelk
