// Import and export records from the program's statements, the calls and
// meta properties that the walk reached, and the free references. Only
// what the walk reached counts: the nodes that the parenthesis collapse
// leaves behind, unreferenced, are not part of the program and give no
// records.
#include "zelk/analyzer/resolve.h"

#include <algorithm>
#include <string_view>

#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

/// The phase bits of an import record: whether a phase is written, and which.
constexpr uint32_t phaseBits(bool has_phase, ImportPhase phase) {
  // Bit layout of the phase: without a written phase the result is 0 whatever `phase` holds. With
  // one, import_has_phase is set and only the lowest bit of the phase value is placed at
  // import_phase_shift. For example, a phase whose value is 1 gives import_has_phase | (1 <<
  // import_phase_shift).
  return has_phase ? import_has_phase | ((static_cast<uint32_t>(phase) & 1) << import_phase_shift) : 0;
}

// Builds the records in its own arena lists, which buildModuleRecords later publishes into the
// result. Statement records come first, through statement(), followed by those found by
// scanNodes(). Lookups always go through the top-level scope of the finished analysis.
struct Builder {
  Tree& tree;
  const AnalysisResult& result;
  const AnalyzerState& state;
  ArenaList<ModuleImport> imports;
  ArenaList<ModuleExport> exports;
  // Bits such as uses_require and uses_import_meta, which become result.module_flags.
  uint8_t flags = 0;
  // The interned text "default", set before any statement is processed. It serves as the imported
  // name of default imports and the exported name of default exports.
  StringRef default_name{};
  // The current statement's entries of state.exported_bindings.
  uint32_t group_begin = 0;
  // Half-open range [group_begin, group_end), where group_end is also the first entry not yet
  // claimed by a statement.
  uint32_t group_end = 0;

  // An out-of-range index yields false, so fields that may be empty can be passed unchecked.
  bool is(NodeIndex i, NodeKind kind) const { return i < tree.nodes.count && kindAt(tree, i) == kind; }
  const Node& at(NodeIndex i) const { return nodeAt(tree, i); }
  // The node indices that `range` selects in the tree's extra data.
  const uint32_t* entries(ExtraRange range) const { return extraEntries(tree, range); }

  /// The text a node stands for: a string's value or an identifier's name;
  /// (0, 0) for any other node.
  StringRef textOfNode(NodeIndex i) const {
    if (i >= tree.nodes.count) return {};
    const Node& node = at(i);
    if (node.kind == NodeKind::string_literal) return fields::string_literal::value.get(node);
    return nameOfNameNode(node);
  }

  /// A module name known without running the code: a string, or a template
  /// without substitutions, inside any parentheses.
  bool staticSpecifier(NodeIndex i, StringRef* specifier) const {
    // Children precede their parents, so each step goes down and the loop ends.
    while (is(i, NodeKind::parenthesized_expression)) {
      NodeIndex inner = fields::parenthesized_expression::expression.get(at(i));
      // Rejects an inner index that does not come before its parent, so the loop always moves to a
      // smaller index and ends.
      if (inner >= i) return false;
      i = inner;
    }
    if (i >= tree.nodes.count) return false;
    const Node& node = at(i);
    if (node.kind == NodeKind::string_literal) {
      *specifier = fields::string_literal::value.get(node);
      return true;
    }
    if (node.kind != NodeKind::template_literal) return false;
    ExtraRange quasis = fields::template_literal::quasis.get(node);
    // Exactly one quasi and no substitutions: `m` in backticks qualifies, while a template with
    // `${x}` does not.
    if (quasis.count != 1 || fields::template_literal::expressions.get(node).count != 0) return false;
    NodeIndex quasi = entries(quasis)[0];
    // An element with an invalid escape is rejected, so only a well-formed cooked value becomes
    // the specifier.
    if (!is(quasi, NodeKind::template_element) || fields::template_element::invalid_escape.get(at(quasi))) return false;
    *specifier = fields::template_element::cooked.get(at(quasi));
    return true;
  }

  // Every name an import or export binds is resolved in the top-level scope, never in a nested
  // one.
  uint32_t lookup(StringRef name) const { return lookupTopLevelSymbol(result, tree, name); }

