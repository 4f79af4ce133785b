// The program, statement lists and blocks, directives and expression
// statements. In minified output a statement's ";" stays pending until the
// next statement of its list needs it, so ";" appears only between two
// statements, never before "}" or at the end.
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// Directive text that differs from its literal's raw text (a tree from
/// outside): written so that it stays one string token. Escape pairs are
/// kept; a bare quote, a line end or a final lone backslash is escaped.
void writeDirectiveText(PrintContext& ctx, std::string_view text, char quote) {
  OutputWriter& w = ctx.w;
  size_t run = 0;
  auto replace = [&](size_t at, size_t skip, std::string_view with) {
    w.writeLiteralText(text.substr(run, at - run));
    w.writeLiteralText(with);
    run = at + skip;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) {
        replace(i, 1, "\\\\");
      } else {
        ++i;
        // A backslash and CR LF are one line continuation: the LF is no
        // line end to escape.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      }
    } else if (c == quote) {
      replace(i, 1, quote == '"' ? "\\\"" : "\\'");
    } else if (c == '\n') {
      replace(i, 1, "\\n");
    } else if (c == '\r') {
      replace(i, 1, "\\r");
    }
  }
  w.writeLiteralText(text.substr(run));
}

}  // namespace

void endStatement(PrintContext& ctx) {
  if (ctx.w.pretty) {
    ctx.w.writeByte(';');
  } else {
    ctx.pending_semicolon = true;
  }
}

void dropPendingSemicolonAfterComment(PrintContext& ctx) {
  ctx.pending_semicolon = false;
  // "var a/* c */" would read back with the comment after the statement,
  // and print as "var a;/* c */": after a comment that follows the last
  // token, the semicolon stays.
  const ArenaList<uint8_t>& out = ctx.w.output;
  if (ctx.w.comment_end > out.length) return;
  for (uint32_t i = ctx.w.comment_end; i < out.length; ++i) {
    if (out.data[i] != '\n' && out.data[i] != ' ' && out.data[i] != '\t') return;
  }
  ctx.w.writeByte(';');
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
    if (i + 1 < statements.count) prefetchSubtree(ctx, list[i + 1]);
    if (i != 0 && ctx.w.pretty) ctx.w.writeNewline();
    writePendingSemicolon(ctx);
    ctx.directive_position = in_prologue;
    printNode(ctx, list[i], 0);
    in_prologue = in_prologue && ctx.is(list[i], NodeKind::directive);
  }
  ctx.directive_position = false;
}

void emitBlock(PrintContext& ctx, NodeIndex owner, ExtraRange statements, bool prologue_allowed) {
  OutputWriter& w = ctx.w;
  w.writeByte('{');
  if (statements.count != 0) {
    ++w.indent_level;
    if (w.pretty) w.writeNewline();
    emitStatementList(ctx, statements, prologue_allowed);
    --w.indent_level;
    dropPendingSemicolon(ctx);
    if (w.pretty) w.writeNewline();
  } else if (ctx.comments_enabled) {
    emitDanglingComments(ctx, owner);
  }
  w.writeByte('}');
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
  dropPendingSemicolon(ctx);
  // Comments left dangling on the root stand at the top level: the second
  // one is not indented.
  if (ctx.comments_enabled) emitDanglingComments(ctx, node, false);
}

void print_directive(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  NodeIndex literal = fields::directive::expression.get(n);
  if (ctx.is(literal, NodeKind::string_literal)) {
    std::string_view text = ctx.text(fields::directive::text.get(n));
    std::string_view raw = ctx.text(fields::string_literal::raw.get(ctx.node(literal)));
    if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0] &&
        raw.substr(1, raw.size() - 2) == text) {
      // As written: a directive keeps its quotes and escapes.
      emitNodeText(ctx, literal, raw);
    } else {
      char quote = text.find('"') == std::string_view::npos ? '"' : '\'';
      uint32_t first = emitOwnLeadingComments(ctx, literal);
      ctx.w.markSourcePosition(ctx.span(literal));
      ctx.w.writeByte(static_cast<uint8_t>(quote));
      writeDirectiveText(ctx, text, quote);
      ctx.w.writeLiteralText({&quote, 1});
      emitOwnTrailingComments(ctx, literal, first);
    }
  } else {
    printNode(ctx, literal, 0);
  }
  endStatement(ctx);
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

void print_empty_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeByte(';');
}

void print_block_statement(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitBlock(ctx, node, fields::block_statement::statements.get(ctx.node(node)), false);
}

void print_ts_module_block(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitBlock(ctx, node, fields::ts_module_block::statements.get(ctx.node(node)), false);
}

// Parameter lists are printed by the function, arrow and signature printers
// themselves; as the root of a tree they print nothing.
void print_formal_parameters(PrintContext&, NodeIndex, PrintFlags) {}
void print_formal_parameter(PrintContext&, NodeIndex, PrintFlags) {}

}  // namespace zelk
