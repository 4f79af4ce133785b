// The per-kind steps of the walk. Each node kind's row in
// analyzer_kinds.def names two of them: `open`, which pushes the scopes the
// kind opens (the node's side tables are written after it), and `enter`,
// the rest of its entry work; and flags for what its exit undoes. The
// recursive handlers and the explicit-stack walk both run exactly these
// steps, so a subtree gives the same result either way.
#pragma once

#include <cstdint>

#include "zelk/analyzer/analyzer.h"
#include "zelk/analyzer/scopes.h"
#include "zelk/tree/node_layout.h"

namespace zelk {

using Step = ErrorCode (*)(AnalyzerState&, NodeIndex, const Node&);

/// What a kind's exit undoes, and when its check runs (the row's flags).
enum KindFlag : uint32_t {
  type_node = 0x1,        // type_depth + 1 on entry, - 1 on exit (from the node table)
  pops_context = 0x2,     // restores the DeclarationContext its entry saved
  keeps_marker = 0x4,     // with pops_context: all but export_marker
  leaves_scopes = 0x8,    // leaves the scopes whose node is this node
  resets_marker = 0x10,   // export_marker := not_exported
  restores_scope = 0x20,  // a decorator: the scope saved on entry becomes current
  checks_first = 0x40,    // the check runs before the enter step
  // Kind families, which no step of the walk reads:
  reference_parent = 0x100,   // an identifier below, outside types, gets its reference flags worked out
  declaration_parent = 0x200  // a function declaration may stand below it in any code
};

/// The flags the walk acts on; the rest name families.
constexpr uint32_t walkFlags(uint32_t flags) { return flags & 0xFF; }

/// A row's flags with what the node table says of its kind: a type, or a
/// part of one, counts in type_depth.
constexpr uint32_t rowFlags(NodeKind kind, uint32_t flags) {
  return flags | (inFamily(kind, kind_family::type | kind_family::type_part) ? uint32_t{type_node} : 0u);
}

/// The kinds whose row carries `flag`.
constexpr KindSet kindsFlagged(uint32_t flag) {
  KindSet set;
  uint32_t k = 0;
#define KIND(name, flags, open, enter, check) \
  if (((flags)&flag) != 0) set.add(k);         \
  ++k;
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
  return set;
}

/// Parents under which an identifier outside types gets its reference
/// flags worked out; under any other parent they are 0.
inline constexpr KindSet reference_parent_set = kindsFlagged(reference_parent);

/// A name in a type that names a type.
inline constexpr uint8_t type_stop_flags =
    referenceMeaningBits(ReferenceMeaning::type_meaning) | reference_type_position;

/// What an ancestor does to an identifier inside a type.
enum class TypeStep : uint8_t {
  stop,
  pass,                 // expressions that pass the name through
  function_expression,  // passes a function expression, stops at a declaration
  class_expression,     // passes a class expression, stops at a declaration
  member,               // the object of a member access names a namespace
  qualified,            // the left of a dotted name names a namespace
  any,                  // export default, export =
  type_query,           // typeof
  computed_key,         // the computed key of a type member or binding property
  export_specifier,
  import_equals,
};

/// Per node kind, what it does to an identifier below it inside a type.
inline constexpr auto type_steps = [] {
  using enum NodeKind;
  struct Table {
    TypeStep steps[node_kind_count] = {};
  } table;
  // Expressions pass a name on, and so does `super`; the kinds set below
  // have steps of their own.
  KindSet pass = kindsIn(kind_family::expression) | kindSet({super});
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (pass.contains(k)) table.steps[k] = TypeStep::pass;
  }
  auto set = [&](NodeKind kind, TypeStep step) { table.steps[static_cast<uint32_t>(kind)] = step; };
  set(function, TypeStep::function_expression);
  set(class_definition, TypeStep::class_expression);
  set(member_expression, TypeStep::member);
  set(ts_qualified_name, TypeStep::qualified);
  set(export_default_declaration, TypeStep::any);
  set(ts_export_assignment, TypeStep::any);
  set(ts_type_query, TypeStep::type_query);
  set(ts_property_signature, TypeStep::computed_key);
  set(ts_method_signature, TypeStep::computed_key);
  set(binding_property, TypeStep::computed_key);
  set(export_specifier, TypeStep::export_specifier);
  set(ts_import_equals_declaration, TypeStep::import_equals);
  return table;
}();