  [[nodiscard]] ErrorCode addImport(ImportKind kind, uint32_t local, StringRef imported, StringRef specifier,
                                    NodeIndex node, bool type_only, uint32_t phase_bits,
                                    uint32_t body_scope = no_scope) {
    // The kind, the type-only bit and the phase bits share one word. buildModuleRecords reads the
    // kind back through record_kind_mask.
    uint32_t flags_word = static_cast<uint32_t>(kind) | (type_only ? record_type_only : 0) | phase_bits;
    // A failed push in the arena is returned to the caller, which stops at the first error.
    return imports.push(tree.arena, ModuleImport{local, flags_word, imported, specifier, node, body_scope});
  }

  [[nodiscard]] ErrorCode addExport(ExportKind kind, StringRef exported, uint32_t local, StringRef local_name,
                                    StringRef specifier, NodeIndex node, bool type_only) {
    uint32_t flags_word = static_cast<uint32_t>(kind) | (type_only ? record_type_only : 0);
    return exports.push(tree.arena, ModuleExport{flags_word, exported, local, local_name, specifier, node});
  }

  /// A `local_export` of the name a binding identifier declares.
  [[nodiscard]] ErrorCode exportBinding(NodeIndex id, bool type_only) {
    // Anything other than a binding identifier, including an empty id, produces no record and no
    // error.
    if (!is(id, NodeKind::binding_identifier)) return ErrorCode::none;
    StringRef name = fields::binding_identifier::name.get(at(id));
    // The local symbol is found by name; local_name and specifier stay empty for a local export.
    return addExport(ExportKind::local_export, name, lookup(name), {}, {}, id, type_only);
  }

  /// A `local_export` per name that the walk saw the current statement's
  /// variable declaration bind, in the order it declared them.
  [[nodiscard]] ErrorCode exportDeclaredNames(bool type_only) {
    // Relies on buildModuleRecords having set the group to the current statement's bindings.
    for (uint32_t k = group_begin; k < group_end; ++k) {
      const ExportedBinding& binding = state.exported_bindings.data[k];
      if (!is(binding.node, NodeKind::binding_identifier)) continue;
      StringRef name = fields::binding_identifier::name.get(at(binding.node));
      // Uses the symbol that the walk recorded for the binding instead of a second lookup by name.
      ErrorCode e = addExport(ExportKind::local_export, name, binding.symbol, {}, {}, binding.node, type_only);
      if (e != ErrorCode::none) return e;
    }
    return ErrorCode::none;
  }

  /// One `local_export` per name the declaration binds.
  [[nodiscard]] ErrorCode addDeclarationExports(NodeIndex declaration, bool type_only) {
    if (declaration >= tree.nodes.count) return ErrorCode::none;
    const Node& node = at(declaration);
    switch (node.kind) {
      case NodeKind::function:
        return exportBinding(fields::function::id.get(node), type_only);
      case NodeKind::class_definition:
        return exportBinding(fields::class_definition::id.get(node), type_only);
      case NodeKind::variable_declaration:
        return exportDeclaredNames(type_only);
      case NodeKind::ts_type_alias_declaration:
        // Type aliases and interfaces are always type-only, whatever the statement says, while
        // enums and namespaces follow the statement's flag.
        return exportBinding(fields::ts_type_alias_declaration::id.get(node), true);
      case NodeKind::ts_interface_declaration:
        return exportBinding(fields::ts_interface_declaration::id.get(node), true);
      case NodeKind::ts_enum_declaration:
        return exportBinding(fields::ts_enum_declaration::id.get(node), type_only);
      case NodeKind::ts_module_declaration: {
        // `namespace a.b.c {}` exports a.
        NodeIndex id = fields::ts_module_declaration::id.get(node);
        while (is(id, NodeKind::ts_qualified_name)) {
          NodeIndex left = fields::ts_qualified_name::left.get(at(id));
          // Same guard as in staticSpecifier: the left side must precede the qualified name, so
          // the loop ends.
          if (left >= id) return ErrorCode::none;
          id = left;
        }
        return exportBinding(id, type_only);
      }
      default:
        return ErrorCode::none;
    }
  }

