// Entry points of the TypeScript parser that the JavaScript parsers call.
// Each takes the Parser and works on its current token; a NodeResult is a
// node, no node after the callee reported its own diagnostic, or a failure
// (out_of_memory, nesting_too_deep) that the caller passes up unchanged.
// JavaScript and JSX never reach them except through the predicates.
#pragma once

#include <cstdint>

#include "zelk/lexer/token.h"
#include "zelk/parser/parser.h"
#include "zelk/tree/base.h"

namespace zelk {

/// A node index (node_none when there is none) with a failure code; the code
/// is non-zero only for out_of_memory and nesting_too_deep.
struct [[nodiscard]] IndexResult {
  NodeIndex index;
  ErrorCode error;
};

/// One complete type; the token after it is left current.
NodeResult parseType(Parser& p);
/// At `:`: the colon and one type, as a ts_type_annotation.
NodeResult parseTypeAnnotation(Parser& p);
/// At `:`: a return type (a type predicate or a type), as a ts_type_annotation.
NodeResult parseReturnTypeAnnotation(Parser& p);
/// At `:` right after the binding node (the node appended last): appends
/// the binding again with its annotation; the result is its new index.
NodeResult parseBindingTypeAnnotation(Parser& p, NodeIndex binding);
/// At `<` or `<<`: a ts_type_parameter_list through its `>`.
IndexResult parseTypeParameters(Parser& p);
/// At `<` or `<<`: a ts_type_argument_list through its `>`.
IndexResult parseTypeArguments(Parser& p);
/// parseTypeArguments, remembering a failed attempt.
NodeResult tryParseTypeArguments(Parser& p);
/// Consumes one `<` (splitting `<<`); the result holds its start offset.
NodeResult consumeLessThan(Parser& p);
/// Whether a type can start with a token of this kind.
bool canStartType(TokenKind kind);
/// An identifier or `this`, extended by `.name` parts.
NodeResult parseEntityName(Parser& p);
/// At `[`: whether `[name:` or `[name,` follows; only peeks.
bool isIndexSignatureStart(Parser& p);
/// At `[`: `[name: KeyType]: ValueType` as a ts_index_signature.
NodeResult parseIndexSignature(Parser& p, uint32_t start, bool readonly, bool is_static);
/// Whether a TypeScript declaration starts at the current contextual word;
/// always false for js and jsx. Nothing moves.
bool isTsDeclarationStart(Parser& p);
/// The TypeScript declaration at the current token, through its end.
NodeResult parseTsDeclaration(Parser& p);
/// At `interface`: a ts_interface_declaration starting at `start`.
NodeResult parseTsInterfaceDeclaration(Parser& p, bool declare, uint32_t start);
/// At the alias name of `import name = ...`: a ts_import_equals_declaration.
NodeResult parseImportAlias(Parser& p, uint32_t start, bool type_only);

}  // namespace zelk