// ---------------------------------------------------------------------------
// Shared helpers of the steps.

inline NodeIndex parentNode(const AnalyzerState& state) {
  return state.ancestor_count >= 2 ? state.ancestors[state.ancestor_count - 2] : node_none;
}
inline NodeKind kindOf(const AnalyzerState& state, NodeIndex node) { return state.nodes[node].kind; }
inline bool parentIs(const AnalyzerState& state, NodeKind kind) {
  NodeIndex parent = parentNode(state);
  return parent != node_none && kindOf(state, parent) == kind;
}
inline bool isJavaScript(const AnalyzerState& state) { return !isTypeScript(state.tree->language); }
inline Scope& currentScope(AnalyzerState& state) { return state.scopes.data[state.current_scope]; }

/// The program's own scope: the module scope of a module, else the global one.
inline uint32_t topScope(const AnalyzerState& state) { return state.tree->source_type == SourceType::module ? 1 : 0; }
inline bool currentStrict(const AnalyzerState& state) { return state.scopes.data[state.current_scope].strict & 1; }

/// The key of a member or binding property written with a computed key
/// (`[k]`), else node_none.
inline NodeIndex computedKey(const Node& member) {
  switch (member.kind) {
    case NodeKind::method_definition:
      return fields::method_definition::computed.get(member) ? fields::method_definition::key.get(member) : node_none;
    case NodeKind::property_definition:
      return fields::property_definition::computed.get(member) ? fields::property_definition::key.get(member)
                                                               : node_none;
    case NodeKind::ts_property_signature:
      return fields::ts_property_signature::computed.get(member) ? fields::ts_property_signature::key.get(member)
                                                                 : node_none;
    case NodeKind::ts_method_signature:
      return fields::ts_method_signature::computed.get(member) ? fields::ts_method_signature::key.get(member)
                                                               : node_none;
    case NodeKind::binding_property:
      return fields::binding_property::computed.get(member) ? fields::binding_property::key.get(member) : node_none;
    default:
      return node_none;
  }
}

[[nodiscard]] inline ErrorCode pushContext(AnalyzerState& state) {
  return state.contexts.push(*state.arena, state.context, 16);
}

/// Saves the context and describes the declarations that follow: their
/// flags, the flags of an existing symbol that make a conflict rather than
/// a merge, and the scope that receives them.
[[nodiscard]] inline ErrorCode pushDeclarationContext(AnalyzerState& state, uint32_t flags, uint32_t excludes,
                                                      uint32_t target_scope) {
  ErrorCode e = pushContext(state);
  if (e != ErrorCode::none) return e;
  state.context.symbol_flags = flags;
  state.context.excludes = excludes;
  state.context.target_scope = target_scope;
  state.context.also_var_declared = 0;
  return ErrorCode::none;
}

/// Appends a reference; the growth of the list is out of line so that the
/// callers on the walk's hot path stay small.
[[gnu::noinline]] ErrorCode appendReferenceGrowing(AnalyzerState& state, const Reference& reference);
[[nodiscard]] inline ErrorCode appendReference(AnalyzerState& state, const Reference& reference) {
  ArenaList<Reference>& list = state.references;
  if (list.length == list.capacity) [[unlikely]] {
    return appendReferenceGrowing(state, reference);
  }
  list.data[list.length++] = reference;
  return ErrorCode::none;
}

/// ambient_symbol when `ambient` holds.
constexpr uint32_t ambientIf(bool ambient) { return ambient ? ambient_symbol : 0; }

/// Restores the last saved context (all of it, or all but export_marker).
inline void popContext(AnalyzerState& state, bool keep_marker) {
  if (state.contexts.length == 0) return;
  ExportMarker marker = state.context.export_marker;
  state.context = state.contexts.data[--state.contexts.length];
  if (keep_marker) state.context.export_marker = marker;
}

