// The early-error rules. The walk with checks runs each kind's rule at the
// kind's entry (analyzer_kinds.def names it beside the binding steps); a
// rule reads the node, the scopes and the ancestor stack, may add to the
// CheckContext, and appends diagnostics to the tree. Rules never change
// scopes, symbols or the declaration context.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "zelk/analyzer/steps.h"
#include "zelk/tree/diagnostics.h"

namespace zelk {

/// One exported name (in the order first exported).
struct ExportEntry {
  std::string_view name;
  std::string_view local_name;  // of a local export specifier; data() == nullptr: none
  uint32_t first_node;
  uint32_t last_node;          // TypeScript only
  uint32_t count;              // exports that count as implementations (TypeScript)
  uint32_t declaration_flags;  // SymbolFlags of the exported declarations (TypeScript)
  uint8_t has_local_specifier;
  uint8_t duplicate;  // a TypeScript merge already shows a duplicate
};

/// An export specifier whose local name must be declared in the module.
struct PendingLocalExport {
  std::string_view name;
  uint32_t node;
};

/// A TypeScript module-scope declaration that is not exported.
struct LocalDeclaration {
  std::string_view name;
  uint32_t flags;  // SymbolFlags
};

/// What the rules of one walk with checks share.
struct CheckContext {
  TextMap export_index;  // exported name -> index into exports
  ArenaList<ExportEntry> exports;
  // TypeScript: the module-scope declarations that are not exported, and
  // from them, built only when an export list names a local, each name's
  // SymbolFlags.
  ArenaList<LocalDeclaration> local_declarations;
  TextMap local_declaration_flags;
  ArenaList<PendingLocalExport> pending_local_exports;
  // One bit per node: binding identifiers of sloppy plain function
  // declarations, which may repeat a name. Allocated on first use.
  uint64_t* sloppy_function_bindings = nullptr;
  // The private names each class body declares: class_body node -> index
  // into private_names (the names, with values of the class body's rule).
  U32Map class_private_names;
  ArenaList<TextMap> private_names;
  // Parameter lists that repeat a name: formal_parameters node -> 1 when
  // every parameter is simple, else 0; each list is scanned once however
  // many names it repeats.
  U32Map simple_parameter_lists;
};

/// How an export counts (recordExport).
struct ExportInfo {
  enum class Variant : uint8_t { specifier_export, default_value_export, declaration_export };
  Variant variant;
  std::string_view local_name;  // specifier_export; data() == nullptr: none
  uint32_t flags = 0;           // declaration_export: SymbolFlags
  uint32_t counts = 0;          // declaration_export: 0 or 1
};

// ---------------------------------------------------------------------------
// Helpers the rules share.

/// Appends one diagnostic of severity 0; `hint` with null data is none.
/// Labels are copied into the tree's arena.
[[nodiscard]] ErrorCode reportCheck(AnalyzerState& state, Span span, std::string_view message,
                                    std::string_view hint = {}, std::initializer_list<DiagnosticLabel> labels = {});

/// The same with the message before + name + after, built in the arena.
[[nodiscard]] ErrorCode reportNamed(AnalyzerState& state, Span span, std::string_view before, std::string_view name,
                                    std::string_view after, std::string_view hint = {},
                                    std::initializer_list<DiagnosticLabel> labels = {});

inline Span spanOf(const AnalyzerState& state, NodeIndex node) { return state.tree->nodes.spans[node]; }
inline std::string_view nameText(const AnalyzerState& state, StringRef ref) { return textOf(*state.tree, ref); }

/// The cheap test every strict-mode reserved word passes: 3 to 10 bytes,
/// first byte one of i, l, p, s, y.
inline bool mayBeStrictReservedWord(std::string_view name) {
  // The words' lengths (3, 5, 6, 7, 9 and 10) and first letters.
  constexpr uint32_t lengths = 1u << 3 | 1u << 5 | 1u << 6 | 1u << 7 | 1u << 9 | 1u << 10;
  constexpr uint32_t firsts =
      1u << ('i' - 'a') | 1u << ('l' - 'a') | 1u << ('p' - 'a') | 1u << ('s' - 'a') | 1u << ('y' - 'a');
  if (name.size() > 10 || ((lengths >> name.size()) & 1) == 0) return false;
  uint32_t first = static_cast<unsigned char>(name[0]) - uint32_t{'a'};
  return first < 26 && ((firsts >> first) & 1) != 0;
}

/// One of implements, interface, let, package, private, protected, public,
/// static, yield: the words the keyword table marks reserved in strict
/// code. Most names are tested, and most fail on the first byte.
inline bool isStrictReservedWord(std::string_view name) {
  if (!mayBeStrictReservedWord(name)) return false;
  switch (name.size()) {
    case 3:
      return name == "let";
    case 5:
      return name == "yield";
    case 6:
      return name == "static" || name == "public";
    case 7:
      return name == "package" || name == "private";
    case 9:
      return name == "interface" || name == "protected";
    case 10:
      return name == "implements";
    default:
      return false;
  }
}

/// The text of a name node: identifier_reference, identifier_name,
/// string_literal (its value); "" for any other kind.
std::string_view nameNodeText(const AnalyzerState& state, NodeIndex node);

/// The gate of a leaf kind's rule (numeric_literal, string_literal,
/// label_identifier): while it fails the rule reports nothing, so the walk
/// may treat the node as a plain leaf. Inline in the walk, where its common
/// answers (sloppy code, strings without escapes) are decided.
[[gnu::always_inline]] inline bool leafRuleApplies(const AnalyzerState& state, const Node& node) {
  if (!currentStrict(state)) return false;
  switch (node.kind) {
    case NodeKind::numeric_literal: {
      // A leading 0 followed by a digit: a legacy octal or a decimal with
      // leading zeros.
      std::string_view raw = nameText(state, fields::numeric_literal::raw.get(node));
      return raw.size() >= 2 && raw[0] == '0' && raw[1] >= '0' && raw[1] <= '9';
    }
    case NodeKind::string_literal: {
      // The value differs from the text between the quotes: an escape.
      StringRef value = fields::string_literal::value.get(node);
      StringRef raw = fields::string_literal::raw.get(node);
      return !(value.start == raw.start + 1 && value.end + 1 == raw.end);
    }
    case NodeKind::label_identifier:
      return mayBeStrictReservedWord(nameText(state, fields::label_identifier::name.get(node)));
    default:
      return true;
  }
}

/// Whether the walk is in ambient code: a declaration file, an ambient
/// namespace's body, what a `declare` declares.
inline bool inAmbientCode(const AnalyzerState& state) {
  return state.context.ambient != 0 || state.context.declared != 0;
}

/// Whether a name is as long as one of the words the gates below look for:
/// the nine strict code reserves, `arguments`, `await` (3, 5, 6, 7, 9 or 10
/// bytes).
[[gnu::always_inline]] inline bool wordGateLengthFits(StringRef ref) {
  constexpr uint32_t lengths = 1u << 3 | 1u << 5 | 1u << 6 | 1u << 7 | 1u << 9 | 1u << 10;
  const uint32_t length = ref.end - ref.start;
  return length <= 10 && ((lengths >> length) & 1) != 0;
}

/// Whether a name begins as one of those words does, read in the source (a
/// decoded name always may).
[[gnu::always_inline]] inline bool wordGateFirstLetterFits(const AnalyzerState& state, StringRef ref) {
  const StringPool& pool = state.tree->strings;
  if (ref.start >= pool.base_length) return true;
  constexpr uint32_t firsts = 1u << ('a' - 'a') | 1u << ('i' - 'a') | 1u << ('l' - 'a') | 1u << ('p' - 'a') |
                              1u << ('s' - 'a') | 1u << ('y' - 'a');
  const uint32_t first = static_cast<unsigned char>(pool.base[ref.start]) - uint32_t{'a'};
  return first < 26 && ((firsts >> first) & 1) != 0;
}

/// The gate of the rule on a reference inside a type (checkTypeWord): a
/// word strict code reserves, or `await` in a module. Most names are told
/// apart by their length and first letter, without reading their text.
[[gnu::always_inline]] inline bool typeWordRuleApplies(const AnalyzerState& state, const Node& node) {
  StringRef ref = fields::identifier_reference::name.get(node);
  // The lengths of await and of the nine words (module code is strict).
  return wordGateLengthFits(ref) && currentStrict(state) && wordGateFirstLetterFits(state, ref);
}

/// The rule on a name inside a type, or one that only types use (a type
/// alias's, an interface's, a type parameter's), as TypeScript reads them:
/// strict code reserves its words there, but in ambient code; `await` is
/// reserved only at a module's top level, outside every function,
/// namespace, enum and member. `binding` chooses the message's wording.
[[nodiscard]] ErrorCode checkTypeWord(AnalyzerState& state, Span span, std::string_view name, bool binding);

/// referenceRuleApplies for a name of a length that `arguments` or a
/// reserved word has.
bool referenceWordRuleApplies(const AnalyzerState& state, StringRef ref);

/// The gate of an identifier_reference's rule outside types: a strict-mode
/// reserved word in strict code, or `arguments`. Most names are told apart
/// by their length, without reading their text.
[[gnu::always_inline]] inline bool referenceRuleApplies(const AnalyzerState& state, const Node& node) {
  StringRef ref = fields::identifier_reference::name.get(node);
  // The lengths of arguments and of the nine words.
  if (!wordGateLengthFits(ref)) return false;
  if (ref.end - ref.start != 9 && !currentStrict(state)) return false;
  return wordGateFirstLetterFits(state, ref) && referenceWordRuleApplies(state, ref);
}

/// Strips parenthesized_expression layers.
NodeIndex skipParentheses(const AnalyzerState& state, NodeIndex node);

inline bool isIterationKind(NodeKind kind) { return inFamily(kind, kind_family::iteration); }
inline bool isFunctionBoundary(NodeKind kind) { return inFamily(kind, kind_family::function_boundary); }

/// A parameter list without rest, defaults or patterns, or its first
/// element that is not simple (the rest element when there is one).
NodeIndex firstNonSimpleParameter(const AnalyzerState& state, NodeIndex parameters);

/// Reports the first octal escape of a string literal (strict code).
[[nodiscard]] ErrorCode reportOctalEscape(AnalyzerState& state, NodeIndex literal);

/// "Cannot assign to 'eval' in strict mode" for every eval or arguments
/// that `target` assigns.
[[nodiscard]] ErrorCode checkStrictAssignmentTarget(AnalyzerState& state, NodeIndex target);

/// Reports every entry of `list` after the first that `counts` holds for,
/// at the entry, with `label` at the first.
template <typename Counts>
[[nodiscard]] ErrorCode reportRepeated(AnalyzerState& state, ExtraRange list, Counts counts, std::string_view message,
                                       std::string_view hint, std::string_view label) {
  NodeIndex first = node_none;
  for (uint32_t i = 0; i < list.count; ++i) {
    NodeIndex entry = state.extra[list.start + i];
    if (entry == node_none || !counts(state.nodes[entry])) continue;
    if (first == node_none) {
      first = entry;
      continue;
    }
    ErrorCode e = reportCheck(state, spanOf(state, entry), message, hint, {{label, spanOf(state, first)}});
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

/// Adds an export of `name` by `node` to the export table.
[[nodiscard]] ErrorCode recordExport(AnalyzerState& state, std::string_view name, NodeIndex node,
                                     const ExportInfo& info);

/// Whether the sloppy-function set holds `node`.
inline bool isSloppyFunctionBinding(const CheckContext& context, NodeIndex node) {
  return context.sloppy_function_bindings != nullptr &&
         ((context.sloppy_function_bindings[node >> 6] >> (node & 63)) & 1) != 0;
}

// ---------------------------------------------------------------------------
// The rule of each kind (the `check` column of analyzer_kinds.def). Gates are
// tested inside each.

// Module exports and import attributes (check_modules.cc).
ErrorCode recordExportSpecifier(AnalyzerState&, NodeIndex, const Node&);
ErrorCode recordExportAll(AnalyzerState&, NodeIndex, const Node&);
ErrorCode recordDefaultExport(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkExportAttributes(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkImportDeclaration(AnalyzerState&, NodeIndex, const Node&);
/// The end-of-walk export checks.
[[nodiscard]] ErrorCode checkModuleExports(AnalyzerState& state);

// Strict mode, reserved words and identifiers (check_strict.cc).
ErrorCode checkDirective(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkWithStatement(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkLabelReservedWord(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkReferenceIdentifier(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkNameWords(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkTypeNameWords(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkImportAliasWords(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkUpdateOperand(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkNumericLiteral(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkOctalEscape(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkDeleteOperand(AnalyzerState&, NodeIndex, const Node&);

// Statements (check_statements.cc).
ErrorCode checkDuplicateLabel(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkContinueTarget(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkBreakTarget(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkDuplicateDefaultClause(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkForInHead(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkForOfHead(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkTopLevelUsing(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkFunctionPlacement(AnalyzerState&, NodeIndex, const Node&);

// Redeclarations (check_redeclarations.cc).
ErrorCode checkBinding(AnalyzerState&, NodeIndex, const Node&);

// Function and class contexts (check_functions.cc).
ErrorCode checkSuperCall(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkSuperMember(AnalyzerState&, NodeIndex, const Node&);
/// A private name used on an object or before `in`.
[[nodiscard]] ErrorCode checkPrivateNameDeclared(AnalyzerState& state, NodeIndex name);
ErrorCode checkMetaProperty(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkYieldInParameters(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkAwaitInStaticBlock(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkClassMembers(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkDuplicateProto(AnalyzerState&, NodeIndex, const Node&);

// ---------------------------------------------------------------------------
// Gates tested in the walk before a rule is called: the rule can report only
// when its gate holds. Inline, so that the common kinds (calls, members,
// operators) cost a test and no call.

inline bool kindIs(const AnalyzerState& state, NodeIndex node, NodeKind kind) {
  return node != node_none && state.nodes[node].kind == kind;
}

inline ErrorCode gateSuperCall(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (!kindIs(state, fields::call_expression::callee.get(node), NodeKind::super)) return ErrorCode::none;
  return checkSuperCall(state, index, node);
}

inline ErrorCode gateSuperMember(AnalyzerState& state, NodeIndex index, const Node& node) {
  bool on_super = kindIs(state, fields::member_expression::object.get(node), NodeKind::super);
  bool private_name = !fields::member_expression::computed.get(node) &&
                      kindIs(state, fields::member_expression::property.get(node), NodeKind::private_identifier);
  return on_super || private_name ? checkSuperMember(state, index, node) : ErrorCode::none;
}

inline ErrorCode gatePrivateIn(AnalyzerState& state, NodeIndex, const Node& node) {
  if (fields::binary_expression::operator_.get(node) != BinaryOperator::in) return ErrorCode::none;
  NodeIndex left = fields::binary_expression::left.get(node);
  return kindIs(state, left, NodeKind::private_identifier) ? checkPrivateNameDeclared(state, left) : ErrorCode::none;
}

inline ErrorCode gateDelete(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (fields::unary_expression::operator_.get(node) != UnaryOperator::delete_) return ErrorCode::none;
  return checkDeleteOperand(state, index, node);
}

inline ErrorCode gateStrictAssignment(AnalyzerState& state, NodeIndex, const Node& node) {
  if (!currentStrict(state)) return ErrorCode::none;
  // Most targets are members, which assign no name.
  NodeIndex target = fields::assignment_expression::target.get(node);
  if (kindIs(state, target, NodeKind::member_expression)) return ErrorCode::none;
  return checkStrictAssignmentTarget(state, target);
}

inline ErrorCode gateUpdateOperand(AnalyzerState& state, NodeIndex index, const Node& node) {
  return currentStrict(state) ? checkUpdateOperand(state, index, node) : ErrorCode::none;
}

inline ErrorCode gateDuplicateProto(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (fields::object_expression::properties.get(node).count < 2) return ErrorCode::none;
  return checkDuplicateProto(state, index, node);
}

}  // namespace zelk