  // Turns one import statement into records. For example, `import d, { a as b } from "m"` gives
  // two binding imports: local d importing "default", and local b importing "a". `import * as ns
  // from "m"` gives a namespace import with no imported name, and a bare `import "m"` gives one
  // side-effect import with no symbol.
  [[nodiscard]] ErrorCode importDeclaration(NodeIndex statement, const Node& node) {
    using namespace fields::import_declaration;
    StringRef specifier = textOfNode(source.get(node));
    bool statement_type_only = type_only.get(node);
    uint32_t phase_bits = phaseBits(has_phase.get(node), phase.get(node));
    ExtraRange list = specifiers.get(node);
    if (list.count == 0) {
      return addImport(ImportKind::side_effect_import, no_symbol, {}, specifier, statement, statement_type_only,
                       phase_bits);
    }
    for (uint32_t k = 0; k < list.count; ++k) {
      NodeIndex s = entries(list)[k];
      // Out-of-range specifier slots are skipped; specifiers of other kinds fall to the default
      // case and add nothing.
      if (s >= tree.nodes.count) continue;
      const Node& spec = at(s);
      ErrorCode e = ErrorCode::none;
      switch (spec.kind) {
        case NodeKind::import_specifier: {
          bool own = fields::import_specifier::type_only.get(spec);
          StringRef local = textOfNode(fields::import_specifier::local.get(spec));
          e = addImport(ImportKind::binding_import, lookup(local),
                        textOfNode(fields::import_specifier::imported.get(spec)), specifier, s,
                        own || statement_type_only, phase_bits);
          break;
        }
        case NodeKind::import_default_specifier: {
          StringRef local = textOfNode(fields::import_default_specifier::local.get(spec));
          e = addImport(ImportKind::binding_import, lookup(local), default_name, specifier, s, statement_type_only,
                        phase_bits);
          break;
        }
        case NodeKind::import_namespace_specifier: {
          StringRef local = textOfNode(fields::import_namespace_specifier::local.get(spec));
          e = addImport(ImportKind::namespace_import, lookup(local), {}, specifier, s, statement_type_only, phase_bits);
          break;
        }
        default:
          break;
      }
      if (e != ErrorCode::none) return e;
    }
    return ErrorCode::none;
  }

  [[nodiscard]] ErrorCode exportNamed(NodeIndex statement, const Node& node) {
    using namespace fields::export_named_declaration;
    bool statement_type_only = type_only.get(node);
    NodeIndex d = declaration.get(node);
    // `export` before a declaration exports the names it binds, through addDeclarationExports.
    if (d != node_none) {
      if (!is(d, NodeKind::ts_import_equals_declaration)) return addDeclarationExports(d, statement_type_only);
      // `export import x = require("m")`: an import and the export of its name.
      const Node& alias = at(d);
      NodeIndex id = fields::ts_import_equals_declaration::id.get(alias);
      bool alias_type_only = fields::ts_import_equals_declaration::type_only.get(alias);
      StringRef name = textOfNode(id);
      uint32_t symbol = lookup(name);
      NodeIndex reference = fields::ts_import_equals_declaration::module_reference.get(alias);
      // Only the `require` form produces an import record; `export import x = a.b` produces the
      // export alone.
      if (is(reference, NodeKind::ts_external_module_reference)) {
        StringRef specifier = textOfNode(fields::ts_external_module_reference::specifier.get(at(reference)));
        ErrorCode e = addImport(ImportKind::import_equals, symbol, {}, specifier, d, alias_type_only, 0);
        if (e != ErrorCode::none) return e;
      }
      return addExport(ExportKind::local_export, name, symbol, {}, {}, id, alias_type_only || statement_type_only);
    }
    NodeIndex from = source.get(node);
    ExtraRange list = specifiers.get(node);
    // Without `from`, an empty list such as `export {}` skips the loop and adds no record.
    if (from != node_none && list.count == 0) {
      // `export {} from "m"` loads the module and exports nothing.
      return addImport(ImportKind::side_effect_import, no_symbol, {}, textOfNode(from), statement, statement_type_only,
                       0);
    }
    StringRef specifier = from != node_none ? textOfNode(from) : StringRef{};
    for (uint32_t k = 0; k < list.count; ++k) {
      NodeIndex s = entries(list)[k];
      if (!is(s, NodeKind::export_specifier)) continue;
      const Node& spec = at(s);
      bool record_type_only = fields::export_specifier::type_only.get(spec) || statement_type_only;
      StringRef exported = textOfNode(fields::export_specifier::exported.get(spec));
      StringRef local = textOfNode(fields::export_specifier::local.get(spec));
      // A local export resolves its local name to a symbol. A re-export has no symbol and keeps
      // the local name as text together with the specifier. For example, `export { a as b } from
      // "m"` gives a re-export named b whose local name is a and whose specifier is m.
      ErrorCode e = from == node_none
                        ? addExport(ExportKind::local_export, exported, lookup(local), {}, {}, s, record_type_only)
                        : addExport(ExportKind::reexport, exported, no_symbol, local, specifier, s, record_type_only);
      if (e != ErrorCode::none) return e;
    }
    return ErrorCode::none;
  }

