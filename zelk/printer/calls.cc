// Calls, member accesses, optional chains, `new`, tagged templates, and the
// other expressions of the left-hand side: `await`, `yield`, `new.target`,
// decorators and spread elements. Member accesses, calls, optional chains
// and tagged templates are chain kinds (chains.h): only their steps are
// here.
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

// ---------------------------------------------------------------------------
// Member access.

/// "(let[0]) = 1": a statement may not begin with the tokens of a `let`
/// declaration; "let.s" and "let?.[0]" may, and parentheses around the
/// latter would cut its chain. Out of line: it is rarely asked.
[[gnu::noinline]] bool readsAsLetDeclaration(const PrintContext& ctx, const Node& n) {
  return !fields::member_expression::optional.get(n) &&
         identifierName(ctx, fields::member_expression::object.get(n)) == "let" &&
         bareComputedName(ctx, fields::member_expression::property.get(n)).empty();
}

bool memberParenthesize(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (levelOf(flags) > level_member) return true;
  uint8_t start = ctx.w.statement_start;
  if (start != 1 && start != 3) return false;
  const Node& n = ctx.node(node);
  return fields::member_expression::computed.get(n) && readsAsLetDeclaration(ctx, n);
}

// The first child of a chain keeps the node's no_in: TypeScript reads the
// left-hand side with no `in` where the whole has none, into an array or
// object literal too (for ([(a in b)].c;;)).
ChainOperand memberObject(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  return {fields::member_expression::object.get(ctx.node(node)),
          level_member | member_operand | (flags & (new_callee | no_in))};
}

void finishMember(PrintContext& ctx, NodeIndex node, PrintFlags) {
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  NodeIndex property = fields::member_expression::property.get(n);
  bool optional = fields::member_expression::optional.get(n);
  if (!fields::member_expression::computed.get(n)) {
    // "a.\nb as T" reads as "a." with its name missing to TypeScript: the
    // name's leading comments go before the dot.
    emitCommentsAhead(ctx, property);
    if (optional) {
      w.writeToken("?.");
    } else {
      w.writeByte('.');
    }
    printNode(ctx, property, 0);
    ctx.suppressed_leading = node_none;
    return;
  }
  // a["b"] is a.b; the literal keeps its comments (before the dot, as
  // above) and position.
  std::string_view name = bareComputedName(ctx, property);
  if (!name.empty()) {
    emitCommentsAhead(ctx, property);
    if (optional) {
      w.writeToken("?.");
    } else {
      w.writeByte('.');
    }
    emitNodeText(ctx, property, name);
    ctx.suppressed_leading = node_none;
    return;
  }
  if (optional) w.writeToken("?.");
  w.writeByte('[');
  printNode(ctx, property, 0);
  w.writeByte(']');
}

// ---------------------------------------------------------------------------
// Call.

bool callParenthesize(const PrintContext&, NodeIndex, PrintFlags flags) {
  // new (f())(): a call inside the callee of `new` would take its arguments.
  return levelOf(flags) > level_member || (flags & new_callee) != 0;
}

ChainOperand callCallee(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  NodeIndex callee = fields::call_expression::callee.get(n);
  bool has_targs = fields::call_expression::targs.get(n) != node_none;
  if (fields::call_expression::optional.get(n)) {
    // (f<T>)?.<U>(): type arguments of their own need the instantiation in
    // parentheses, as a plain call does.
    return {callee, level_member | (flags & no_in) | (has_targs ? PrintFlags{member_operand} : 0)};
  }
  // TypeScript reads async(...a) as the head of an async arrow function, in
  // JSX too.
  ExtraRange arguments = fields::call_expression::arguments.get(n);
  if (ctx.typeScriptReads() && !has_targs && arguments.count != 0 &&
      ctx.is(ctx.entries(arguments)[0], NodeKind::spread_element) && ctx.is(callee, NodeKind::identifier_reference) &&
      identifierName(ctx, callee) == "async") {
    return {callee, 0, kWrappedOperand};
  }
  return {callee, level_member | member_operand | (flags & no_in) | (has_targs ? 0 : list_element)};
}

