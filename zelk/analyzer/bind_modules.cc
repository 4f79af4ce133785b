// The binding steps of imports and exports: the context their bindings are
// declared under, and the export marker that declarations inside an export
// carry.
#include "zelk/analyzer/steps.h"

namespace zelk {
namespace {}  // namespace

ErrorCode enterImportDeclaration(AnalyzerState& state, NodeIndex, const Node& node) {
  bool type_only = fields::import_declaration::type_only.get(node);
  uint32_t flags = (type_only ? type_import_symbol : import_symbol) | ambientIf(state.context.ambient);
  return pushDeclarationContext(state, flags, importBindingExcludes(state), state.current_scope);
}

ErrorCode enterImportSpecifier(AnalyzerState& state, NodeIndex, const Node& node) {
  ErrorCode e = pushContext(state);
  if (e != ErrorCode::none) return e;
  if (fields::import_specifier::type_only.get(node)) {
    state.context.symbol_flags = type_import_symbol | ambientIf(state.context.ambient);
    state.context.excludes = import_symbols;
  }
  return ErrorCode::none;
}

ErrorCode enterExportNamed(AnalyzerState& state, NodeIndex, const Node& node) {
  if (fields::export_named_declaration::declaration.get(node) != node_none ||
      !fields::export_named_declaration::type_only.get(node)) {
    state.context.export_marker = ExportMarker::exported;
  }
  return ErrorCode::none;
}

ErrorCode enterExportDefault(AnalyzerState& state, NodeIndex, const Node&) {
  state.context.export_marker = ExportMarker::default_exported;
  return ErrorCode::none;
}

ErrorCode recordImportNode(AnalyzerState& state, NodeIndex index, const Node&) {
  if (!state.recording) return ErrorCode::none;
  return state.import_nodes.push(*state.arena, index, 8);
}

ErrorCode recordRequireCallSlow(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex callee = fields::call_expression::callee.get(node);
  if (textOf(*state.tree, fields::identifier_reference::name.get(state.nodes[callee])) != "require") {
    return ErrorCode::none;
  }
  return state.require_calls.push(*state.arena, RequireCall{index, state.references.length}, 8);
}

}  // namespace zelk
