// The program, statement lists and expression statements. In minified
// output a statement's ";" stays pending until the next statement of its
// list needs it, so ";" appears only between two statements, never before
// "}" or at the end.
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {

void endStatement(PrintContext& ctx) {
  if (ctx.w.pretty) {
    ctx.w.writeByte(';');
  } else {
    ctx.pending_semicolon = true;
  }
}

void writePendingSemicolon(PrintContext& ctx) {
  if (!ctx.pending_semicolon) return;
  ctx.pending_semicolon = false;
  ctx.w.writeByte(';');
}

void emitStatementList(PrintContext& ctx, ExtraRange statements, bool prologue_allowed) {
  const uint32_t* list = ctx.entries(statements);
  bool in_prologue = prologue_allowed;
  for (uint32_t i = 0; i < statements.count; ++i) {
    if (i != 0 && ctx.w.pretty) ctx.w.writeNewline();
    writePendingSemicolon(ctx);
    ctx.directive_position = in_prologue;
    printNode(ctx, list[i], 0);
    in_prologue = in_prologue && ctx.is(list[i], NodeKind::directive);
  }
  ctx.directive_position = false;
}

void print_program(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  if (fields::program::has_hashbang.get(n)) {
    w.writeToken("#!");
    std::string_view hashbang = ctx.text(fields::program::hashbang.get(n));
    // The hashbang ends at the first line end; in a tree from outside, a
    // line end inside the text must not turn the rest into code.
    size_t end = hashbang.find_first_of("\r\n");
    w.writeLiteralText(hashbang.substr(0, end));
    w.writeByte('\n');
  }
  emitStatementList(ctx, fields::program::statements.get(n), true);
  ctx.pending_semicolon = false;
  // Comments left dangling on the root stand at the top level: the second
  // one is not indented.
  if (ctx.comments_enabled) emitDanglingComments(ctx, node, false);
}

void print_expression_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  NodeIndex expression = fields::expression_statement::expression.get(ctx.node(node));
  bool directive_position = ctx.directive_position;
  ctx.directive_position = false;
  ctx.w.statement_start = 1;
  // A string statement in the prologue would read back as a directive.
  bool parenthesize = directive_position && ctx.is(expression, NodeKind::string_literal);
  if (parenthesize) ctx.w.writeByte('(');
  printNode(ctx, expression, 0);
  if (parenthesize) ctx.w.writeByte(')');
  endStatement(ctx);
}

// Parameter lists are printed by the function, arrow and signature printers
// themselves; as the root of a tree they print nothing.
void print_formal_parameters(PrintContext&, NodeIndex, PrintFlags) {}
void print_formal_parameter(PrintContext&, NodeIndex, PrintFlags) {}

}  // namespace zelk
