// Declarations of the operand-side parsers that other parser files call
// beyond those in grammar.h: the suffix rules shared by the expression climb,
// optional chains, `new` and the reduced left-hand-side parser; the import
// call; the bracketed literal lists that binding positions parse before they
// convert them into patterns; and the bracket report with its label.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/parser/grammar.h"

namespace zelk {

/// `.name` or `.#name` after `object`; the current token is `.`.
NodeResult parseMemberAccess(Parser& p, NodeIndex object);

/// The one link right after `?.` (already consumed).
NodeResult parseOptionalChain(Parser& p, NodeIndex object);

/// The operand step of the left-hand-side parser: no arrow functions, no
/// prefix operators; the callee of `new` uses it too.
NodeResult parseLeftHandSideOperand(Parser& p);

/// An operand and its suffixes without calls to the operator climb: the
/// heritage expression of a class (decorator mode 0) and a decorator (1).
NodeResult parseLeftHandSideExpression(Parser& p, uint8_t decorator_mode);

/// `import(`, after the phase word if any; `start` is the `import` keyword's.
NodeResult parseImportCall(Parser& p, uint32_t start, ImportPhaseWord phase);

/// described token + " is not a valid meta-property for keyword 'new'".
[[nodiscard]] ErrorCode formatNewMetaPropertyMessage(Parser& p, std::string_view text, std::string_view* out);
/// described token + " is not a valid meta-property for keyword 'import'".
[[nodiscard]] ErrorCode formatImportMetaPropertyMessage(Parser& p, std::string_view text, std::string_view* out);

/// TypeScript type arguments after an expression, tried speculatively. Mode
/// 1 (call) inside optional chains, 0 (expression) elsewhere. A present
/// node_none means no type arguments here, with nothing moved.
NodeResult tryParseTypeArgumentsInExpression(Parser& p, uint8_t mode);

/// A bracketed literal's members without its node: what binding positions
/// parse before converting the members into a pattern.
struct [[nodiscard]] LiteralList {
  ExtraRange range;
  Span span;
  uint8_t present;  // 0 with error none: a diagnostic was reported
  ErrorCode error;
};

/// At `[`: the elements through `]` (holes are node_none).
LiteralList parseArrayElementList(Parser& p);
/// At `{`: the properties and spreads through `}`.
LiteralList parsePropertyDefinitionList(Parser& p);

/// `message` + ", but found " + the current token, at the current token,
/// with the label "opened here" at `open`.
/// At `(`: call or constructor arguments through `)`. Present (no
/// meaningful index) with *arguments and *end, the `)`'s end, set; absent
/// after a diagnostic (`unclosed` when `)` is missing); or a failure.
[[nodiscard]] NodeResult parseArguments(Parser& p, std::string_view unclosed, ExtraRange* arguments, uint32_t* end);

[[nodiscard]] ErrorCode reportUnclosed(Parser& p, std::string_view message, std::string_view hint, Span open);

/// An object-literal method or accessor from the parenthesis (or TypeScript
/// `<`) after its key: appends the `function` value and the property.
/// `kind` is the PropertyKind; `start` the start of the property.
NodeResult parseObjectMethod(Parser& p, uint32_t start, NodeIndex key, PropertyKind kind, bool computed, bool async,
                             bool generator);

}  // namespace zelk
