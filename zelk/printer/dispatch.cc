// Child dispatch: a node wrapped in the parentheses its position needs and in
// its attached comments, and the diagnostic of a node nested too deeply.
#include "zelk/printer/context.h"

namespace zelk {

void emitChild(PrintContext& ctx, NodeIndex node, PrintFlags flags, bool parenthesize) {
  if (parenthesize) {
    ctx.w.writeByte('(');
    ctx.after_open_paren = node;
  }
  uint32_t first = emitOwnLeadingComments(ctx, node);
  // Inside parentheses the position requires nothing.
  printNode(ctx, node, parenthesize ? comments_done : flags | comments_done);
  // A list element's trailing comments follow its separator.
  emitOwnTrailingComments(ctx, node, first, (flags & list_element) != 0);
  if (parenthesize) ctx.w.writeByte(')');
}

void reportTooDeep(PrintContext& ctx, NodeIndex node) {
  Diagnostic d{};
  d.message = "Code is nested too deeply to print";
  d.span = ctx.span(node);
  if (appendDiagnostic(ctx.diagnostics, ctx.arena, d) != ErrorCode::none) ctx.w.failed = true;
}

void emitBracedSpread(PrintContext& ctx, NodeIndex node, PrintFlags no_in_flag) {
  ctx.w.writeToken("{...");
  printNode(ctx, node, level_assignment | no_in_flag);
  ctx.w.writeByte('}');
}

}  // namespace zelk
