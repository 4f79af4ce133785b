// PLACEHOLDER: the driver steps whose code has not landed yet. The lexer
// set-up and the first token are in zelk/lexer/start.cc; the top-level
// statement list is in program.cc.
#include "zelk/parser/driver.h"

namespace zelk {

// PLACEHOLDER: the attachment pass comes later; comments stay unattached.
ErrorCode attachComments(Parser&) { return ErrorCode::none; }

}  // namespace zelk
