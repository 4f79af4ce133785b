// The rule of every binding identifier, run before the name is declared:
// the word rules (reserved words, eval and arguments in strict code, `let`
// as a lexical name), then whether the declaration clashes with one already
// in scope (the declaring construct's excludes against the flags of the
// symbol found), and the export bookkeeping of the module checks.
#include <string_view>

#include "zelk/analyzer/checks.h"

namespace zelk {
namespace {

using enum NodeKind;

/// The word that names what an existing symbol was declared as.
std::string_view kindWord(uint32_t flags) {
  struct Word {
    uint32_t bits;
    std::string_view word;
  };
  constexpr Word words[] = {{function_symbol, "function"},
                            {class_symbol, "class"},
                            {enum_symbol | const_enum_symbol, "enum"},
                            {value_namespace_symbol | namespace_symbol, "namespace"},
                            {interface_symbol, "interface"},
                            {type_alias_symbol, "type alias"},
                            {type_import_symbol, "type import"},
                            {import_symbol, "import"},
                            {parameter_symbol, "parameter"},
                            {catch_parameter_symbol, "catch parameter"},
                            {type_parameter_symbol, "type parameter"},
                            {enum_member_symbol, "enum member"}};
  for (const Word& w : words) {
    if ((flags & w.bits) != 0) return w.word;
  }
  return "variable";
}

ErrorCode reportRedeclaration(AnalyzerState& state, std::string_view name, NodeIndex binding, uint32_t existing) {
  uint32_t flags = state.symbols.data[existing].flags;
  std::string_view word = kindWord(flags);
  bool vowel = word[0] == 'a' || word[0] == 'e' || word[0] == 'i' || word[0] == 'o' || word[0] == 'u';
  TextResult first =
      joinText(*state.arena, {"'", name, "' was first declared as ", vowel ? "an " : "a ", word, " here"});
  if (first.error != ErrorCode::none) return first.error;
  TextResult hint = joinText(*state.arena, {"Rename or remove this declaration of '", name, "'"});
  if (hint.error != ErrorCode::none) return hint.error;
  Span span = spanOf(state, binding);
  return reportNamed(
      state, span,
      (flags & lexical_symbol) != 0 ? "Cannot redeclare block-scoped variable '" : "Duplicate identifier '", name, "'",
      hint.text,
      {{first.text, spanOf(state, state.first_declarations.data[existing])}, {"cannot be redeclared here", span}});
}

/// The excludes of the declaration in hand against an existing symbol's
/// flags: an ambient class merges with a function, and a function with an
/// ambient class.
uint32_t adjustedExcludes(uint32_t excludes, uint32_t flags, uint32_t existing) {
  if ((flags & (ambient_symbol | class_symbol)) == (ambient_symbol | class_symbol)) excludes &= ~function_symbol;
  if ((flags & function_symbol) != 0 &&
      (existing & (ambient_symbol | class_symbol)) == (ambient_symbol | class_symbol)) {
    excludes &= ~class_symbol;
  }
  return excludes;
}

/// The symbol of `text` in a scope's main table, or no_symbol.
uint32_t mainTableSymbol(const AnalyzerState& state, uint32_t scope, std::string_view text, uint64_t hash) {
  if (scope >= state.main_tables.length || ((state.scope_filters.data[scope] >> filterBit(hash)) & 1) == 0) {
    return no_symbol;
  }
  const NameBucket* b =
      probeNameTable(state.main_tables.data[scope], state.symbols.data, text, static_cast<uint32_t>(hash));
  return b == nullptr ? no_symbol : b->symbol;
}

/// A repeated parameter name is an error unless the list belongs to a
/// non-strict function with simple parameters.
struct RepeatedParameter {
  bool error;
  ErrorCode code;
};
RepeatedParameter repeatedParameterIsError(AnalyzerState& state) {
  for (uint32_t i = state.ancestor_count; i-- > 0;) {
    NodeIndex list = state.ancestors[i];
    const Node& n = state.nodes[list];
    if (n.kind == arrow_function || n.kind == function || n.kind == program) return {false, ErrorCode::none};
    if (n.kind != formal_parameters) continue;
    FormalParametersKind kind = fields::formal_parameters::kind.get(n);
    if (currentStrict(state) || kind == FormalParametersKind::method_params ||
        kind == FormalParametersKind::arrow_params) {
      return {true, ErrorCode::none};
    }
    ErrorCode e = ErrorCode::none;
    uint32_t* simple = findOrAddU32(state.checks->simple_parameter_lists, *state.arena, list, 2, e);
    if (simple == nullptr) return {false, e};
    if (*simple == 2) *simple = firstNonSimpleParameter(state, list) == node_none ? 1 : 0;
    return {*simple == 0, ErrorCode::none};
  }
  return {false, ErrorCode::none};
}

/// A `var` or function declaration passes through the scopes between the
/// current one and its target: a lexical name in one of them clashes. The
/// checks run on parsed sources only, whose nesting the parser bounds, so
/// this is at most a few hundred filter tests.
uint32_t hoistingClash(const AnalyzerState& state, uint32_t target, std::string_view text, uint64_t hash) {
  for (uint32_t s = state.current_scope; s != target && s != no_scope; s = state.scopes.data[s].parent) {
    uint32_t symbol = mainTableSymbol(state, s, text, hash);
    if (symbol == no_symbol) continue;
    uint32_t flags = state.symbols.data[symbol].flags;
    if ((flags & (lexical_symbol | function_symbol | class_symbol)) != 0) return symbol;
    if ((flags & catch_parameter_symbol) == 0) continue;
    // `catch (e) { var e; }` is allowed; `catch ({ e }) { var e; }` is not.
    NodeIndex owner = state.scopes.data[s].node;
    bool plain = false;
    if (owner != node_none && kindOf(state, owner) == catch_clause) {
      NodeIndex parameter = fields::catch_clause::parameter.get(state.nodes[owner]);
      plain = parameter != node_none && kindOf(state, parameter) == binding_identifier;
    }
    if (!plain) return symbol;
  }
  return no_symbol;
}

/// A lexical declaration at the top of a function body or a catch body
/// against the parameters around it.
uint32_t parameterClash(const AnalyzerState& state, uint32_t target, std::string_view text, uint64_t hash) {
  const Scope& t = state.scopes.data[target];
  if (t.parent == no_scope) return no_symbol;
  const Scope& p = state.scopes.data[t.parent];
  bool applies = t.kind == ScopeKind::function_body_scope;
  if (!applies && t.kind == ScopeKind::block_scope && p.node != node_none && kindOf(state, p.node) == catch_clause) {
    applies = fields::catch_clause::body.get(state.nodes[p.node]) == t.node;
  }
  if (!applies) return no_symbol;
  uint32_t symbol = mainTableSymbol(state, t.parent, text, hash);
  if (symbol == no_symbol) return no_symbol;
  const DeclarationContext& context = state.context;
  uint32_t existing = state.symbols.data[symbol].flags;
  uint32_t excludes = adjustedExcludes(context.excludes, context.symbol_flags, existing);
  return (existing & excludes) != 0 ? symbol : no_symbol;
}

ErrorCode recordExportedBinding(AnalyzerState& state, std::string_view name, NodeIndex binding) {
  uint32_t flags = state.context.symbol_flags;
  ExportInfo info{ExportInfo::Variant::specifier_export, {}};
  if ((flags & import_symbols) == 0) {
    NodeIndex parent = parentNode(state);
    bool bodiless = parent != node_none && kindOf(state, parent) == function &&
                    fields::function::body.get(state.nodes[parent]) == node_none;
    uint32_t counts = (flags & interface_symbol) != 0 || bodiless ? 0 : 1;
    info = ExportInfo{ExportInfo::Variant::declaration_export, {}, flags, counts};
  }
  return recordExport(state, name, binding, info);
}

/// What only types use: a type alias, an interface, a type parameter (a
/// mapped type's key and an `infer` name too).
constexpr uint32_t type_only_symbols = type_alias_symbol | interface_symbol | type_parameter_symbol;
/// What only TypeScript declares, named as TypeScript reads names.
constexpr uint32_t typescript_names =
    type_only_symbols | enum_symbol | const_enum_symbol | value_namespace_symbol | namespace_symbol;

/// Whether strict code keeps this binding from being named eval or
/// arguments: a variable's or a catch clause's always, a parameter, function
/// or class outside ambient code; never a name that only types use, nor an
/// enum's, a namespace's or `import A =`'s, which JavaScript never binds
/// by that name.
bool bindsEvalRule(const AnalyzerState& state, uint32_t flags, bool ambient) {
  constexpr uint32_t exempt =
      type_only_symbols | enum_symbol | const_enum_symbol | value_namespace_symbol | namespace_symbol;
  if ((flags & exempt) != 0) return false;
  const NodeIndex parent = parentNode(state);
  if (parent != node_none && kindOf(state, parent) == NodeKind::ts_import_equals_declaration) return false;
  if ((flags & (parameter_symbol | function_symbol | class_symbol)) != 0) return !ambient;
  return true;
}

ErrorCode addLocalDeclarationFlags(AnalyzerState& state, std::string_view name, uint32_t flags) {
  return state.checks->local_declarations.push(*state.arena, LocalDeclaration{name, flags}, 16);
}

}  // namespace

ErrorCode checkBinding(AnalyzerState& state, NodeIndex index, const Node& node) {
  const DeclarationContext& context = state.context;
  uint32_t flags = context.symbol_flags;
  std::string_view name = nameText(state, fields::binding_identifier::name.get(node));
  // The span only for a report: its table is not otherwise in the walk's way.
  ErrorCode e = ErrorCode::none;
  // Strict code reserves its words in every name it binds, a function
  // type's or an overload's parameters too; ambient code declares what other
  // code defines, by its names. Names inside types and those only types use
  // follow TypeScript's rules for `await` as well.
  const bool ambient = inAmbientCode(state);
  const bool type_name = state.type_depth != 0 || (flags & typescript_names) != 0;
  if (type_name) {
    e = checkTypeWord(state, spanOf(state, index), name, true);
  } else if (currentStrict(state) && !ambient && isStrictReservedWord(name)) {
    e = reportNamed(state, spanOf(state, index), "'", name,
                    "' is a reserved word in strict mode and cannot be used as a binding identifier");
  }
  if (e == ErrorCode::none && (name == "eval" || name == "arguments") && currentStrict(state) &&
      bindsEvalRule(state, flags, ambient)) {
    e = reportNamed(state, spanOf(state, index), "'", name, "' cannot be used as a binding identifier in strict mode");
  }
  if (e != ErrorCode::none) return e;
  // Parameters of function types and signatures are not declared.
  if (state.type_depth != 0 && (flags & type_parameter_symbol) == 0) return ErrorCode::none;
  if (!ambient && !currentStrict(state) && (flags & lexical_symbol) != 0 && name == "let") {
    e = reportCheck(state, spanOf(state, index),
                    "'let' is not allowed to be used as a name in 'let' or 'const' declarations");
  }
  if (e != ErrorCode::none) return e;

  e = ensureScopeTables(state);
  if (e != ErrorCode::none) return e;
  uint32_t target = context.target_scope;
  uint32_t scope = target == state.global_augmentation_scope ? 0 : target;
  uint64_t hash = cachedNameHash(state, name);
  SymbolLookup existing = findInScope(state, scope, name, hash);
  bool in_ring = false;
  if (!existing.found && state.rings_exist) {
    bool implicit = scope < state.implicit_exports.length && state.implicit_exports.data[scope] == 1;
    if (context.export_marker != ExportMarker::not_exported || (implicit && (flags & import_symbols) == 0)) {
      existing = findInMergedScopes(state, scope, name, hash, ReferenceMeaning::any_meaning);
      in_ring = existing.found;
    }
  }
  state.looked_up_node = index;
  state.looked_up_symbol = existing.found ? existing.symbol : no_symbol;
  state.looked_up_in_ring = in_ring ? 1 : 0;
  if (existing.found) {
    uint32_t found_flags = state.symbols.data[existing.symbol].flags;
    if ((found_flags & adjustedExcludes(context.excludes, flags, found_flags)) != 0) {
      // Two sloppy plain function declarations may repeat a name.
      const CheckContext& checks = *state.checks;
      if (!isSloppyFunctionBinding(checks, index) ||
          !isSloppyFunctionBinding(checks, state.first_declarations.data[existing.symbol])) {
        e = reportRedeclaration(state, name, index, existing.symbol);
      }
    } else if ((flags & found_flags & parameter_symbol) != 0) {
      RepeatedParameter repeated = repeatedParameterIsError(state);
      e = repeated.code;
      if (e == ErrorCode::none && repeated.error) e = reportRedeclaration(state, name, index, existing.symbol);
    }
    if (e != ErrorCode::none) return e;
  }

  uint32_t clash = no_symbol;
  if ((flags & function_symbol) != 0 ||
      (flags & (var_symbol | parameter_symbol | catch_parameter_symbol)) == var_symbol) {
    clash = hoistingClash(state, target, name, hash);
  } else if ((flags & var_symbol) == 0) {
    clash = parameterClash(state, target, name, hash);
  }
  if (clash != no_symbol) {
    e = reportRedeclaration(state, name, index, clash);
    if (e != ErrorCode::none) return e;
  }

  switch (context.export_marker) {
    case ExportMarker::not_exported:
      if (isTypeScript(state.tree->language) && state.scopes.data[target].kind == ScopeKind::module_scope &&
          (flags & import_symbols) == 0) {
        return addLocalDeclarationFlags(state, name, flags);
      }
      return ErrorCode::none;
    case ExportMarker::exported:
      return recordExportedBinding(state, name, index);
    default:
      return ErrorCode::none;
  }
}

}  // namespace zelk
