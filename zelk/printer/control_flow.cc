// Control-flow statements: if, loops, switch, labels, jumps, try and with.
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

/// keyword, "(", the expression, ")". The expression's trailing comments
/// follow the ")", where they read back as the body's, unless
/// `keep_deferred` (a switch writes them after its "{").
void emitKeywordHead(PrintContext& ctx, std::string_view keyword, NodeIndex expression, bool keep_deferred = false) {
  OutputWriter& w = ctx.w;
  w.writeToken(keyword);
  w.prettySpace();
  w.writeByte('(');
  printNode(ctx, expression, list_element);
  w.writeByte(')');
  if (keep_deferred) {
    w.prettySpace();
  } else {
    spaceAfterToken(ctx, false);
  }
}

/// Whether the expression's first token is the name `let` and, unless
/// `any_next`, the token after it is "[": the head of a `for` would then read
/// as a `let` declaration ("for (let[0] in x)"), and a `for`-`of` head may
/// not begin with `let` at all, nor, to TypeScript, any `for` head.
/// Parentheses that a link on the way may get are not considered: the whole
/// head is then wrapped once more, harmlessly; but a cast, whose operand
/// may start the head, is followed only where it stands bare. `target`: the
/// head's left side, where a cast is bracketed.
bool startsWithLet(const PrintContext& ctx, NodeIndex expression, bool any_next, bool target) {
  bool bracket_next = false;
  // The level the node is printed at, as far as a cast asks.
  uint8_t level = target ? level_always : level_top;
  for (NodeIndex e = expression; e != node_none;) {
    const Node& n = ctx.node(e);
    NodeIndex next = node_none;
    bool computed = false;
    switch (n.kind) {
      case NodeKind::identifier_reference:
        return (any_next || bracket_next) && ctx.text(fields::identifier_reference::name.get(n)) == "let";
      case NodeKind::member_expression:
        next = fields::member_expression::object.get(n);
        // Minify syntax writes let["s"] as let.s.
        computed = fields::member_expression::computed.get(n) && !fields::member_expression::optional.get(n) &&
                   bareComputedName(ctx, fields::member_expression::property.get(n)).empty();
        level = level_member;
        break;
      case NodeKind::call_expression:
        next = fields::call_expression::callee.get(n);
        level = level_member;
        break;
      case NodeKind::tagged_template_expression:
        next = fields::tagged_template_expression::tag.get(n);
        level = level_member;
        break;
      case NodeKind::chain_expression:
        next = fields::chain_expression::chain.get(n);
        break;
      case NodeKind::ts_non_null_expression:
        next = fields::ts_non_null_expression::expression.get(n);
        level = level_postfix;
        break;
      case NodeKind::ts_instantiation_expression:
        next = fields::ts_instantiation_expression::expression.get(n);
        level = level_postfix;
        break;
      case NodeKind::ts_as_expression:
      case NodeKind::ts_satisfies_expression:
        // A cast in parentheses starts the head with "("; a bare word
        // before it is the cast's to wrap: "for ((let) as T;;)".
        next = n.kind == NodeKind::ts_as_expression ? fields::ts_as_expression::expression.get(n)
                                                    : fields::ts_satisfies_expression::expression.get(n);
        if (level > level_relational || ctx.is(next, NodeKind::identifier_reference)) return false;
        level = level_relational;
        break;
      case NodeKind::binary_expression:
        next = fields::binary_expression::left.get(n);
        level = binaryPrecedence(ctx, next, fields::binary_expression::operator_.get(n));
        break;
      case NodeKind::logical_expression:
        next = fields::logical_expression::left.get(n);
        level = level_nullish_or;
        break;
      case NodeKind::assignment_expression:
        // A cast target is bracketed.
        next = fields::assignment_expression::target.get(n);
        level = level_always;
        break;
      case NodeKind::conditional_expression:
        // A cast test is followed by "?", which would read as a nullable type.
        next = fields::conditional_expression::test.get(n);
        level = ctx.is(next, NodeKind::ts_as_expression) || ctx.is(next, NodeKind::ts_satisfies_expression)
                    ? level_always
                    : level_nullish_or;
        break;
      case NodeKind::sequence_expression: {
        ExtraRange elements = fields::sequence_expression::expressions.get(n);
        next = elements.count == 0 ? node_none : ctx.entries(elements)[0];
        level = level_assignment;
        break;
      }
      case NodeKind::update_expression:
        if (fields::update_expression::prefix.get(n)) return false;
        next = fields::update_expression::argument.get(n);
        level = level_always;
        break;
      default:
        return false;
    }
    bracket_next = computed;
    e = next;
  }
  return false;
}

