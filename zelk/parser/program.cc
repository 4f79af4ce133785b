// The parse driver's steps that need the lexer and the statement parser:
// setting up the lexer, reading the first token (searching past bytes that
// do not scan), and the top-level statement list.
#include "zelk/lexer/lexer.h"
#include "zelk/parser/driver.h"
#include "zelk/parser/grammar.h"

namespace zelk {

void startLexer(Parser& parser, const Hashbang& hashbang) {
  (void)hashbang;  // initLexer finds the same hashbang itself
  initLexer(parser.lexer, &parser.tree.arena, parser.source, parser.source_length,
            static_cast<uint8_t>(parser.tree.source_type), parser.comment_mode != 0, parser.collect_tokens != 0);
}

ErrorCode readFirstToken(Parser& parser) {
  Stepped first = next(parser);
  if (first.error != ErrorCode::none) return first.error;
  if (first.made) return ErrorCode::none;
  // The scanner error is reported; look for the first token that scans,
  // one byte at a time, without reporting again.
  for (;;) {
    ScanResult r = lookaheadToken(parser.lexer);
    if (r.error == ErrorCode::none) {
      parser.current = r.token;
      return ErrorCode::none;
    }
    if (r.error == ErrorCode::out_of_memory) return r.error;
    if (parser.lexer.position >= parser.source_length) {
      parser.current = Token{parser.source_length, parser.source_length, tok::eof, 0, {0, 0, 0}};
      return ErrorCode::none;
    }
    parser.lexer.position += 1;
  }
}

ListResult parseTopLevelStatements(Parser& parser) { return parseStatementList(parser, stop_none, list_program); }

}  // namespace zelk