void finishCall(PrintContext& ctx, NodeIndex node, PrintFlags) {
  const Node& n = ctx.node(node);
  if (fields::call_expression::optional.get(n)) ctx.w.writeToken("?.");
  // A line may end between ">" and "(".
  printNode(ctx, fields::call_expression::targs.get(n), 0);
  emitArgumentList(ctx, fields::call_expression::arguments.get(n));
}

// ---------------------------------------------------------------------------
// Optional chain: the outermost link of a?.b.c.

bool optionalChainParenthesize(const PrintContext&, NodeIndex, PrintFlags flags) {
  // (a?.b).c, new (a?.b)() and (a?.b)! end the short-circuit range.
  return levelOf(flags) > level_new_callee || (flags & (new_callee | non_null_operand)) != 0;
}

ChainOperand optionalChainLink(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  return {fields::chain_expression::chain.get(ctx.node(node)), flags};
}

void finishOptionalChain(PrintContext&, NodeIndex, PrintFlags) {}

// ---------------------------------------------------------------------------
// Tagged template.

bool taggedTemplateParenthesize(const PrintContext&, NodeIndex, PrintFlags flags) {
  return levelOf(flags) > level_member;
}

ChainOperand taggedTemplateTag(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  NodeIndex tag = fields::tagged_template_expression::tag.get(n);
  return {tag, level_member | member_operand | (flags & (new_callee | no_in))};
}

void finishTaggedTemplate(PrintContext& ctx, NodeIndex node, PrintFlags) {
  const Node& n = ctx.node(node);
  printOnTheLine(ctx, fields::tagged_template_expression::targs.get(n), 0);
  printNode(ctx, fields::tagged_template_expression::quasi.get(n), tagged_template);
}

/// Whether the node prints as a name (or `this`, with `this_base`) or a
/// dotted chain on one: a.b.c, and a["b"] that minify syntax writes as a.b.
bool printsAsDottedName(const PrintContext& ctx, NodeIndex node, bool this_base) {
  for (NodeIndex e = node; e != node_none;) {
    const Node& n = ctx.node(e);
    if (n.kind == NodeKind::identifier_reference || (this_base && n.kind == NodeKind::this_expression)) return true;
    if (n.kind != NodeKind::member_expression || fields::member_expression::optional.get(n)) return false;
    if (fields::member_expression::computed.get(n) &&
        bareComputedName(ctx, fields::member_expression::property.get(n)).empty()) {
      return false;
    }
    e = fields::member_expression::object.get(n);
  }
  return false;
}

/// Whether a decorator's expression stands bare after "@": a name, a dotted
/// name, or one call of either. Decided on the text printed.
bool bareDecorator(const PrintContext& ctx, NodeIndex expression) {
  NodeIndex e = expression;
  if (ctx.is(e, NodeKind::call_expression) && !fields::call_expression::optional.get(ctx.node(e))) {
    e = fields::call_expression::callee.get(ctx.node(e));
  }
  return printsAsDottedName(ctx, e, false);
}

}  // namespace

const ChainSteps member_chain_steps = {memberParenthesize, memberObject, finishMember};
const ChainSteps call_chain_steps = {callParenthesize, callCallee, finishCall};
const ChainSteps optional_chain_steps = {optionalChainParenthesize, optionalChainLink, finishOptionalChain};
const ChainSteps tagged_template_chain_steps = {taggedTemplateParenthesize, taggedTemplateTag, finishTaggedTemplate};

void flushAfterOpenParen(PrintContext& ctx, uint32_t argument_count) {
  flushDeferredComments(ctx);
  if (argument_count != 0 && ctx.w.output.length == ctx.w.comment_end) ctx.w.prettySpace();
}

void print_member_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, member_chain_steps);
}