/// One statement between braces, laid out as a block.
void emitBracedStatement(PrintContext& ctx, NodeIndex statement) {
  OutputWriter& w = ctx.w;
  w.writeByte('{');
  ++w.indent_level;
  if (w.pretty) w.writeNewline();
  printNode(ctx, statement, 0);
  --w.indent_level;
  dropPendingSemicolon(ctx);
  if (w.pretty) w.writeNewline();
  w.writeByte('}');
}

/// A `variable_declaration` in a `for` head: its comments, no semicolon.
void emitForDeclaration(PrintContext& ctx, NodeIndex declaration, bool no_in) {
  uint32_t first = emitOwnLeadingComments(ctx, declaration);
  const Node& n = ctx.node(declaration);
  emitVariableDeclaration(ctx, fields::variable_declaration::declarators.get(n),
                          fields::variable_declaration::kind.get(n), fields::variable_declaration::declare.get(n),
                          false, no_in);
  emitOwnTrailingComments(ctx, declaration, first);
}

/// "for", " await" when asked, "(".
void openForHead(PrintContext& ctx, bool is_await) {
  ctx.w.writeToken("for");
  if (is_await) ctx.w.writeToken(" await");
  ctx.w.prettySpace();
  ctx.w.writeByte('(');
}

/// ")", then the body.
void closeForHead(PrintContext& ctx, NodeIndex body) {
  ctx.w.writeByte(')');
  ctx.w.prettySpace();
  printNode(ctx, body, 0);
}

/// Whether the declaration is `using` whose binding is named `of`.
bool declaresUsingOf(const PrintContext& ctx, NodeIndex left) {
  if (!ctx.is(left, NodeKind::variable_declaration)) return false;
  const Node& n = ctx.node(left);
  ExtraRange declarators = fields::variable_declaration::declarators.get(n);
  if (fields::variable_declaration::kind.get(n) != VariableKind::using_ || declarators.count == 0) return false;
  NodeIndex id = fields::variable_declarator::id.get(ctx.node(ctx.entries(declarators)[0]));
  return ctx.is(id, NodeKind::binding_identifier) && identifierName(ctx, id) == "of";
}

/// The left side of a `for`-`in` or `for`-`of` head; `parenthesize` when it
/// would read as something else. `in_head` for a `for`-`in` head, whose
/// declarator may have an initializer that an `in` would end.
void emitForLeft(PrintContext& ctx, NodeIndex left, bool parenthesize, bool in_head) {
  if (ctx.is(left, NodeKind::variable_declaration)) {
    emitForDeclaration(ctx, left, in_head);
  } else if (parenthesize) {
    ctx.w.writeByte('(');
    emitAssignmentTarget(ctx, left, 0);
    ctx.w.writeByte(')');
  } else {
    // TypeScript reads the whole head with no `in`, inside an array
    // literal too: for ([a = (b in c)] of d).
    emitAssignmentTarget(ctx, left, ctx.typeScriptNoIn(no_in));
  }
}

void emitJumpStatement(PrintContext& ctx, NodeIndex node, std::string_view keyword, NodeIndex label) {
  ctx.w.writeToken(keyword);
  {
    // "break l": no line may end before the label.
    InlineComments on_the_line(ctx);
    if (label != node_none) emitInnerComments(ctx, node);
    if (label != node_none) {
      ctx.w.requiredSpace();
      printNode(ctx, label, 0);
      // A line may end before the ";" after the label.
      letPendingEndLines(ctx);
    }
  }
  if (label == node_none) emitInnerComments(ctx, node);
  endStatement(ctx);
}