  // Always adds exactly one local export named "default" at the statement. It carries a symbol
  // only when the exported value names a top-level binding. For example, `export default 1 + 2`
  // and `export default function () {}` both get no_symbol, the latter because it has no id.
  [[nodiscard]] ErrorCode exportDefault(NodeIndex statement, const Node& node) {
    NodeIndex d = fields::export_default_declaration::declaration.get(node);
    uint32_t symbol = no_symbol;
    bool type_only = false;
    if (d < tree.nodes.count) {
      const Node& declared = at(d);
      // A function or class expression's name is bound inside the
      // expression only: the default export has no local name then.
      switch (declared.kind) {
        case NodeKind::function: {
          FunctionKind kind = fields::function::kind.get(declared);
          // Declarations with and without a body both bind the name at the top level.
          if (kind == FunctionKind::declaration || kind == FunctionKind::declaration_without_body) {
            symbol = lookupId(fields::function::id.get(declared));
          }
          break;
        }
        case NodeKind::class_definition:
          if (!fields::class_definition::expression.get(declared)) {
            symbol = lookupId(fields::class_definition::id.get(declared));
          }
          break;
        case NodeKind::identifier_reference:
          symbol = lookup(fields::identifier_reference::name.get(declared));
          break;
        case NodeKind::ts_interface_declaration:
          symbol = lookupId(fields::ts_interface_declaration::id.get(declared));
          // An interface default export is the only one marked type-only here.
          type_only = true;
          break;
        default:
          break;
      }
    }
    return addExport(ExportKind::local_export, default_name, symbol, {}, {}, statement, type_only);
  }

  // An empty id gives no_symbol without a lookup.
  uint32_t lookupId(NodeIndex id) const { return id == node_none ? no_symbol : lookup(textOfNode(id)); }

