// The binding steps of imports and exports: the context their bindings are
// declared under, and the export marker that declarations inside an export
// carry.
#include "zelk/analyzer/steps.h"

namespace zelk {
namespace {

/// In JavaScript an import conflicts with every value of its name; in
/// TypeScript only with other imports.
uint32_t importExcludes(const AnalyzerState& state) { return isJavaScript(state) ? 0x8187Fu : import_symbols; }

uint32_t ambientFlag(const AnalyzerState& state) { return state.context.ambient ? ambient_symbol : 0; }

}  // namespace

ErrorCode enterImportDeclaration(AnalyzerState& state, NodeIndex, const Node& node) {
  ErrorCode e = pushContext(state);
  if (e != ErrorCode::none) return e;
  DeclarationContext& context = state.context;
  bool type_only = fields::import_declaration::type_only.get(node);
  context.symbol_flags = (type_only ? type_import_symbol : import_symbol) | ambientFlag(state);
  context.excludes = importExcludes(state);
  context.target_scope = state.current_scope;
  context.also_var_declared = 0;
  return ErrorCode::none;
}

ErrorCode enterImportSpecifier(AnalyzerState& state, NodeIndex, const Node& node) {
  ErrorCode e = pushContext(state);
  if (e != ErrorCode::none) return e;
  if (fields::import_specifier::type_only.get(node)) {
    state.context.symbol_flags = type_import_symbol | ambientFlag(state);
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

}  // namespace zelk
