// The identifier-like leaves and binding identifiers.
#include "zelk/printer/handlers.h"

namespace zelk {
namespace {

/// Decorators before a pattern or binding; the pattern's own source mark is
/// kept for its first token.
void emitPatternDecorators(PrintContext& ctx, ExtraRange decorators) {
  if (decorators.count == 0) return;
  OutputWriter& w = ctx.w;
  uint32_t marked_offset = w.marked_offset;
  bool mark_present = w.mark_present;
  for (uint32_t i = 0; i < decorators.count; ++i) {
    printNode(ctx, ctx.entries(decorators)[i], 0);
    if (w.pretty || i + 1 == decorators.count) w.requiredSpace();
  }
  w.marked_offset = marked_offset;
  w.mark_present = mark_present;
}

/// Takes the definite-pending byte: the binding printed now writes "!".
bool takeDefinite(PrintContext& ctx) {
  bool definite = ctx.definite_pending;
  ctx.definite_pending = false;
  return definite;
}

/// "?", "!" and the type annotation after a binding.
void emitBindingSuffix(PrintContext& ctx, bool optional, bool definite, NodeIndex annotation) {
  if (optional) ctx.w.writeByte('?');
  if (definite) ctx.w.writeByte('!');
  printNode(ctx, annotation, 0);
}

void emitIdentifierName(PrintContext& ctx, NodeIndex node, PrintFlags flags, StringRef name) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeToken(ctx.text(name));
}

}  // namespace

void print_identifier_reference(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitIdentifierName(ctx, node, flags, fields::identifier_reference::name.get(ctx.node(node)));
}

void print_identifier_name(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitIdentifierName(ctx, node, flags, fields::identifier_name::name.get(ctx.node(node)));
}

void print_label_identifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitIdentifierName(ctx, node, flags, fields::label_identifier::name.get(ctx.node(node)));
}

void print_jsx_identifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitIdentifierName(ctx, node, flags, fields::jsx_identifier::name.get(ctx.node(node)));
}

void print_private_identifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeByte('#');
  ctx.w.writeToken(ctx.text(fields::private_identifier::name.get(ctx.node(node))));
}

void print_binding_identifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  std::string_view name = ctx.text(fields::binding_identifier::name.get(n));
  ExtraRange decorators = fields::binding_identifier::decos.get(n);
  NodeIndex annotation = fields::binding_identifier::ann.get(n);
  bool optional = fields::binding_identifier::optional.get(n);
  if (decorators.count == 0 && annotation == node_none && !optional && !ctx.definite_pending) {
    w.writeToken(name);
    return;
  }
  bool definite = takeDefinite(ctx);
  emitPatternDecorators(ctx, decorators);
  w.writeToken(name);
  if (optional) emitInnerComments(ctx, node);
  emitBindingSuffix(ctx, optional, definite, annotation);
}

}  // namespace zelk
