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

// --- TypeScript; replaced by the TypeScript parsers.
NodeResult parseInstantiationExpression(Parser&, NodeIndex) { return NodeResult::absent(); }
NodeResult tryParseTypeArgumentsInExpression(Parser&, uint8_t) { return NodeResult::node(node_none); }
NodeResult parseNonNullExpression(Parser& p, NodeIndex) { return notSupportedYet(p, "non-null assertions"); }
NodeResult parseTypeAssertion(Parser& p) { return notSupportedYet(p, "type assertions"); }
NodeResult parseType(Parser& p) { return notSupportedYet(p, "types"); }
NodeResult parseTypeAnnotation(Parser& p) { return notSupportedYet(p, "type annotations"); }
NodeResult parseReturnTypeAnnotation(Parser& p) { return notSupportedYet(p, "return type annotations"); }
NodeResult parseBindingTypeAnnotation(Parser& p, NodeIndex) { return notSupportedYet(p, "type annotations"); }
IndexResult parseTypeParameters(Parser& p) {
  NodeResult r = notSupportedYet(p, "type parameters");
  return IndexResult{node_none, r.error()};
}
IndexResult parseTypeArguments(Parser& p) {
  NodeResult r = notSupportedYet(p, "type arguments");
  return IndexResult{node_none, r.error()};
}
NodeResult tryParseTypeArguments(Parser& p) {
  NodeResult r = notSupportedYet(p, "type arguments");
  return r.failed() ? r : NodeResult::node(node_none);
}
NodeResult consumeLessThan(Parser& p) { return notSupportedYet(p, "type arguments"); }
NodeResult parseEntityName(Parser& p) { return notSupportedYet(p, "entity names"); }
bool isIndexSignatureStart(Parser&) { return false; }
NodeResult parseIndexSignature(Parser& p, uint32_t, bool, bool) { return notSupportedYet(p, "index signatures"); }
// A rough guess until the real lookahead lands: the contextual word followed
// on the same line by a name, a string or `{`.
bool isTsDeclarationStart(Parser& p) {
  if (!isTypeScript(p)) return false;
  Token after = peekToken(p);
  if (hasLineBreakBefore(after)) return false;
  return tokenHas(after.kind, k_identifier_like) || after.kind == tok::string_token || after.kind == tok::left_brace;
}
NodeResult parseTsDeclaration(Parser& p) { return notSupportedYet(p, "TypeScript declarations"); }
NodeResult parseTsInterfaceDeclaration(Parser& p, bool, uint32_t) { return notSupportedYet(p, "interfaces"); }
NodeResult parseImportAlias(Parser& p, uint32_t, bool) { return notSupportedYet(p, "import aliases"); }

}  // namespace zelk