/// "label: body" and "key: value".
void emitColonPair(PrintContext& ctx, NodeIndex first, NodeIndex second) {
  printNode(ctx, first, 0);
  ctx.w.writeByte(':');
  ctx.w.prettySpace();
  printNode(ctx, second, 0);
}

}  // namespace

void emitRestrictedOperand(PrintContext& ctx, NodeIndex operand, PrintFlags flags) {
  if (operand == node_none) return;
  OutputWriter& w = ctx.w;
  w.requiredSpace();
  uint8_t opened = 0;
  w.armGuard(&opened);
  printNode(ctx, operand, flags);
  w.disarmGuard();
  if (opened != 0) w.writeByte(')');
}

void print_if_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitKeywordHead(ctx, "if", fields::if_statement::test.get(n));
  NodeIndex consequent = fields::if_statement::consequent.get(n);
  NodeIndex alternate = fields::if_statement::alternate.get(n);
  if (alternate != node_none && endsInElselessIf(ctx.tree, consequent)) {
    emitBracedStatement(ctx, consequent);
  } else {
    // A comment after the consequent on its line reads back as the
    // alternate's once "else" follows it on that line: it goes after "else".
    printNode(ctx, consequent, alternate != node_none ? list_element : 0);
  }
  if (alternate == node_none) return;
  writePendingSemicolon(ctx);
  ctx.w.prettySpace();
  if (ctx.deferred != node_none) [[unlikely]] {
    ctx.w.writeToken("else");
    flushBeforeSpace(ctx, true);
  } else {
    ctx.w.writeToken("else ");
  }
  printNode(ctx, alternate, 0);
}

void print_while_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitKeywordHead(ctx, "while", fields::while_statement::test.get(n));
  printNode(ctx, fields::while_statement::body.get(n), 0);
}

void print_with_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitKeywordHead(ctx, "with", fields::with_statement::object.get(n));
  printNode(ctx, fields::with_statement::body.get(n), 0);
}

void print_do_while_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  w.writeToken("do ");
  // The body's trailing comments would read back as the test's.
  printNode(ctx, fields::do_while_statement::body.get(n), list_element);
  writePendingSemicolon(ctx);
  w.prettySpace();
  w.writeToken("while");
  w.prettySpace();
  w.writeByte('(');
  // After "(" a comment on the line is followed by a blank, as a leading
  // one is.
  if (ctx.deferred != node_none) {
    flushDeferredComments(ctx);
    if (w.output.length == w.comment_end) w.prettySpace();
  }
  printNode(ctx, fields::do_while_statement::test.get(n), 0);
  w.writeToken(");");
}

void print_for_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  openForHead(ctx, false);
  NodeIndex init = fields::for_statement::init.get(n);
  if (ctx.is(init, NodeKind::variable_declaration)) {
    emitForDeclaration(ctx, init, true);
  } else if (startsWithLet(ctx, init, ctx.typescript(), false)) {
    w.writeByte('(');
    printNode(ctx, init, 0);
    w.writeByte(')');
  } else {
    // "for ((a in b);;)": an `in` here would read as a for-in head.
    w.statement_start = 4;
    printNode(ctx, init, no_in);
  }
  w.writeByte(';');
  NodeIndex test = fields::for_statement::test.get(n);
  if (test != node_none) {
    w.prettySpace();
    printNode(ctx, test, 0);
  }
  w.writeByte(';');
  NodeIndex update = fields::for_statement::update.get(n);
  if (update != node_none) {
    w.prettySpace();
    printNode(ctx, update, 0);
  }
  closeForHead(ctx, fields::for_statement::body.get(n));
}

void print_for_in_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  openForHead(ctx, false);
  NodeIndex left = fields::for_in_statement::left.get(n);
  emitForLeft(ctx, left, startsWithLet(ctx, left, ctx.typescript(), true), true);
  ctx.w.writeToken(" in ");
  printNode(ctx, fields::for_in_statement::right.get(n), 0);
  closeForHead(ctx, fields::for_in_statement::body.get(n));
}

