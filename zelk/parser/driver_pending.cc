// PLACEHOLDER: the driver steps whose code has not landed yet. The lexer
// set-up, the first token and the statement list now live in program.cc.
#include "zelk/parser/driver.h"

namespace zelk {

// PLACEHOLDER: the attachment pass comes later; comments stay unattached.
ErrorCode attachComments(Parser&) { return ErrorCode::none; }

}  // namespace zelk
