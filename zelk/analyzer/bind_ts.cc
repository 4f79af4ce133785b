// The binding steps of the TypeScript kinds: type parameters and `infer`,
// mapped types and index signatures, type aliases, interfaces, enums,
// namespaces and modules with their merge rings, `declare global`,
// `export as namespace` and import aliases.
#include <string_view>

#include "zelk/analyzer/steps.h"

namespace zelk {
namespace {

using enum NodeKind;

// A type parameter clashes with another of its list; the `infer` names of
// one conditional type merge.
constexpr uint32_t type_parameter_excludes = 0x803B8;
constexpr uint32_t infer_excludes = 0x801B8;
constexpr uint32_t type_excludes = 0x803B8;
constexpr uint32_t interface_excludes = 0x80330;
constexpr uint32_t enum_excludes = 0x803AF;
constexpr uint32_t const_enum_excludes = 0x803DF;
constexpr uint32_t enum_member_excludes = 0x803FF;
constexpr uint32_t instantiated_namespace_excludes = 0x80023;
constexpr uint32_t parameter_excludes = 0x8007E;

/// The context of a type parameter or a mapped type's key, declared into
/// `target`.
ErrorCode enterTypeParameterContext(AnalyzerState& state, uint32_t target, uint32_t excludes) {
  const DeclarationContext& context = state.context;
  uint32_t flags = type_parameter_symbol | ambientIf((context.symbol_flags & ambient_symbol) != 0 || context.ambient);
  ErrorCode e = pushDeclarationContext(state, flags, excludes, target);
  state.context.export_marker = ExportMarker::not_exported;
  return e;
}

/// The scope of the conditional type in whose extends clause the walk is:
/// the `block_scope` that receives an `infer` name.
uint32_t inferTypeScope(const AnalyzerState& state) {
  const uint32_t* ancestors = state.ancestors;
  for (uint32_t position = state.ancestor_count - 1; position > 0; --position) {
    const Node& parent = state.nodes[ancestors[position - 1]];
    if (parent.kind != ts_conditional_type ||
        fields::ts_conditional_type::extends_type.get(parent) != ancestors[position]) {
      continue;
    }
    for (uint32_t s = state.current_scope; s != no_scope; s = state.scopes.data[s].parent) {
      if (state.scopes.data[s].node == ancestors[position - 1]) return s;
    }
    break;
  }
  return state.current_scope;
}

// ---------------------------------------------------------------------------
// Whether a namespace body creates a value (it then also binds a value).

bool declaresName(const AnalyzerState& state, NodeIndex declaration, std::string_view name, bool& alias) {
  if (declaration == node_none) return false;
  const Node& node = state.nodes[declaration];
  NodeIndex id = node_none;
  switch (node.kind) {
    case export_named_declaration:
      return declaresName(state, fields::export_named_declaration::declaration.get(node), name, alias);
    case function:
      id = fields::function::id.get(node);
      break;
    case class_definition:
      id = fields::class_definition::id.get(node);
      break;
    case ts_type_alias_declaration:
      id = fields::ts_type_alias_declaration::id.get(node);
      break;
    case ts_interface_declaration:
      id = fields::ts_interface_declaration::id.get(node);
      break;
    case ts_enum_declaration:
      id = fields::ts_enum_declaration::id.get(node);
      break;
    case ts_module_declaration:
      id = fields::ts_module_declaration::id.get(node);
      break;
    case ts_import_equals_declaration:
      id = fields::ts_import_equals_declaration::id.get(node);
      alias = true;
      break;
    case variable_declaration: {
      ExtraRange declarators = fields::variable_declaration::declarators.get(node);
      for (uint32_t i = 0; i < declarators.count; ++i) {
        NodeIndex declarator = state.extra[declarators.start + i];
        if (declarator == node_none || state.nodes[declarator].kind != variable_declarator) continue;
        NodeIndex target = fields::variable_declarator::id.get(state.nodes[declarator]);
        if (target != node_none && state.nodes[target].kind == binding_identifier &&
            textOf(*state.tree, fields::binding_identifier::name.get(state.nodes[target])) == name) {
          return true;
        }
      }
      return false;
    }
    default:
      return false;
  }
  if (id == node_none || state.nodes[id].kind != binding_identifier) return false;
  return textOf(*state.tree, fields::binding_identifier::name.get(state.nodes[id])) == name;
}

struct Instantiation {
  bool instantiates;
  ErrorCode error;
};

Instantiation isInstantiatingStatement(AnalyzerState& state, NodeIndex statement, ExtraRange block);

/// An export list instantiates unless every name it exports is bound in
/// the block by something that does not.
Instantiation exportListInstantiates(AnalyzerState& state, ExtraRange specifiers, ExtraRange block) {
  for (uint32_t i = 0; i < specifiers.count; ++i) {
    NodeIndex specifier = state.extra[specifiers.start + i];
    if (specifier == node_none || state.nodes[specifier].kind != export_specifier) continue;
    const Node& s = state.nodes[specifier];
    if (fields::export_specifier::type_only.get(s)) continue;
    NodeIndex local = fields::export_specifier::local.get(s);
    if (local == node_none || state.nodes[local].kind != identifier_reference) return {true, ErrorCode::none};
    std::string_view name = textOf(*state.tree, fields::identifier_reference::name.get(state.nodes[local]));
    bool matched = false;
    for (uint32_t j = 0; j < block.count; ++j) {
      NodeIndex statement = state.extra[block.start + j];
      bool alias = false;
      if (!declaresName(state, statement, name, alias)) continue;
      matched = true;
      if (alias) return {true, ErrorCode::none};
      Instantiation inner = isInstantiatingStatement(state, statement, block);
      if (inner.error != ErrorCode::none || inner.instantiates) return inner;
    }
    if (!matched) return {true, ErrorCode::none};
  }
  return {false, ErrorCode::none};
}

Instantiation isInstantiatingStatement(AnalyzerState& state, NodeIndex statement, ExtraRange block) {
  if (statement == node_none) return {false, ErrorCode::none};
  const Node& node = state.nodes[statement];
  switch (node.kind) {
    case ts_type_alias_declaration:
    case ts_interface_declaration:
    case ts_import_equals_declaration:
      return {false, ErrorCode::none};
    case ts_module_declaration:
    case ts_global_declaration: {
      // Nested bodies are examined by the caller's work list.
      NodeIndex body = node.kind == ts_module_declaration ? fields::ts_module_declaration::body.get(node)
                                                          : fields::ts_global_declaration::body.get(node);
      ErrorCode e = state.instantiation_work.push(*state.arena, body, 8);
      return {false, e};
    }
    case export_named_declaration: {
      NodeIndex declaration = fields::export_named_declaration::declaration.get(node);
      if (declaration != node_none) {
        if (state.nodes[declaration].kind == ts_import_equals_declaration) return {true, ErrorCode::none};
        return isInstantiatingStatement(state, declaration, block);
      }
      if (fields::export_named_declaration::type_only.get(node)) return {false, ErrorCode::none};
      if (fields::export_named_declaration::source.get(node) != node_none) return {true, ErrorCode::none};
      return exportListInstantiates(state, fields::export_named_declaration::specifiers.get(node), block);
    }
    default:
      return {true, ErrorCode::none};
  }
}

Instantiation isInstantiatedNamespace(AnalyzerState& state, NodeIndex body) {
  ArenaList<uint32_t>& work = state.instantiation_work;
  work.length = 0;
  if (work.push(*state.arena, body, 8) != ErrorCode::none) return {false, ErrorCode::out_of_memory};
  while (work.length != 0) {
    NodeIndex block = work.data[--work.length];
    if (block == node_none || state.nodes[block].kind != ts_module_block) return {true, ErrorCode::none};
    ExtraRange statements = fields::ts_module_block::statements.get(state.nodes[block]);
    for (uint32_t i = 0; i < statements.count; ++i) {
      Instantiation r = isInstantiatingStatement(state, state.extra[statements.start + i], statements);
      if (r.error != ErrorCode::none || r.instantiates) return r;
    }
  }
  return {false, ErrorCode::none};
}

// ---------------------------------------------------------------------------
// Merge rings.

ErrorCode setImplicitExport(AnalyzerState& state, uint32_t scope, uint8_t value) {
  ArenaList<uint8_t>& flags = state.implicit_exports;
  if (flags.length <= scope) {
    if (flags.reserve(*state.arena, uint64_t{scope} + 1, 16) != ErrorCode::none) return ErrorCode::out_of_memory;
    for (uint32_t s = flags.length; s <= scope; ++s) flags.data[s] = 0;
    flags.length = scope + 1;
  }
  flags.data[scope] = value;
  return ErrorCode::none;
}

/// A module block that says what it exports: an export list, `export *`,
/// `export =`, or a default export of anything but a declaration.
bool exportsExplicitly(const AnalyzerState& state, ExtraRange statements) {
  for (uint32_t i = 0; i < statements.count; ++i) {
    NodeIndex statement = state.extra[statements.start + i];
    if (statement == node_none) continue;
    const Node& node = state.nodes[statement];
    switch (node.kind) {
      case export_named_declaration:
        if (fields::export_named_declaration::declaration.get(node) == node_none) return true;
        break;
      case export_all_declaration:
      case ts_export_assignment:
        return true;
      case export_default_declaration: {
        NodeIndex declaration = fields::export_default_declaration::declaration.get(node);
        if (declaration == node_none) return true;
        const Node& d = state.nodes[declaration];
        bool declares = d.kind == ts_interface_declaration ||
                        (d.kind == class_definition && !fields::class_definition::expression.get(d)) ||
                        (d.kind == function && fields::function::kind.get(d) != FunctionKind::expression);
        if (!declares) return true;
        break;
      }
      default:
        break;
    }
  }
  return false;
}

/// Links the body scope just pushed for `block` into the ring of what it
/// belongs to: a `declare global` body becomes the global augmentation, a
/// namespace or enum body joins its symbol's ring, an ambient module body
/// the ring of its name.
ErrorCode joinMergeRing(AnalyzerState& state, NodeIndex block) {
  // The enclosing declaration's frame restores it: an `export` before a
  // namespace or enum never marks its members.
  state.context.export_marker = ExportMarker::not_exported;
  ErrorCode e = ensureScopeTables(state);
  if (e != ErrorCode::none) return e;
  uint32_t scope = state.current_scope;
  NodeIndex parent = parentNode(state);
  NodeKind parent_kind = parent == node_none ? program : kindOf(state, parent);
  if (parent_kind == ts_global_declaration) {
    state.global_augmentation_scope = scope;
  } else if (state.pending_merge_symbol != no_symbol) {
    uint32_t* anchor = namespaceBodyAnchor(state, state.pending_merge_symbol, e);
    if (anchor == nullptr) return e;
    e = linkIntoRing(state, scope, *anchor);
    if (e != ErrorCode::none) return e;
    state.pending_merge_symbol = no_symbol;
  } else if (parent_kind == ts_module_declaration) {
    NodeIndex id = fields::ts_module_declaration::id.get(state.nodes[parent]);
    if (id != node_none && kindOf(state, id) == string_literal) {
      std::string_view name = textOf(*state.tree, fields::string_literal::value.get(state.nodes[id]));
      uint32_t* anchor = ambientModuleAnchor(state, name, e);
      if (anchor == nullptr) return e;
      e = linkIntoRing(state, scope, *anchor);
      if (e != ErrorCode::none) return e;
    }
  }
  if (kindOf(state, block) == ts_module_block && state.context.ambient) {
    bool explicit_exports = exportsExplicitly(state, fields::ts_module_block::statements.get(state.nodes[block]));
    return setImplicitExport(state, scope, explicit_exports ? 0 : 1);
  }
  return ErrorCode::none;
}

/// `namespace A.B.C {}`: A in the enclosing scope, B exported in A's body,
/// C exported in B's body, each body linked into the ring of the name
/// declared before it.
ErrorCode declareQualifiedNamespace(AnalyzerState& state, NodeIndex id) {
  // The parts from the right: the name of each level, then the leftmost.
  uint32_t levels = 0;
  for (NodeIndex n = id; n != node_none && kindOf(state, n) == ts_qualified_name;
       n = fields::ts_qualified_name::left.get(state.nodes[n])) {
    ++levels;
  }
  ExportMarker marker = state.context.export_marker;
  uint32_t previous = no_symbol;
  for (uint32_t i = 0; i <= levels; ++i) {
    // The part at depth levels - i from the top of the dotted name.
    NodeIndex part = id;
    for (uint32_t d = 0; d < levels - i; ++d) part = fields::ts_qualified_name::left.get(state.nodes[part]);
    StringRef name;
    NodeIndex name_node;
    if (i == 0) {
      if (part == node_none || kindOf(state, part) != binding_identifier) break;
      name_node = part;
      name = fields::binding_identifier::name.get(state.nodes[part]);
    } else {
      if (part == node_none || kindOf(state, part) != ts_qualified_name) break;
      name_node = fields::ts_qualified_name::right.get(state.nodes[part]);
      if (name_node == node_none) break;
      name = fields::identifier_name::name.get(state.nodes[name_node]);
    }
    uint32_t scope = state.current_scope;
    for (uint32_t up = 0; up < levels - i && scope != no_scope; ++up) scope = state.scopes.data[scope].parent;
    if (scope == no_scope) break;
    if (i > 0) {
      ErrorCode e = ErrorCode::none;
      uint32_t* anchor = namespaceBodyAnchor(state, previous, e);
      if (anchor == nullptr) return e;
      e = linkIntoRing(state, scope, *anchor);
      if (e != ErrorCode::none) return e;
      state.context.export_marker = ExportMarker::exported;
    }
    state.context.target_scope = scope;
    DeclareResult declared = declareSymbol(state, name, name_node);
    if (declared.error != ErrorCode::none) return declared.error;
    previous = declared.symbol;
  }
  state.pending_merge_symbol = previous;
  state.context.export_marker = marker;
  return ErrorCode::none;
}

}  // namespace

// ---------------------------------------------------------------------------
// Types.

ErrorCode enterTypeParameter(AnalyzerState& state, NodeIndex, const Node&) {
  if (parentIs(state, ts_infer_type)) return enterTypeParameterContext(state, inferTypeScope(state), infer_excludes);
  return enterTypeParameterContext(state, state.current_scope, type_parameter_excludes);
}

ErrorCode enterMappedType(AnalyzerState& state, NodeIndex, const Node&) {
  return enterTypeParameterContext(state, state.current_scope, type_parameter_excludes);
}

ErrorCode enterIndexSignature(AnalyzerState& state, NodeIndex, const Node&) {
  const DeclarationContext& context = state.context;
  uint32_t flags =
      parameter_symbol | var_symbol | ambientIf((context.symbol_flags & ambient_symbol) != 0 || context.ambient);
  ErrorCode e = pushDeclarationContext(state, flags, parameter_excludes, state.current_scope);
  state.context.export_marker = ExportMarker::not_exported;
  return e;
}

// ---------------------------------------------------------------------------
// Declarations.

// The name goes to the scope around the one the declaration opened for its
// type parameters.
ErrorCode enterTypeAlias(AnalyzerState& state, NodeIndex, const Node& node) {
  bool ambient = fields::ts_type_alias_declaration::declare.get(node) || state.context.ambient;
  ErrorCode e =
      pushDeclarationContext(state, type_alias_symbol | ambientIf(ambient), type_excludes, currentScope(state).parent);
  if (fields::ts_type_alias_declaration::declare.get(node)) state.context.declared = 1;
  return e;
}

ErrorCode enterInterface(AnalyzerState& state, NodeIndex, const Node& node) {
  bool ambient = fields::ts_interface_declaration::declare.get(node) || state.context.ambient;
  ErrorCode e = pushDeclarationContext(state, interface_symbol | ambientIf(ambient), interface_excludes,
                                       currentScope(state).parent);
  if (fields::ts_interface_declaration::declare.get(node)) state.context.declared = 1;
  return e;
}

ErrorCode enterEnum(AnalyzerState& state, NodeIndex, const Node& node) {
  bool is_const = fields::ts_enum_declaration::const_.get(node);
  bool declare = fields::ts_enum_declaration::declare.get(node);
  uint32_t flags = (is_const ? const_enum_symbol : enum_symbol) | ambientIf(declare || state.context.ambient);
  ErrorCode e =
      pushDeclarationContext(state, flags, is_const ? const_enum_excludes : enum_excludes, state.current_scope);
  if (declare) state.context.ambient = 1;
  return e;
}

ErrorCode enterEnumBody(AnalyzerState& state, NodeIndex index, const Node&) { return joinMergeRing(state, index); }

ErrorCode enterEnumMember(AnalyzerState& state, NodeIndex, const Node& node) {
  NodeIndex id = fields::ts_enum_member::id.get(node);
  if (id == node_none) return ErrorCode::none;
  StringRef name;
  if (kindOf(state, id) == identifier_name) {
    name = fields::identifier_name::name.get(state.nodes[id]);
  } else {
    StaticString value = staticStringValue(*state.tree, id);
    if (!value.found) return ErrorCode::none;
    name = value.text;
  }
  DeclarationContext saved = state.context;
  state.context.symbol_flags = enum_member_symbol | ambientIf(state.context.ambient);
  state.context.excludes = enum_member_excludes;
  state.context.target_scope = state.current_scope;
  state.context.also_var_declared = 0;
  DeclareResult declared = declareSymbol(state, name, id);
  state.context = saved;
  return declared.error;
}

ErrorCode openModuleDeclaration(AnalyzerState& state, NodeIndex index, const Node& node) {
  // One namespace scope per qualification level: A.B.C opens A's and B's
  // bodies here; its block opens C's.
  bool strict = currentStrict(state);
  for (NodeIndex id = fields::ts_module_declaration::id.get(node);
       id != node_none && kindOf(state, id) == ts_qualified_name;
       id = fields::ts_qualified_name::left.get(state.nodes[id])) {
    ErrorCode e = pushScope(state, ScopeKind::namespace_scope, index, strict);
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

ErrorCode enterModuleDeclaration(AnalyzerState& state, NodeIndex, const Node& node) {
  state.pending_merge_symbol = no_symbol;
  Instantiation instantiated = isInstantiatedNamespace(state, fields::ts_module_declaration::body.get(node));
  if (instantiated.error != ErrorCode::none) return instantiated.error;
  bool declare = fields::ts_module_declaration::declare.get(node);
  uint32_t flags = namespace_symbol | (instantiated.instantiates ? value_namespace_symbol : 0) |
                   ambientIf(declare || state.context.ambient);
  ErrorCode e = pushDeclarationContext(state, flags, instantiated.instantiates ? instantiated_namespace_excludes : 0,
                                       state.current_scope);
  if (e != ErrorCode::none) return e;
  if (declare) state.context.ambient = 1;
  e = ensureScopeTables(state);
  if (e != ErrorCode::none) return e;
  NodeIndex id = fields::ts_module_declaration::id.get(node);
  if (id != node_none && kindOf(state, id) == ts_qualified_name) return declareQualifiedNamespace(state, id);
  return ErrorCode::none;
}

ErrorCode openModuleBlock(AnalyzerState& state, NodeIndex index, const Node&) {
  return pushScope(state, ScopeKind::namespace_scope, index, currentStrict(state));
}

ErrorCode enterModuleBlock(AnalyzerState& state, NodeIndex index, const Node&) { return joinMergeRing(state, index); }

ErrorCode enterGlobal(AnalyzerState& state, NodeIndex, const Node&) {
  ErrorCode e = pushContext(state);
  if (e != ErrorCode::none) return e;
  state.pending_merge_symbol = no_symbol;
  state.context.ambient = 1;
  return ErrorCode::none;
}

ErrorCode enterNamespaceExport(AnalyzerState& state, NodeIndex, const Node& node) {
  // `export as namespace N`: a global name for the module.
  ErrorCode e = pushDeclarationContext(state, namespace_symbol | ambient_symbol, 0, 0);
  NodeIndex id = fields::ts_namespace_export_declaration::id.get(node);
  if (e != ErrorCode::none || id == node_none) return e;
  return declareSymbol(state, fields::identifier_name::name.get(state.nodes[id]), id).error;
}

ErrorCode enterImportEquals(AnalyzerState& state, NodeIndex, const Node& node) {
  bool type_only = fields::ts_import_equals_declaration::type_only.get(node);
  uint32_t flags = (type_only ? type_import_symbol : import_symbol) | ambientIf(state.context.ambient);
  return pushDeclarationContext(state, flags, importBindingExcludes(state), state.current_scope);
}

}  // namespace zelk