void print_for_of_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  bool is_await = fields::for_of_statement::await.get(n);
  openForHead(ctx, is_await);
  NodeIndex left = fields::for_of_statement::left.get(n);
  // "for (async of x)" would read as the start of an async arrow, and a
  // head may not begin with `let`.
  if (declaresUsingOf(ctx, left)) ctx.binding_pending = binding_escape_of;
  emitForLeft(ctx, left, (!is_await && identifierName(ctx, left) == "async") || startsWithLet(ctx, left, true, true),
              false);
  ctx.binding_pending = 0;
  w.writeToken(" of ");
  printNode(ctx, fields::for_of_statement::right.get(n), level_assignment);
  closeForHead(ctx, fields::for_of_statement::body.get(n));
}

void print_switch_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  emitKeywordHead(ctx, "switch", fields::switch_statement::discriminant.get(n), true);
  w.writeByte('{');
  // After "{" a comment on the line reads back as the discriminant's, or as
  // the first case's when nothing ends the line: both print it here.
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  ExtraRange cases = fields::switch_statement::cases.get(n);
  for (uint32_t i = 0; i < cases.count; ++i) {
    writePendingSemicolon(ctx);
    if (w.pretty) w.writeNewline();
    printNode(ctx, ctx.entries(cases)[i], 0);
  }
  if (cases.count != 0) {
    dropPendingSemicolon(ctx);
    if (w.pretty) w.writeNewline();
  }
  w.writeByte('}');
}

void print_switch_case(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  NodeIndex test = fields::switch_case::test.get(n);
  if (test != node_none) {
    w.writeToken("case ");
    // Its trailing comments follow ":", as they do unwrapped.
    if (ctx.typeScriptReads() && endsInAsyncArrowHead(ctx, test, level_top)) [[unlikely]] {
      printWrappedOperand(ctx, test, list_element);
    } else {
      printNode(ctx, test, 0);
    }
  } else {
    w.writeToken("default");
    emitInnerComments(ctx, node);
  }
  w.writeByte(':');
  ExtraRange consequent = fields::switch_case::consequent.get(n);
  if (consequent.count == 0) return;
  ++w.indent_level;
  if (w.pretty) w.writeNewline();
  emitStatementList(ctx, consequent, false);
  --w.indent_level;
}

void print_labeled_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitColonPair(ctx, fields::labeled_statement::label.get(n), fields::labeled_statement::body.get(n));
}

void print_import_attribute(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitColonPair(ctx, fields::import_attribute::key.get(n), fields::import_attribute::value.get(n));
}

void print_break_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitJumpStatement(ctx, node, "break", fields::break_statement::label.get(ctx.node(node)));
}

void print_continue_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitJumpStatement(ctx, node, "continue", fields::continue_statement::label.get(ctx.node(node)));
}

void print_return_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("return");
  NodeIndex argument = fields::return_statement::argument.get(ctx.node(node));
  if (argument != node_none) {
    // "return x": no line may end before the argument.
    InlineComments on_the_line(ctx);
    emitInnerComments(ctx, node);
  } else {
    emitInnerComments(ctx, node);
  }
  emitRestrictedOperand(ctx, argument, 0);
  endStatement(ctx);
}

void print_throw_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("throw");
  emitRestrictedOperand(ctx, fields::throw_statement::argument.get(ctx.node(node)), 0);
  endStatement(ctx);
}

void print_try_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  w.writeToken("try ");
  printNode(ctx, fields::try_statement::block.get(n), 0);
  NodeIndex handler = fields::try_statement::handler.get(n);
  if (handler != node_none) {
    w.prettySpace();
    printNode(ctx, handler, 0);
  }
  NodeIndex finalizer = fields::try_statement::finalizer.get(n);
  if (finalizer != node_none) {
    w.prettySpace();
    w.writeToken("finally ");
    printNode(ctx, finalizer, 0);
  }
}

void print_catch_clause(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  w.writeToken("catch");
  NodeIndex parameter = fields::catch_clause::parameter.get(n);
  if (parameter != node_none) {
    w.prettySpace();
    w.writeByte('(');
    printNode(ctx, parameter, 0);
    w.writeByte(')');
  }
  w.prettySpace();
  printNode(ctx, fields::catch_clause::body.get(n), 0);
}

void print_debugger_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("debugger");
  emitInnerComments(ctx, node);
  endStatement(ctx);
}

}  // namespace zelk