/// True when the function whose body is `body` is strict code: the current
/// scope is, or the body's directive prologue holds "use strict".
bool isFunctionStrict(const AnalyzerState& state, NodeIndex body);

struct FoundNode {
  NodeIndex node;
  bool found;
  ErrorCode error = ErrorCode::none;
};
/// The first expression evaluated while a parameter binding is bound (a
/// default value or a computed key), if any.
FoundNode firstParameterExpression(AnalyzerState& state, NodeIndex binding);
/// The first such expression of any parameter of a parameter list.
FoundNode hasParameterExpressions(AnalyzerState& state, NodeIndex parameters);

// ---------------------------------------------------------------------------
// Steps. `nothing` is the empty step.

inline ErrorCode nothing(AnalyzerState&, NodeIndex, const Node&) { return ErrorCode::none; }

// JavaScript declarations and scopes (bind_js.cc).
ErrorCode openFunction(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterFunction(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openArrow(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openFunctionBody(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterFormalParameters(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openBlock(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openClass(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterClass(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openStaticBlock(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openDecorator(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterVariableDeclaration(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterBindingIdentifier(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterCatch(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openSwitchCase(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterDirective(AnalyzerState&, NodeIndex, const Node&);

/// A block scope, strict as the current scope.
inline ErrorCode openBlockScope(AnalyzerState& state, NodeIndex node, const Node&) {
  return pushScope(state, ScopeKind::block_scope, node, currentStrict(state));
}
/// A frame of its own, so that what the parameters clear (the export
/// marker) is back when the node is left.
inline ErrorCode saveContext(AnalyzerState& state, NodeIndex, const Node&) { return pushContext(state); }
inline ErrorCode enterClassBody(AnalyzerState& state, NodeIndex, const Node&) {
  state.context.export_marker = ExportMarker::not_exported;
  return ErrorCode::none;
}

// Imports and exports (bind_modules.cc).
ErrorCode enterImportDeclaration(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterImportSpecifier(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterExportNamed(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterExportDefault(AnalyzerState&, NodeIndex, const Node&);
/// Keeps `import()` and meta property nodes for the module records, which
/// then need not search the whole tree for them.
ErrorCode recordImportNode(AnalyzerState&, NodeIndex, const Node&);
/// Keeps a call of a name `require` with the index of the reference its
/// callee is about to make (the callee is the call's first child), so the
/// module records tell a free `require` without a table per node.
ErrorCode recordRequireCallSlow(AnalyzerState&, NodeIndex, const Node&);
inline ErrorCode recordRequireCall(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (!state.recording) return ErrorCode::none;
  NodeIndex callee = fields::call_expression::callee.get(node);
  if (callee == node_none || state.nodes[callee].kind != NodeKind::identifier_reference) return ErrorCode::none;
  StringRef name = fields::identifier_reference::name.get(state.nodes[callee]);
  if (name.end - name.start != 7) return ErrorCode::none;
  return recordRequireCallSlow(state, index, node);
}

/// In JavaScript an import conflicts with every value of its name; in
/// TypeScript only with other imports.
inline uint32_t importBindingExcludes(const AnalyzerState& state) {
  return isJavaScript(state) ? 0x8187Fu : import_symbols;
}

// TypeScript declarations and types (bind_ts.cc).
ErrorCode enterTypeParameter(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterMappedType(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterIndexSignature(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterTypeAlias(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterInterface(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterEnum(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterEnumBody(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterEnumMember(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openModuleDeclaration(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterModuleDeclaration(AnalyzerState&, NodeIndex, const Node&);
ErrorCode openModuleBlock(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterModuleBlock(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterGlobal(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterNamespaceExport(AnalyzerState&, NodeIndex, const Node&);
ErrorCode enterImportEquals(AnalyzerState&, NodeIndex, const Node&);

// References (references.cc).
ErrorCode recordIdentifierReference(AnalyzerState&, NodeIndex, const Node&);
ErrorCode recordJsxTagName(AnalyzerState&, NodeIndex, const Node&);
ErrorCode recordPredicateReference(AnalyzerState&, NodeIndex, const Node&);

}  // namespace zelk
