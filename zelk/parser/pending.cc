// TEMPORARY stand-ins for constructs whose parsers have not landed yet.
// Each reports one diagnostic that says so plainly ("Not supported yet: ...")
// and gives no node, so the statement list recovers and the tree never holds
// a made-up node. The speculative entry points (type arguments after an
// expression, arrow lookahead) instead fail their attempt silently, which is
// the correct answer while nothing can be recognised there.
//
// Every function here is replaced by the real parser of its construct; this
// file must be empty (and then deleted) when the parser is complete.
#include "zelk/parser/grammar.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/typescript.h"

namespace zelk {

// --- JSX; replaced by the JSX parser.
NodeResult parseJsxElementExpression(Parser& p) { return notSupportedYet(p, "JSX elements"); }

}  // namespace zelk
