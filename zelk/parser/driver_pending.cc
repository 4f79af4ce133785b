// PLACEHOLDER: the driver steps that need the statement parser. Until it
// lands, a parse reads every token (so comments, tokens and lexer
// diagnostics are real) and yields an empty program. Replace each function
// here with the real step (or move it beside the code it calls) as it
// becomes available.
#include "zelk/lexer/advance.h"
#include "zelk/parser/driver.h"

namespace zelk {

// startLexer and readFirstToken are in zelk/lexer/start.cc.

// PLACEHOLDER: no statement parser yet; the tokens are read up to eof (a
// scanner error is reported and one byte skipped) and the program is empty.
ListResult parseTopLevelStatements(Parser& parser) {
  while (parser.current.kind != tok::eof) {
    AdvanceResult r = advance(parser);
    if (r.failed()) return {{0, 0}, r.error()};
    if (!r.ok() && parser.lexer.position < parser.lexer.length) ++parser.lexer.position;
  }
  return {{parser.tree.extra.length, 0}, ErrorCode::none};
}

// PLACEHOLDER: the attachment pass comes later; comments stay unattached.
ErrorCode attachComments(Parser&) { return ErrorCode::none; }

}  // namespace zelk
