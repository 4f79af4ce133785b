// The lexer's part of the parse driver: setting the lexer up for a parse and
// reading the first token, searching past bytes that do not scan.
#include "zelk/parser/advance.h"
#include "zelk/parser/driver.h"

namespace zelk {

static_assert(lexer_source_module == static_cast<uint8_t>(SourceType::module));

void startLexer(Parser& parser, const Hashbang& hashbang) {
  Lexer& lexer = parser.lexer;
  initLexer(lexer, &parser.tree.arena, parser.source, parser.source_length,
            static_cast<uint8_t>(parser.tree.source_type), parser.comment_mode != CommentMode::none,
            parser.collect_tokens != 0);
  // initLexer finds the same hashbang; the driver's record is authoritative.
  lexer.has_hashbang = hashbang.present ? 1 : 0;
  lexer.hashbang_length = hashbang.length;
  lexer.position = hashbang.lexer_start;
}

ErrorCode readFirstToken(Parser& parser) {
  AdvanceResult first = advance(parser);
  if (first.failed()) return first.error();
  if (first.ok()) return ErrorCode::none;
  // The failure is reported; go on from the first token that scans, one
  // byte further each time, without reporting again.
  Lexer& lexer = parser.lexer;
  for (;;) {
    ScanResult r = lookaheadToken(lexer);
    if (r.error == ErrorCode::out_of_memory) return r.error;
    if (r.error == ErrorCode::none) {
      parser.current = r.token;
      return ErrorCode::none;
    }
    if (lexer.position >= lexer.length) {
      uint32_t end = static_cast<uint32_t>(lexer.length);
      parser.current = Token{end, end, tok::eof, 0, {0, 0, 0}};
      return ErrorCode::none;
    }
    ++lexer.position;
  }
}

}  // namespace zelk