void print_call_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (ctx.type_guard == type_guard_shift && shiftGuarded(ctx, node, flags)) [[unlikely]] {
    printDoublyWrapped(ctx, node);
    return;
  }
  printChainNode(ctx, node, flags, call_chain_steps);
}

void print_chain_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (ctx.type_guard == type_guard_shift && (flags & comments_done) == 0 && containsTypeSyntax(ctx, node))
      [[unlikely]] {
    printDoublyWrapped(ctx, node);
    return;
  }
  printChainNode(ctx, node, flags, optional_chain_steps);
}

void print_tagged_template_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (ctx.type_guard == type_guard_shift && shiftGuarded(ctx, node, flags)) [[unlikely]] {
    printDoublyWrapped(ctx, node);
    return;
  }
  printChainNode(ctx, node, flags, tagged_template_chain_steps);
}

void print_new_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_member);
  if (!entry) return;
  const Node& n = ctx.node(node);
  ctx.w.writeToken("new ");
  // new (f())() and new (f()).g(): a call anywhere on the callee's left
  // spine is parenthesized, and so is an optional chain.
  NodeIndex callee = fields::new_expression::callee.get(n);
  NodeIndex targs = fields::new_expression::targs.get(n);
  if (targs != node_none && ctx.type_guard != 0 &&
      !(ctx.type_guard == type_guard_less && printsAsDottedName(ctx, callee, true))) [[unlikely]] {
    // Under a type guard "new (b" reads as a constructor type: the callee
    // stands in two pairs of parentheses. After "<" a dotted name needs
    // none, and the try reads "(new ((a))<A & B>()" past its ")".
    ctx.w.writeToken("((");
    printNode(ctx, callee, 0);
    ctx.w.writeToken("))");
  } else {
    printNode(ctx, callee, level_new_callee | member_operand | new_callee | (flags & no_in));
  }
  printNode(ctx, targs, 0);
  // `new A` prints as `new A()`.
  emitArgumentList(ctx, fields::new_expression::arguments.get(n));
}

void print_await_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_prefix);
  if (!entry) return;
  ctx.w.writeToken("await ");
  printNode(ctx, fields::await_expression::argument.get(ctx.node(node)),
            level_prefix | (flags & (member_operand | no_in)));
}

void print_yield_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_assignment || (flags & member_operand) != 0);
  if (!entry) return;
  const Node& n = ctx.node(node);
  ctx.w.writeToken("yield");
  if (fields::yield_expression::delegate.get(n)) ctx.w.writeByte('*');
  emitRestrictedOperand(ctx, fields::yield_expression::argument.get(n), level_assignment | (flags & no_in));
}

void print_meta_property(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // new (import.meta)(): TypeScript reads "import" after "new" as a dynamic
  // import and refuses the rest.
  const Node& n = ctx.node(node);
  bool parenthesize = (flags & new_callee) != 0 && identifierName(ctx, fields::meta_property::meta.get(n)) == "import";
  EnterNode entry(ctx, node, flags, parenthesize);
  if (!entry) return;
  printNode(ctx, fields::meta_property::meta.get(n), 0);
  ctx.w.writeByte('.');
  printNode(ctx, fields::meta_property::property.get(n), 0);
}

void print_decorator(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  NodeIndex expression = fields::decorator::expression.get(ctx.node(node));
  ctx.w.writeByte('@');
  // Everything else goes in parentheses, also kinds that never take them
  // by level (@(class {})).
  if (bareDecorator(ctx, expression) || ctx.is(expression, NodeKind::parenthesized_expression)) {
    printNode(ctx, expression, level_top);
    return;
  }
  ctx.w.writeByte('(');
  printNode(ctx, expression, level_top);
  ctx.w.writeByte(')');
}

void print_spread_element(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("...");
  printNode(ctx, fields::spread_element::argument.get(ctx.node(node)), level_assignment | (flags & no_in));
}

}  // namespace zelk
