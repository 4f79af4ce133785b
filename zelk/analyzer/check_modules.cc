// The module rules: every exported name goes into the export table, where a
// second export of a name is reported at once in JavaScript and judged at
// the end in TypeScript (where declarations merge); local export specifiers
// wait for the end of the walk to be looked up in the module scope; and a
// key repeated in an import attribute list is reported.
#include <string_view>

#include "zelk/analyzer/checks.h"

namespace zelk {
namespace {

using enum NodeKind;

constexpr uint32_t namespace_meanings = namespace_meaning_mask;  // 0x470

// Reports at the repeated export and labels two spans: the first export's node and the repeat
// itself, which is also the primary span.
ErrorCode reportDuplicateExport(AnalyzerState& state, std::string_view name, NodeIndex first, NodeIndex again) {
  Span span = spanOf(state, again);
  return reportNamed(state, span, "Duplicate export '", name, "'", {},
                     {{"first exported here", spanOf(state, first)}, {"exported again here", span}});
}

// Follows parent links from the current scope until no_scope, so a namespace at any depth above
// the current scope counts, not only the innermost one.
bool insideNamespace(const AnalyzerState& state) {
  for (uint32_t s = state.current_scope; s != no_scope; s = state.scopes.data[s].parent) {
    if (state.scopes.data[s].kind == ScopeKind::namespace_scope) return true;
  }
  return false;
}

// Returns an empty view when the attribute is missing, of another kind, has no key, or has a key
// that is neither an identifier name nor a string literal; the caller skips such attributes.
std::string_view attributeKey(const AnalyzerState& state, NodeIndex attribute) {
  if (attribute == node_none || kindOf(state, attribute) != import_attribute) return {};
  NodeIndex key = fields::import_attribute::key.get(state.nodes[attribute]);
  if (key == node_none) return {};
  NodeKind kind = kindOf(state, key);
  if (kind != identifier_name && kind != string_literal) return {};
  return nameNodeText(state, key);
}

// Compares each attribute from the second on with every earlier one, reports the first match and
// stops, so every repeat points at the first use: with keys a, b, a, a, the entries at positions 2
// and 3 are both reported against position 0.
ErrorCode checkImportAttributes(AnalyzerState& state, ExtraRange attributes) {
  for (uint32_t i = 1; i < attributes.count; ++i) {
    NodeIndex attribute = state.extra[attributes.start + i];
    std::string_view key = attributeKey(state, attribute);
    if (key.empty()) continue;
    for (uint32_t j = 0; j < i; ++j) {
      NodeIndex earlier = state.extra[attributes.start + j];
      if (attributeKey(state, earlier) != key) continue;
      NodeIndex key_node = fields::import_attribute::key.get(state.nodes[attribute]);
      NodeIndex earlier_key = fields::import_attribute::key.get(state.nodes[earlier]);
      ErrorCode e = reportNamed(state, spanOf(state, key_node), "Duplicate import attribute '", key, "'", {},
                                {{"first used here", spanOf(state, earlier_key)}});
      // A failed report ends the whole check; a successful one moves on to the next attribute.
      if (e != ErrorCode::none) return e;
      break;
    }
  }
  return ErrorCode::none;
}

/// TypeScript: whether the exports of one name are more than merging
/// declarations allow.
bool isDuplicateTypeScriptExport(const CheckContext& context, const ExportEntry& entry) {
  // Set by recordExport when a name gets a second local specifier, or a default value export after
  // the name was already present.
  if (entry.duplicate) return true;
  // count holds one for each specifier or default value export and the declaration's counts for
  // each declaration export; a default function with a body adds 1 and one without adds 0, so two
  // bodied default functions give 2, above the limit of 1, while a type alias raises the limit to
  // 2.
  uint32_t limit = (entry.declaration_flags & type_alias_symbol) != 0 ? 2 : 1;
  if ((entry.declaration_flags & namespace_meanings) == 0 && entry.count > limit) return true;
  // Only a specifier that named a local binding gets this far; its flags are then compared with
  // what the local declarations of that name mean, and any shared value, type or namespace meaning
  // counts as a duplicate.
  if (entry.local_name.data() == nullptr) return false;
  const TextMap::Slot* local = findText(context.local_declaration_flags, entry.local_name);
  if (local == nullptr) return false;
  uint32_t a = entry.declaration_flags;
  uint32_t b = local->value;
  return ((a & value_meaning_mask) != 0 && (b & value_meaning_mask) != 0) ||
         ((a & type_meaning_mask) != 0 && (b & type_meaning_mask) != 0) ||
         ((a & namespace_meanings) != 0 && (b & namespace_meanings) != 0);
}

/// The flags of the local declarations by name, when an export names a
/// local one.
ErrorCode tableLocalDeclarations(AnalyzerState& state) {
  CheckContext& context = *state.checks;
  bool needed = false;
  // The table is built only when some export names a local binding; otherwise
  // isDuplicateTypeScriptExport returns before it reads the table.
  for (const ExportEntry& entry : context.exports) needed |= entry.local_name.data() != nullptr;
  if (!needed) return ErrorCode::none;
  for (const LocalDeclaration& declaration : context.local_declarations) {
    ErrorCode e = ErrorCode::none;
    // Every declaration of one name ORs its flags into the same slot, which starts at 0, so the
    // slot holds the union of all meanings the name has locally.
    TextMap::Slot* slot = findOrAddText(context.local_declaration_flags, *state.arena, declaration.name, 0, nullptr, e);
    if (slot == nullptr) return e;
    slot->value |= declaration.flags;
  }
  return ErrorCode::none;
}

}  // namespace

// In module sources only, export_index maps each name to its position in exports, and a new name
// gets an entry there. JavaScript reports any repeat at once, while TypeScript adds to the entry
// and leaves the judgement to checkModuleExports.
ErrorCode recordExport(AnalyzerState& state, std::string_view name, NodeIndex node, const ExportInfo& info) {
  if (state.tree->source_type != SourceType::module) return ErrorCode::none;
  // Exports inside TypeScript namespaces, modules and global blocks are not
  // the module's.
  if (insideNamespace(state)) return ErrorCode::none;
  CheckContext& context = *state.checks;
  ErrorCode e = ErrorCode::none;
  bool added = false;
  TextMap::Slot* slot = findOrAddText(context.export_index, *state.arena, name, context.exports.length, &added, e);
  if (slot == nullptr) return e;
  if (added) {
    ExportEntry entry{name, {}, node, node, 0, 0, 0, 0};
    // The slot already holds exports.length as it was before this push, so the value indexes the
    // entry being pushed.
    if (context.exports.push(*state.arena, entry, 16) != ErrorCode::none) return ErrorCode::out_of_memory;
  }
  ExportEntry& entry = context.exports.data[slot->value];
  if (!isTypeScript(state.tree->language)) {
    return added ? ErrorCode::none : reportDuplicateExport(state, name, entry.first_node, node);
  }
  // The latest export of the name is the span that checkModuleExports reports as the repeat.
  entry.last_node = node;
  switch (info.variant) {
    case ExportInfo::Variant::specifier_export:
      // The first local specifier only sets the flag; a second one marks the entry as a duplicate.
      entry.duplicate |= entry.has_local_specifier;
      entry.has_local_specifier = 1;
      if (info.local_name.data() != nullptr) entry.local_name = info.local_name;
      ++entry.count;
      break;
    case ExportInfo::Variant::default_value_export:
      entry.duplicate |= added ? 0 : 1;
      ++entry.count;
      break;
    case ExportInfo::Variant::declaration_export:
      // Declarations merge their meanings and add their counts, so overload signatures, which add
      // 0, never exceed the limit.
      entry.declaration_flags |= info.flags;
      entry.count += info.counts;
      break;
  }
  return ErrorCode::none;
}

// The local name is read only when the export has no source, as in `export { a as b }`. A
// re-export leaves it without data, and neither it, a type-only specifier nor an export inside a
// namespace is queued for the end-of-walk scope lookup.
ErrorCode recordExportSpecifier(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex parent = parentNode(state);
  const Node* declaration =
      parent != node_none && kindOf(state, parent) == export_named_declaration ? &state.nodes[parent] : nullptr;
  std::string_view local;
  if (declaration != nullptr && fields::export_named_declaration::source.get(*declaration) == node_none) {
    local = nameNodeText(state, fields::export_specifier::local.get(node));
  }
  std::string_view exported = nameNodeText(state, fields::export_specifier::exported.get(node));
  ErrorCode e = recordExport(state, exported, index, ExportInfo{ExportInfo::Variant::specifier_export, local});
  if (e != ErrorCode::none) return e;
  bool type_only = fields::export_specifier::type_only.get(node) ||
                   (declaration != nullptr && fields::export_named_declaration::type_only.get(*declaration));
  if (type_only || local.data() == nullptr || insideNamespace(state)) return ErrorCode::none;
  return state.checks->pending_local_exports.push(*state.arena, PendingLocalExport{local, index}, 8);
}

ErrorCode recordExportAll(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex exported = fields::export_all_declaration::exported_name.get(node);
  // Only `export * as name` adds a name; a plain `export *` adds none, and the attributes are
  // checked in both cases.
  if (exported != node_none) {
    ErrorCode e = recordExport(state, nameNodeText(state, exported), index,
                               ExportInfo{ExportInfo::Variant::specifier_export, {}});
    if (e != ErrorCode::none) return e;
  }
  return checkImportAttributes(state, fields::export_all_declaration::attributes.get(node));
}

ErrorCode recordDefaultExport(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex declaration = fields::export_default_declaration::declaration.get(node);
  ExportInfo info{ExportInfo::Variant::default_value_export, {}};
  if (declaration != node_none) {
    const Node& d = state.nodes[declaration];
    if (d.kind == function) {
      // A function without a body is an overload signature and adds nothing to count; an interface
      // adds nothing either, and a class adds 1.
      uint32_t counts = fields::function::body.get(d) != node_none ? 1 : 0;
      info = ExportInfo{ExportInfo::Variant::declaration_export, {}, function_symbol, counts};
    } else if (d.kind == class_definition) {
      info = ExportInfo{ExportInfo::Variant::declaration_export, {}, class_symbol, 1};
    } else if (d.kind == ts_interface_declaration) {
      info = ExportInfo{ExportInfo::Variant::declaration_export, {}, interface_symbol, 0};
    }
  }
  // Any other declaration, such as an expression, stays a default value export.
  return recordExport(state, "default", index, info);
}

ErrorCode checkExportAttributes(AnalyzerState& state, NodeIndex, const Node& node) {
  return checkImportAttributes(state, fields::export_named_declaration::attributes.get(node));
}

ErrorCode checkImportDeclaration(AnalyzerState& state, NodeIndex, const Node& node) {
  return checkImportAttributes(state, fields::import_declaration::attributes.get(node));
}

// Runs after the walk. Every queued local export is looked up in scope 1. When main_tables has no
// table at that index, nothing counts as declared and every queued export is reported. TypeScript
// exports are judged afterwards.
ErrorCode checkModuleExports(AnalyzerState& state) {
  if (state.tree->source_type != SourceType::module) return ErrorCode::none;
  const CheckContext& context = *state.checks;
  constexpr uint32_t module_scope = 1;
  for (const PendingLocalExport& pending : context.pending_local_exports) {
    bool declared = module_scope < state.main_tables.length &&
                    findInScope(state, module_scope, pending.name, nameHash(pending.name)).found;
    if (declared) continue;
    ErrorCode e = reportNamed(state, spanOf(state, pending.node), "Cannot export '", pending.name,
                              "' because it is not declared in this module");
    if (e != ErrorCode::none) return e;
  }
  if (!isTypeScript(state.tree->language)) return ErrorCode::none;
  // The flags table has to exist before isDuplicateTypeScriptExport reads it in the loop below.
  ErrorCode e = tableLocalDeclarations(state);
  if (e != ErrorCode::none) return e;
  for (const ExportEntry& entry : context.exports) {
    if (!isDuplicateTypeScriptExport(context, entry)) continue;
    ErrorCode e = reportDuplicateExport(state, entry.name, entry.first_node, entry.last_node);
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

}  // namespace zelk
