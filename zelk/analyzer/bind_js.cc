// The binding steps of the JavaScript kinds: functions, arrows, parameters
// and bodies, blocks, classes, decorators, variables, binding identifiers,
// catch clauses, switch cases and directives.
#include <string_view>

#include "zelk/analyzer/steps.h"

namespace zelk {
namespace {

constexpr uint32_t value_excludes = 0x8007F;       // every value meaning
constexpr uint32_t var_excludes_strict = 0x8007E;  // values but `var`
constexpr uint32_t var_excludes_sloppy = 0x8007A;  // values but `var` and functions
constexpr uint32_t class_excludes = 0x8033F;

/// Scopes where a function declaration is a `var`-like binding.
bool isFunctionLevel(ScopeKind kind) {
  return kind == ScopeKind::global_scope || kind == ScopeKind::function_scope ||
         kind == ScopeKind::static_block_scope || kind == ScopeKind::function_body_scope;
}

bool isExpressionKind(FunctionKind kind) {
  return kind == FunctionKind::expression || kind == FunctionKind::expression_without_body;
}

}  // namespace

// A function is strict when the code around it already is, or when its body's prologue holds a
// "use strict" directive. The scan stops at the first statement that is not a directive, so
// `function f() { x; "use strict"; }` returns false at `x;`. An arrow with an expression body has
// no function_body, so it only inherits strictness.
bool isFunctionStrict(const AnalyzerState& state, NodeIndex body) {
  if (currentStrict(state)) return true;
  if (body == node_none || state.nodes[body].kind != NodeKind::function_body) return false;
  ExtraRange statements = fields::function_body::statements.get(state.nodes[body]);
  for (uint32_t i = 0; i < statements.count; ++i) {
    NodeIndex statement = state.extra[statements.start + i];
    if (statement == node_none || state.nodes[statement].kind != NodeKind::directive) return false;
    if (textOf(*state.tree, fields::directive::text.get(state.nodes[statement])) == "use strict") return true;
  }
  return false;
}

// Returns the first node in the pattern that evaluates code while binding: a default (the whole
// assignment_pattern) or a computed key. Children are pushed in reverse so they pop left to right.
// For `[a, {[k]: v}, b = 1]`, a yields nothing, the object pattern pushes its property, and k is
// returned before `b = 1` is reached.
FoundNode firstParameterExpression(AnalyzerState& state, NodeIndex binding) {
  // Depth first, left to right, on an explicit stack: a pattern read back
  // from JavaScript may nest deeper than the machine stack allows. A
  // binding_property on the stack stands for its computed key or its value.
  ArenaList<uint32_t>& stack = state.pattern_stack;
  // The stack is a buffer shared through state, so it is emptied first and entries from an earlier
  // call are never popped.
  stack.length = 0;
  // Most bindings are plain names, which evaluate nothing.
  if (binding == node_none || state.nodes[binding].kind == NodeKind::binding_identifier) return {node_none, false};
  // A failed push comes back in the error field with found false, so callers must check the error
  // before found.
  if (stack.push(*state.arena, binding, 16) != ErrorCode::none) return {node_none, false, ErrorCode::out_of_memory};
  while (stack.length != 0) {
    NodeIndex n = stack.data[--stack.length];
    // Holes in an array pattern, an absent rest and an absent value all arrive as node_none and
    // are skipped.
    if (n == node_none) continue;
    const Node& node = state.nodes[n];
    ErrorCode e = ErrorCode::none;
    switch (node.kind) {
      case NodeKind::assignment_pattern:
        return {n, true};
      case NodeKind::binding_property:
        // A computed key is evaluated even when the value is a plain name, so it is returned
        // before the value is examined. A plain key only defers to its value.
        if (fields::binding_property::computed.get(node)) return {fields::binding_property::key.get(node), true};
        e = stack.push(*state.arena, fields::binding_property::value.get(node), 16);
        break;
      case NodeKind::rest_element:
        e = stack.push(*state.arena, fields::rest_element::argument.get(node), 16);
        break;
      case NodeKind::array_pattern: {
        // The rest is pushed before the elements so it pops after all of them, keeping source
        // order.
        e = stack.push(*state.arena, fields::array_pattern::rest.get(node), 16);
        ExtraRange elements = fields::array_pattern::elements.get(node);
        for (uint32_t i = elements.count; i > 0 && e == ErrorCode::none; --i) {
          e = stack.push(*state.arena, state.extra[elements.start + i - 1], 16);
        }
        break;
      }
      case NodeKind::object_pattern: {
        // The rest element binds what is left: it evaluates nothing.
        ExtraRange properties = fields::object_pattern::properties.get(node);
        // Each loop also stops once a push fails, so a single error check after the switch covers
        // every push.
        for (uint32_t i = properties.count; i > 0 && e == ErrorCode::none; --i) {
          e = stack.push(*state.arena, state.extra[properties.start + i - 1], 16);
        }
        break;
      }
      // Binding identifiers and any other kind are leaves: nothing beneath them is searched.
      default:
        break;
    }
    if (e != ErrorCode::none) return {node_none, false, e};
  }
  return {node_none, false};
}

// Checks each formal parameter in order, unwrapping formal_parameter and ts_parameter_property to
// reach the binding, and checks the rest parameter last. It stops at the first expression or
// error. For `(a, b = a)`, a is skipped as a plain name and b's assignment_pattern is returned. A
// node that is not formal_parameters counts as having none.
FoundNode hasParameterExpressions(AnalyzerState& state, NodeIndex parameters) {
  if (parameters == node_none || kindOf(state, parameters) != NodeKind::formal_parameters) return {node_none, false};
  const Node& node = state.nodes[parameters];
  ExtraRange params = fields::formal_parameters::params.get(node);
  for (uint32_t i = 0; i < params.count; ++i) {
    NodeIndex binding = state.extra[params.start + i];
    if (binding == node_none) continue;
    if (kindOf(state, binding) == NodeKind::formal_parameter) {
      binding = fields::formal_parameter::binding.get(state.nodes[binding]);
    } else if (kindOf(state, binding) == NodeKind::ts_parameter_property) {
      binding = fields::ts_parameter_property::parameter.get(state.nodes[binding]);
    }
    if (binding == node_none || kindOf(state, binding) == NodeKind::binding_identifier) continue;
    FoundNode found = firstParameterExpression(state, binding);
    if (found.found || found.error != ErrorCode::none) return found;
  }
  NodeIndex rest = fields::formal_parameters::rest.get(node);
  if (rest == node_none) return {node_none, false};
  return firstParameterExpression(state, rest);
}

// ---------------------------------------------------------------------------
// Functions.

ErrorCode openFunction(AnalyzerState& state, NodeIndex index, const Node& node) {
  // Strictness is computed before any scope is pushed, so currentStrict inside isFunctionStrict
  // still reads the enclosing scope.
  bool strict = isFunctionStrict(state, fields::function::body.get(node));
  FunctionKind kind = fields::function::kind.get(node);
  if (isExpressionKind(kind)) {
    // Only a named expression gets a name scope, and enterFunction binds the name there.
    // `(function () {})` gets just the function scope.
    if (fields::function::id.get(node) != node_none) {
      ErrorCode e = pushScope(state, ScopeKind::name_scope, index, strict);
      if (e != ErrorCode::none) return e;
    }
  } else if (isJavaScript(state) && parentIs(state, NodeKind::if_statement)) {
    // `if (x) function f() {}` behaves as if the function stood in a block.
    ErrorCode e = pushScope(state, ScopeKind::block_scope, index, currentStrict(state));
    if (e != ErrorCode::none) return e;
  }
  // The function scope is pushed last because enterFunction takes currentScope(state).parent as
  // the target: the name scope, the `if` block, or the enclosing scope.
  return pushScope(state, ScopeKind::function_scope, index, strict);
}

ErrorCode enterFunction(AnalyzerState& state, NodeIndex, const Node& node) {
  FunctionKind kind = fields::function::kind.get(node);
  bool expression = isExpressionKind(kind);
  bool ambient = kind == FunctionKind::declaration_without_body || kind == FunctionKind::expression_without_body ||
                 fields::function::declare.get(node) || state.context.ambient;
  // A declaration binds in the scope around its function scope (through a
  // body to the function's var scope); an expression in its name scope.
  uint32_t target = currentScope(state).parent;
  if (!expression && state.scopes.data[target].kind == ScopeKind::function_body_scope) {
    target = state.scopes.data[target].var_scope;
  }
  const Scope& target_scope = state.scopes.data[target];
  bool javascript = isJavaScript(state);
  // In JavaScript, a function at function level excludes like a sloppy var, so `function h() {}
  // var h;` gives one symbol declared twice. In a block it excludes every value meaning.
  uint32_t excludes = !javascript                          ? 0x8003Bu
                      : isFunctionLevel(target_scope.kind) ? var_excludes_sloppy
                                                           : value_excludes;
  ErrorCode e =
      pushDeclarationContext(state, function_symbol | ambientIf(ambient), state.import_mask | excludes, target);
  if (e != ErrorCode::none) return e;
  if (fields::function::declare.get(node)) state.context.declared = 1;
  // This marks a plain, sloppy JavaScript declaration whose parent is a block, an `if` or a switch
  // case and whose target is not function-level. enterBindingIdentifier then adds it to
  // block_functions. Async functions and generators are excluded, so `{ async function a() {} }`
  // stays in its block.
  state.context.also_var_declared = kind == FunctionKind::declaration && !fields::function::async.get(node) &&
                                    !fields::function::generator.get(node) && !isFunctionLevel(target_scope.kind) &&
                                    javascript && (target_scope.strict & 1) == 0 &&
                                    (parentIs(state, NodeKind::block_statement) ||
                                     parentIs(state, NodeKind::if_statement) || parentIs(state, NodeKind::switch_case));
  // An expression's name is local to its name scope, so an export marker inherited from an
  // enclosing exported declaration must not reach it.
  if (expression) state.context.export_marker = ExportMarker::not_exported;
  return ErrorCode::none;
}

ErrorCode openArrow(AnalyzerState& state, NodeIndex index, const Node& node) {
  return pushScope(state, ScopeKind::function_scope, index,
                   isFunctionStrict(state, fields::arrow_function::body.get(node)));
}

// Only bodies whose parent is a function or an arrow get a body scope. Any other parent returns
// without pushing.
ErrorCode openFunctionBody(AnalyzerState& state, NodeIndex index, const Node&) {
  NodeIndex parent = parentNode(state);
  if (parent == node_none) return ErrorCode::none;
  NodeIndex parameters;
  if (kindOf(state, parent) == NodeKind::function) {
    parameters = fields::function::params.get(state.nodes[parent]);
  } else if (kindOf(state, parent) == NodeKind::arrow_function) {
    parameters = fields::arrow_function::params.get(state.nodes[parent]);
  } else {
    return ErrorCode::none;
  }
  // This is read before the push, because afterwards the current scope is the body.
  uint32_t function_scope = state.current_scope;
  ErrorCode e = pushScope(state, ScopeKind::function_body_scope, index, currentStrict(state));
  if (e != ErrorCode::none) return e;
  // Without parameter expressions the body's `var`s live beside the
  // parameters.
  FoundNode expression = hasParameterExpressions(state, parameters);
  if (expression.error != ErrorCode::none) return expression.error;
  // Sharing the function scope's var scope makes `function f(a) { var a; }` one symbol declared
  // twice. `function f(a = 1) { var a; }` keeps a second a in the body.
  if (!expression.found) {
    currentScope(state).var_scope = state.scopes.data[function_scope].var_scope;
  }
  return ErrorCode::none;
}

ErrorCode enterFormalParameters(AnalyzerState& state, NodeIndex, const Node&) {
  // Parameters keep only the ambient bit of the function's context and bind as vars in the current
  // scope, which is the function scope.
  uint32_t flags = (state.context.symbol_flags & ambient_symbol) | parameter_symbol | var_symbol;
  ErrorCode e = pushDeclarationContext(state, flags, var_excludes_strict, state.current_scope);
  // Cleared until the enclosing function's frame restores it: an exported
  // function exports its name only.
  state.context.export_marker = ExportMarker::not_exported;
  return e;
}

// ---------------------------------------------------------------------------
// Blocks, classes, decorators.

ErrorCode openBlock(AnalyzerState& state, NodeIndex index, const Node&) {
  const Scope& current = currentScope(state);
  if (current.node != node_none && current.node < state.node_count &&
      kindOf(state, current.node) == NodeKind::catch_clause) {
    const Node& clause = state.nodes[current.node];
    // The body of a catch clause shares its scope, unless the parameter
    // evaluates expressions.
    if (fields::catch_clause::body.get(clause) == index) {
      FoundNode expression = firstParameterExpression(state, fields::catch_clause::parameter.get(clause));
      if (expression.error != ErrorCode::none) return expression.error;
      if (!expression.found) return ErrorCode::none;
    }
  }
  return pushScope(state, ScopeKind::block_scope, index, currentStrict(state));
}

ErrorCode openClass(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (fields::class_definition::expression.get(node) && fields::class_definition::id.get(node) != node_none) {
    // A class scope and a class expression's name scope are always strict, whatever surrounds
    // them.
    ErrorCode e = pushScope(state, ScopeKind::name_scope, index, true);
    if (e != ErrorCode::none) return e;
  }
  return pushScope(state, ScopeKind::class_scope, index, true);
}

ErrorCode enterClass(AnalyzerState& state, NodeIndex, const Node& node) {
  bool ambient = fields::class_definition::declare.get(node) || state.context.ambient;
  // The name binds outside the class scope: in the name scope of a named expression, otherwise in
  // the enclosing scope. This relies on openClass having already pushed the class scope.
  ErrorCode e = pushDeclarationContext(state, class_symbol | ambientIf(ambient), state.import_mask | class_excludes,
                                       currentScope(state).parent);
  if (fields::class_definition::declare.get(node)) state.context.declared = 1;
  if (fields::class_definition::expression.get(node)) state.context.export_marker = ExportMarker::not_exported;
  return e;
}

ErrorCode openStaticBlock(AnalyzerState& state, NodeIndex index, const Node&) {
  return pushScope(state, ScopeKind::static_block_scope, index, currentStrict(state));
}

ErrorCode openDecorator(AnalyzerState& state, NodeIndex, const Node&) {
  // The scope is saved on every path, including those that leave it unchanged, so each decorator
  // adds exactly one entry.
  if (state.saved_scopes.push(*state.arena, state.current_scope, 8) != ErrorCode::none) {
    return ErrorCode::out_of_memory;
  }
  // Member and parameter decorators see the class scope; a class's own
  // decorators the scope around the class.
  uint32_t s = state.current_scope;
  while (s != no_scope && state.scopes.data[s].kind != ScopeKind::class_scope) s = state.scopes.data[s].parent;
  if (s == no_scope) return ErrorCode::none;
  // For `@dec class C {}`, the search finds C's class scope, steps to its parent and skips a name
  // scope, so dec resolves in the scope around the class.
  if (parentIs(state, NodeKind::class_definition)) {
    s = state.scopes.data[s].parent;
    if (s != no_scope && state.scopes.data[s].kind == ScopeKind::name_scope) s = state.scopes.data[s].parent;
    if (s == no_scope) return ErrorCode::none;
  }
  // Only current_scope moves; no scope is pushed here.
  state.current_scope = s;
  return ErrorCode::none;
}

// ---------------------------------------------------------------------------
// Declarations.

ErrorCode enterVariableDeclaration(AnalyzerState& state, NodeIndex, const Node& node) {
  VariableKind kind = fields::variable_declaration::kind.get(node);
  const bool declare = fields::variable_declaration::declare.get(node);
  uint32_t ambient = ambientIf(declare || state.context.ambient);
  ErrorCode e = ErrorCode::none;
  if (kind == VariableKind::var) {
    uint32_t target = currentScope(state).var_scope;
    // Module code and non-JavaScript use the strict set, which also excludes functions. Sloppy
    // JavaScript lets a var and a function of the same name merge.
    bool strict_excludes = !isJavaScript(state) || state.scopes.data[target].kind == ScopeKind::module_scope;
    e = pushDeclarationContext(state, var_symbol | ambient,
                               state.import_mask | (strict_excludes ? var_excludes_strict : var_excludes_sloppy),
                               target);
  } else {
    uint32_t flags = kind == VariableKind::let ? lexical_symbol : lexical_symbol | const_symbol;
    // let and const bind in the current scope and exclude every value meaning; const adds
    // const_symbol.
    e = pushDeclarationContext(state, flags | ambient, state.import_mask | value_excludes, state.current_scope);
  }
  if (declare) state.context.declared = 1;
  return e;
}

ErrorCode enterBindingIdentifier(AnalyzerState& state, NodeIndex index, const Node& node) {
  DeclarationContext& context = state.context;
  // Inside a type only parameters and type parameters are declared; the
  // parameters only for the analysis, as no rule looks at them (their
  // scopes are their signatures', where nothing checked is declared after
  // them).
  uint32_t declared_in_types = state.recording ? parameter_symbol | type_parameter_symbol : type_parameter_symbol;
  // Outside types every binding identifier is declared. Inside one, only contexts whose flags
  // include one of these bits declare anything.
  if (state.type_depth > 0 && (context.symbol_flags & declared_in_types) == 0) return ErrorCode::none;
  StringRef name = fields::binding_identifier::name.get(node);
  DeclareResult declared = declareSymbol(state, name, index);
  if (declared.error != ErrorCode::none) return declared.error;
  uint32_t flags = context.symbol_flags;
  if ((flags & (enum_symbol | const_enum_symbol | namespace_symbol)) != 0) {
    state.pending_merge_symbol = declared.symbol;
  }
  // Export records are kept only while recording, for bindings in the top scope, and only with at
  // least two ancestors so that ancestors[1] exists. The implicit_exports lookup is bounds-checked
  // against the scope index.
  if (state.recording && context.target_scope == topScope(state) && state.ancestor_count >= 2) {
    uint32_t scope = context.target_scope;
    bool implicit = scope < state.implicit_exports.length && state.implicit_exports.data[scope] == 1;
    if (context.export_marker != ExportMarker::not_exported || implicit) {
      // ancestors[1] is the top-level statement being walked.
      ExportedBinding binding{state.ancestors[1], index, declared.symbol};
      if (state.exported_bindings.push(*state.arena, binding, 8) != ErrorCode::none) return ErrorCode::out_of_memory;
    }
  }
  if (context.also_var_declared) {
    // A declaration that targets the global augmentation scope is recorded against scope 0.
    uint32_t scope = context.target_scope == state.global_augmentation_scope ? 0 : context.target_scope;
    if (state.block_functions.push(*state.arena, BlockFunction{declared.symbol, scope}, 8) != ErrorCode::none) {
      return ErrorCode::out_of_memory;
    }
  }
  // This applies only to a plain var, not a parameter or catch parameter, declared below its var
  // scope. insertHoistedName records the scope it came from, and `function f() { { { var x; } let
  // x; } }` ends with one x in the function scope declared twice.
  if ((flags & (var_symbol | parameter_symbol | catch_parameter_symbol)) == var_symbol &&
      state.current_scope != context.target_scope) {
    // A `var` passes through every scope between here and its var scope;
    // one entry at the var scope says so for all of them.
    std::string_view text = textOf(*state.tree, name);
    uint64_t hash = cachedNameHash(state, text);
    ErrorCode e = insertHoistedName(state, context.target_scope, text, hash, declared.symbol, state.current_scope);
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

ErrorCode enterCatch(AnalyzerState& state, NodeIndex, const Node&) {
  // The catch parameter binds in the catch scope as a var with catch_parameter_symbol and excludes
  // every value meaning.
  uint32_t flags = catch_parameter_symbol | var_symbol | ambientIf(state.context.ambient);
  return pushDeclarationContext(state, flags, value_excludes, state.current_scope);
}

ErrorCode openSwitchCase(AnalyzerState& state, NodeIndex, const Node&) {
  // The first case opens the switch's block scope, after the discriminant.
  NodeIndex parent = parentNode(state);
  // Each case calls this, but once the current scope belongs to the switch node nothing more is
  // pushed. `switch (x) {}` has no case, so it gets no block.
  if (parent == node_none || currentScope(state).node == parent) return ErrorCode::none;
  return pushScope(state, ScopeKind::block_scope, parent, currentStrict(state));
}

ErrorCode enterDirective(AnalyzerState& state, NodeIndex, const Node& node) {
  // The text as written: an escaped spelling does not count.
  if (textOf(*state.tree, fields::directive::text.get(node)) == "use strict") currentScope(state).strict |= 1;
  return ErrorCode::none;
}

}  // namespace zelk