  /// The records of one top-level statement. `implicit_exports`: a
  /// declaration file whose every top-level declaration is exported.
  [[nodiscard]] ErrorCode statement(NodeIndex s, bool implicit_exports, bool* module_statement) {
    if (s >= tree.nodes.count) return ErrorCode::none;
    const Node& node = at(s);
    switch (node.kind) {
      case NodeKind::import_declaration:
        *module_statement = true;
        return importDeclaration(s, node);
      case NodeKind::export_named_declaration:
        *module_statement = true;
        return exportNamed(s, node);
      case NodeKind::export_default_declaration:
        *module_statement = true;
        return exportDefault(s, node);
      case NodeKind::export_all_declaration: {
        *module_statement = true;
        using namespace fields::export_all_declaration;
        NodeIndex name = exported_name.get(node);
        StringRef specifier = textOfNode(source.get(node));
        bool flag = type_only.get(node);
        // `export * as ns from "m"` becomes a namespace re-export named ns, while `export * from
        // "m"` becomes a star re-export with no name.
        if (name != node_none) {
          return addExport(ExportKind::namespace_reexport, textOfNode(name), no_symbol, {}, specifier, s, flag);
        }
        return addExport(ExportKind::star_reexport, {}, no_symbol, {}, specifier, s, flag);
      }
      case NodeKind::ts_export_assignment: {
        *module_statement = true;
        NodeIndex value = fields::ts_export_assignment::expression.get(node);
        // `export = x` resolves x at the top level; any other expression gives no_symbol. The
        // record is never type-only.
        uint32_t symbol = is(value, NodeKind::identifier_reference) ? lookup(textOfNode(value)) : no_symbol;
        return addExport(ExportKind::export_assignment, {}, symbol, {}, {}, s, false);
      }
      case NodeKind::ts_namespace_export_declaration:
        return addExport(ExportKind::namespace_export,
                         textOfNode(fields::ts_namespace_export_declaration::id.get(node)), no_symbol, {}, {}, s,
                         false);
      case NodeKind::ts_import_equals_declaration: {
        NodeIndex reference = fields::ts_import_equals_declaration::module_reference.get(node);
        if (!is(reference, NodeKind::ts_external_module_reference)) return ErrorCode::none;
        *module_statement = true;
        StringRef specifier = textOfNode(fields::ts_external_module_reference::specifier.get(at(reference)));
        return addImport(ImportKind::import_equals, lookupId(fields::ts_import_equals_declaration::id.get(node)), {},
                         specifier, s, fields::ts_import_equals_declaration::type_only.get(node), 0);
      }
      case NodeKind::ts_module_declaration: {
        // `declare module "m" { ... }` describes a module by its name.
        NodeIndex body = fields::ts_module_declaration::body.get(node);
        StringRef specifier{};
        // Needs a body and a static name: `declare module "m";` without a body, and `declare
        // module foo {}`, add no import. The record carries the scope of the body, or no_scope
        // when none was recorded.
        if (body != node_none && staticSpecifier(fields::ts_module_declaration::id.get(node), &specifier)) {
          uint32_t scope = body < result.node_scopes.count ? result.node_scopes[body] : no_scope;
          ErrorCode e = addImport(ImportKind::ambient_module, no_symbol, {}, specifier, s, true, 0, scope);
          if (e != ErrorCode::none) return e;
        }
        // A string-named module has no binding identifier, so even with implicit exports it
        // exports nothing.
        return implicit_exports ? addDeclarationExports(s, true) : ErrorCode::none;
      }
      default:
        // With implicit exports, every other top-level declaration is exported as type-only. For
        // example, `declare function f(): void;` in a declaration file that also imports gives a
        // local export of f.
        return implicit_exports ? addDeclarationExports(s, true) : ErrorCode::none;
    }
  }

  /// Free uses of CommonJS's names outside types, from one pass over the
  /// references.
  void scanReferences() {
    // Only free references count, and none in type positions. `const module = {}; module.x`
    // resolves its `module`, so uses_module stays unset.
    for (const Reference& reference : result.references) {
      if (reference.resolved != no_symbol || (reference.flags & reference_type_position) != 0) continue;
      std::string_view name = textOf(tree, reference.name);
      if (name == "require") {
        flags |= uses_require;
      } else if (name == "module") {
        flags |= uses_module;
      } else if (name == "exports") {
        flags |= uses_exports;
      }
    }
  }

  /// Whether the call the walk kept calls a `require` that names no
  /// symbol: its callee's reference is unresolved.
  bool callsFreeRequire(const RequireCall& call) const {
    // Guards both indices before they are read; a reference not attached to a call expression is
    // not a candidate.
    if (call.reference >= result.references.count || !is(call.call, NodeKind::call_expression)) return false;
    const Reference& reference = result.references[call.reference];
    // The reference must be the callee itself and stay unresolved. A locally declared `require`
    // resolves, so its calls give no record.
    return reference.node == fields::call_expression::callee.get(at(call.call)) && reference.resolved == no_symbol;
  }

