// PLACEHOLDER: the driver steps that need the lexer and the statement parser.
// Until those land, a parse sets up the lexer's plain fields, reads no
// tokens and yields an empty program. Replace each function here with the
// real step (or move it beside the code it calls) as it becomes available.
#include "zelk/parser/driver.h"

namespace zelk {

// startLexer and readFirstToken are in zelk/lexer/start.cc.

// PLACEHOLDER: no statement parser yet; the program is empty.
ListResult parseTopLevelStatements(Parser& parser) {
  return {{parser.tree.extra.length, 0}, ErrorCode::none};
}

// PLACEHOLDER: the attachment pass comes later; comments stay unattached.
ErrorCode attachComments(Parser&) { return ErrorCode::none; }

}  // namespace zelk
