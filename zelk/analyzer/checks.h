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

/// What the rules of one walk with checks share.
struct CheckContext {
  TextMap export_index;  // exported name -> index into exports
  ArenaList<ExportEntry> exports;
  TextMap local_declaration_flags;  // TypeScript: module-scope names not exported -> SymbolFlags
  ArenaList<PendingLocalExport> pending_local_exports;
  // One bit per node: binding identifiers of sloppy plain function
  // declarations, which may repeat a name. Allocated on first use.
  uint64_t* sloppy_function_bindings = nullptr;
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

/// One of implements, interface, let, package, private, protected, public,
/// static, yield.
bool isStrictReservedWord(std::string_view name);
/// The cheap test every strict-mode reserved word passes: 3 to 10 bytes,
/// first byte one of i, l, p, s, y.
inline bool mayBeStrictReservedWord(std::string_view name) {
  if (name.size() < 3 || name.size() > 10) return false;
  char c = name[0];
  return c == 'i' || c == 'l' || c == 'p' || c == 's' || c == 'y';
}

/// The text of a name node: identifier_reference, identifier_name,
/// string_literal (its value); "" for any other kind.
std::string_view nameNodeText(const AnalyzerState& state, NodeIndex node);

/// The gate of a leaf kind's rule (numeric_literal, string_literal,
/// label_identifier): while it fails the rule reports nothing, so the walk
/// may treat the node as a plain leaf.
inline bool leafRuleApplies(const AnalyzerState& state, const Node& node) {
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

/// The gate of an identifier_reference's rule outside types: a possible
/// strict-mode reserved word in strict code, or `arguments`.
inline bool referenceRuleApplies(const AnalyzerState& state, const Node& node) {
  StringRef ref = fields::identifier_reference::name.get(node);
  uint32_t length = ref.end - ref.start;
  if (length == 9 && nameText(state, ref) == "arguments") return true;
  return length >= 3 && length <= 10 && currentStrict(state) && mayBeStrictReservedWord(nameText(state, ref));
}

/// Strips parenthesized_expression layers.
NodeIndex skipParentheses(const AnalyzerState& state, NodeIndex node);

inline bool isIterationKind(NodeKind kind) {
  return kind == NodeKind::for_statement || kind == NodeKind::for_in_statement || kind == NodeKind::for_of_statement ||
         kind == NodeKind::while_statement || kind == NodeKind::do_while_statement;
}
inline bool isFunctionBoundary(NodeKind kind) {
  return kind == NodeKind::arrow_function || kind == NodeKind::function || kind == NodeKind::static_block;
}

/// A parameter list without rest, defaults or patterns, or its first
/// element that is not simple (the rest element when there is one).
NodeIndex firstNonSimpleParameter(const AnalyzerState& state, NodeIndex parameters);

/// Reports the first octal escape of a string literal (strict code).
[[nodiscard]] ErrorCode reportOctalEscape(AnalyzerState& state, NodeIndex literal);

/// "Cannot assign to 'eval' in strict mode" for every eval or arguments
/// that `target` assigns.
[[nodiscard]] ErrorCode checkStrictAssignmentTarget(AnalyzerState& state, NodeIndex target);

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
ErrorCode checkAssignmentTarget(AnalyzerState&, NodeIndex, const Node&);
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
ErrorCode checkPrivateInOperand(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkMetaProperty(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkYieldInParameters(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkAwaitInStaticBlock(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkClassMembers(AnalyzerState&, NodeIndex, const Node&);
ErrorCode checkDuplicateProto(AnalyzerState&, NodeIndex, const Node&);

}  // namespace zelk
