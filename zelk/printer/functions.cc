// Functions, arrow functions, function bodies and parameter lists, with the
// TypeScript `this` parameter and parameter properties. The function tail
// (type parameters, parameters, return type, body) is shared with methods.
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {

void emitAccessibility(PrintContext& ctx, Accessibility access) {
  auto value = static_cast<Accessibility>(static_cast<uint8_t>(access) & 3);
  if (value == Accessibility::none) return;
  ctx.w.writeToken(spelling(value));
  ctx.w.requiredSpace();
}

void emitFunctionTail(PrintContext& ctx, NodeIndex owner, NodeIndex type_parameters, NodeIndex parameters,
                      NodeIndex return_type, NodeIndex body, PrintFlags no_in_flag) {
  printNode(ctx, type_parameters, 0);
  emitParameters(ctx, owner, parameters, no_in_flag);
  printNode(ctx, return_type, 0);
  if (body != node_none) {
    ctx.w.prettySpace();
    printNode(ctx, body, 0);
  } else {
    // An overload or a declared function: "function f(): void;".
    endStatement(ctx);
  }
}

void print_function(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  FunctionKind kind = fields::function::kind.get(n);
  bool expression = kind == FunctionKind::expression || kind == FunctionKind::expression_without_body;
  // (function() {})(); and export default (function() {}); would otherwise
  // read back as declarations.
  uint8_t start = ctx.w.statement_start;
  EnterNode entry(ctx, node, flags, expression && (start == 1 || start == 3));
  if (!entry) return;
  OutputWriter& w = ctx.w;
  if (fields::function::declare.get(n)) w.writeToken("declare ");
  if (fields::function::async.get(n)) w.writeToken("async ");
  w.writeToken("function");
  if (fields::function::generator.get(n)) w.writeByte('*');
  NodeIndex id = fields::function::id.get(n);
  if (id != node_none) {
    w.requiredSpace();
    printNode(ctx, id, 0);
  }
  emitFunctionTail(ctx, node, fields::function::tparams.get(n), fields::function::params.get(n),
                   fields::function::ret.get(n), fields::function::body.get(n), ctx.typeScriptNoIn(flags));
}

void print_arrow_function(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // Under a type guard, a generic arrow stands in two pairs of parentheses:
  // "(<T" would still read as the start of type arguments.
  if (ctx.type_guard != 0 && (flags & comments_done) == 0 &&
      fields::arrow_function::tparams.get(ctx.node(node)) != node_none) [[unlikely]] {
    printDoublyWrapped(ctx, node);
    return;
  }
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_assignment || (flags & member_operand) != 0);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  bool async = fields::arrow_function::async.get(n);
  if (async) w.writeToken("async ");
  // <T,>(x: T) => x: a lone type parameter must not read as a JSX tag. No
  // line may end after "async".
  if (async) {
    printOnTheLine(ctx, fields::arrow_function::tparams.get(n), arrow_type_parameters);
  } else {
    printNode(ctx, fields::arrow_function::tparams.get(n), arrow_type_parameters);
  }
  // The parameters always stand in parentheses: (x) => x.
  emitParameters(ctx, node, fields::arrow_function::params.get(n), ctx.typeScriptNoIn(flags));
  // The return type's trailing comments wait past "=>", before which no line
  // may end.
  printNode(ctx, fields::arrow_function::ret.get(n), list_element);
  w.prettySpace();
  w.writeToken("=>");
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  if (!w.endsWithNewline()) w.prettySpace();
  NodeIndex body = fields::arrow_function::body.get(n);
  if (fields::arrow_function::expression_body.get(n)) {
    // () => ({}) and () => (a, b).
    w.statement_start = 2;
    printNode(ctx, body, level_assignment | (flags & no_in));
  } else {
    printNode(ctx, body, 0);
  }
}

void print_function_body(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitBlock(ctx, node, fields::function_body::statements.get(ctx.node(node)), true);
}

void print_ts_this_parameter(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("this");
  printNode(ctx, fields::ts_this_parameter::ann.get(ctx.node(node)), 0);
}

void print_ts_parameter_property(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  emitInlineDecorators(ctx, fields::ts_parameter_property::decos.get(n));
  emitAccessibility(ctx, fields::ts_parameter_property::access.get(n));
  if (fields::ts_parameter_property::override.get(n)) w.writeToken("override ");
  if (fields::ts_parameter_property::readonly.get(n)) w.writeToken("readonly ");
  // No line may end after a modifier.
  NodeIndex parameter = fields::ts_parameter_property::parameter.get(n);
  ctx.inline_leading = parameter;
  printNode(ctx, parameter, flags & no_in);
  ctx.inline_leading = node_none;
}

}  // namespace zelk
