// The TypeScript parser's own functions that its files call across one
// another; the entry points other parsers use are in typescript.h.
#pragma once

#include <cstdint>

#include "zelk/parser/grammar.h"

namespace zelk {

/// The type grammar without the conditional layer: the operand of a
/// conditional's `extends` and an `infer` constraint.
NodeResult parseNonConditionalType(Parser& p);
/// One primary type at the current token; absent without a report when the
/// token starts none.
NodeResult parsePrimaryType(Parser& p);
/// A return type: a `x is T` predicate or a type.
NodeResult parseReturnType(Parser& p);
/// The postfix forms after `type`: `[]`, `[K]`, `!`, `?` while no line break
/// comes first.
NodeResult parsePostfixTypes(Parser& p, NodeIndex type);
NodeResult parseArrayOrIndexedAccessType(Parser& p, NodeIndex object);
NodeResult parsePrefixNullableType(Parser& p);
NodeResult parsePrefixNonNullableType(Parser& p);

NodeResult parseTypeOperator(Parser& p);
NodeResult parseTypeQuery(Parser& p);
NodeResult parseImportType(Parser& p);
NodeResult parseInferType(Parser& p);

/// Present with bit 0 = the answer, or a failure.
NodeResult isFunctionOrConstructorTypeStart(Parser& p);
NodeResult parseFunctionOrConstructorType(Parser& p);
NodeResult parseThisType(Parser& p);
bool isAssertsPredicateStart(Parser& p);
NodeResult parseAssertsPredicate(Parser& p);
NodeResult finishTypePredicate(Parser& p, uint32_t start, NodeIndex name, bool asserts);

bool isMappedTypeStart(Parser& p);
NodeResult parseMappedType(Parser& p);
NodeResult parseTypeLiteral(Parser& p);
NodeResult parseTupleType(Parser& p);

/// A failed type argument list at `start` under the flags in force now.
[[nodiscard]] ErrorCode rememberFailedTypeArguments(Parser& p, uint32_t start);

/// A binding_identifier for the current token (the text after `#` for a
/// private name); advances. The caller has checked the name.
NodeResult parseTypeBindingName(Parser& p);

/// Whether the token after the current one is `.`, on its line or the next
/// (TypeScript reads `string⏎.A` as a dotted name).
bool nextTokenIsDot(Parser& p);

/// Any of `>`, `>=`, `>>`, `>>>`, `>>=`, `>>>=`: the tokens a type list can
/// close on.
inline bool isGreaterThanFamily(TokenKind k) {
  return k == tok::greater_than || k == tok::greater_equal || k == tok::shift_right || k == tok::shift_right_unsigned ||
         k == tok::shift_right_equal || k == tok::shift_right_unsigned_equal;
}

/// Consumes one `>` off the front of the current token (splitting longer
/// tokens); the list end is returned through `end`.
Stepped consumeGreaterThan(Parser& p, uint32_t* end);

/// Reports a type that begins with a reserved word TypeScript reads no type
/// from where it stands: a type argument, a tuple element, an index in
/// brackets, what a conditional type gives when true; with `constraint`, a type parameter's constraint, which
/// TypeScript reads as an expression when it begins like one.
[[nodiscard]] ErrorCode checkListedType(Parser& p, NodeIndex type, bool constraint = false);

/// Whether checkBindingIdentifier has anything to say about this token.
bool needsBindingCheck(const Parser& p, TokenKind kind);

}  // namespace zelk