  /// `require("m")`, `import("m")` and `import.meta` anywhere in the program,
  /// in node order. The candidates are the calls of a free `require` and
  /// the `import()` calls and meta properties that the walk reached, so
  /// the tree itself is not searched.
  [[nodiscard]] ErrorCode scanNodes() {
    // The flags from the references are set even when no node below yields a record.
    scanReferences();
    ArenaList<uint32_t> candidates;
    // The sum is taken in 64 bits, so two large 32-bit lengths cannot wrap.
    uint64_t count = uint64_t{state.import_nodes.length} + state.require_calls.length;
    // Reserves the exact total, which keeps the unchecked writes below within capacity.
    if (candidates.reserve(tree.arena, count, 0) != ErrorCode::none) return ErrorCode::out_of_memory;
    for (NodeIndex n : state.import_nodes) candidates.data[candidates.length++] = n;
    for (const RequireCall& call : state.require_calls) {
      if (callsFreeRequire(call)) candidates.data[candidates.length++] = call.call;
    }
    // Sorting the indices puts these records in node order, after all records from the statements.
    std::sort(candidates.begin(), candidates.end());
    ErrorCode e = ErrorCode::none;
    for (NodeIndex i : candidates) {
      if (i >= tree.nodes.count) continue;
      const Node& node = at(i);
      StringRef specifier{};
      switch (node.kind) {
        case NodeKind::call_expression: {
          NodeIndex callee = fields::call_expression::callee.get(node);
          ExtraRange arguments = fields::call_expression::arguments.get(node);
          // Only one-argument calls count. `require("a", "b")` is skipped, and so is `require(x)`
          // through staticSpecifier.
          if (arguments.count != 1 || !is(callee, NodeKind::identifier_reference)) break;
          if (!staticSpecifier(entries(arguments)[0], &specifier)) break;
          e = addImport(ImportKind::require_call, no_symbol, {}, specifier, i, false, 0);
          break;
        }
        case NodeKind::meta_property: {
          NodeIndex meta = fields::meta_property::meta.get(node);
          // Only a meta property whose meta name is `import` sets the flag, so `new.target` is
          // ignored.
          if (is(meta, NodeKind::identifier_name) &&
              textOf(tree, fields::identifier_name::name.get(at(meta))) == "import") {
            flags |= uses_import_meta;
          }
          break;
        }
        case NodeKind::import_expression: {
          // A non-static source such as `import(x)` adds no record.
          if (!staticSpecifier(fields::import_expression::source.get(node), &specifier)) break;
          uint32_t phase_bits =
              phaseBits(fields::import_expression::has_phase.get(node), fields::import_expression::phase.get(node));
          e = addImport(ImportKind::dynamic_import, no_symbol, {}, specifier, i, false, phase_bits);
          break;
        }
        default:
          break;
      }
      // The first failed push ends the scan with its error.
      if (e != ErrorCode::none) return e;
    }
    return ErrorCode::none;
  }
};

}  // namespace

// Interns "default" first, then adds the records of each top-level statement. The statements are
// paired with the variable bindings the walk recorded for them, in walk order. After that,
// scanNodes adds calls, dynamic imports and flags. Ambient modules are dropped unless the file
// turned out to be a module. Any error returns early, before the lists are stored into the result.
ErrorCode buildModuleRecords(AnalysisResult& result, Tree& tree, const AnalyzerState& state) {
  // Both lists start empty, with no flags and an empty group.
  Builder b{tree, result, state, {}, {}, 0, {}, 0, 0};
  StringResult name = internString(tree, "default");
  if (name.error != ErrorCode::none) return name.error;
  b.default_name = name.ref;

  // Declaration-file implicit exports follow the same rule that initAnalyzer used to set up the
  // per-scope list.
  bool implicit_exports = usesModuleSyntax(tree);
  bool module_statement = false;
  if (b.is(tree.root, NodeKind::program)) {
    ExtraRange statements = fields::program::statements.get(b.at(tree.root));
    const ArenaList<ExportedBinding>& bindings = state.exported_bindings;
    for (uint32_t k = 0; k < statements.count; ++k) {
      NodeIndex s = b.entries(statements)[k];
      // The walk went through the statements in this order, so each one's
      // names follow those of the statements before it.
      b.group_begin = b.group_end;
      while (b.group_end < bindings.length && bindings.data[b.group_end].statement == s) ++b.group_end;
      ErrorCode e = b.statement(s, implicit_exports, &module_statement);
      if (e != ErrorCode::none) return e;
    }
  }
  ErrorCode e = b.scanNodes();
  if (e != ErrorCode::none) return e;

  // A script's ambient modules declare global module names, not imports.
  if ((b.flags & uses_import_meta) == 0 && !module_statement) {
    // Compacts in place while keeping order; for example, [ambient module, require call] becomes
    // [require call].
    uint32_t kept = 0;
    for (const ModuleImport& r : b.imports) {
      if ((r.flags & record_kind_mask) != static_cast<uint32_t>(ImportKind::ambient_module)) b.imports.data[kept++] = r;
    }
    b.imports.length = kept;
  }
  // The result points into the builder's arena storage, which lives as long as the tree's arena.
  result.imports = {b.imports.data, b.imports.length};
  result.exports = {b.exports.data, b.exports.length};
  result.module_flags = b.flags;
  return ErrorCode::none;
}

}  // namespace zelk
