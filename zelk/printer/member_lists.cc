// The parenthesized parameter list of functions, methods, signatures and
// function types, and the braced member list of class bodies, type
// literals and interface bodies.
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {

void emitParameters(PrintContext& ctx, NodeIndex owner, NodeIndex parameters, PrintFlags no_in_flag) {
  OutputWriter& w = ctx.w;
  // The list starts here: comments waiting before it read back as the
  // trailing comments of what stands before the list.
  if (ctx.pending_count != 0) placePendingBefore(ctx, parameters);
  w.writeByte('(');
  bool listed = false;
  if (ctx.is(parameters, NodeKind::formal_parameters)) {
    const Node& n = ctx.node(parameters);
    ExtraRange list = fields::formal_parameters::params.get(n);
    NodeIndex rest = fields::formal_parameters::rest.get(n);
    const uint32_t* entries = ctx.entries(list);
    bool raised = false;
    for (uint32_t i = 0; i < list.count; ++i) {
      NodeIndex parameter = entries[i];
      // A formal_parameter is only a wrapper: its binding is printed.
      if (ctx.is(parameter, NodeKind::formal_parameter)) {
        parameter = fields::formal_parameter::binding.get(ctx.node(parameter));
      }
      printNode(ctx, parameter, list_element | no_in_flag);
      if (i + 1 < list.count || rest != node_none) {
        w.writeByte(',');
        separateListItem(ctx, raised);
      } else if (ctx.deferred != node_none) {
        flushDeferredComments(ctx);
      }
    }
    if (rest != node_none) {
      printNode(ctx, rest, list_element | no_in_flag);
      if (ctx.deferred != node_none) flushDeferredComments(ctx);
    }
    // After the last parameter the owner's comments read back as its
    // trailing ones, at its level.
    listed = list.count != 0 || rest != node_none;
    if (listed) queueDanglingComments(ctx, owner);
    restoreListIndent(ctx, raised);
  }
  if (!listed) emitInnerComments(ctx, owner);
  w.writeByte(')');
  // The list's text ends here: a comment after its last item stays inside.
  if (ctx.pending_count != 0) placePendingAtNodeEnd(ctx);
}

void emitMemberBlock(PrintContext& ctx, NodeIndex owner, ExtraRange members, PrintFlags member_flags) {
  OutputWriter& w = ctx.w;
  ConditionalTypesScope conditional_types(ctx, false);
  w.writeByte('{');
  if (members.count != 0) {
    ++w.indent_level;
    for (uint32_t i = 0; i < members.count; ++i) {
      if (i + 1 < members.count) prefetchSubtree(ctx, ctx.entries(members)[i + 1]);
      writePendingSemicolon(ctx);
      if (w.pretty) w.writeNewline();
      printNode(ctx, ctx.entries(members)[i], member_flags);
    }
    --w.indent_level;
    // In a try at type arguments TypeScript reads "<{a}>" or "(<{a:1}>"
    // as parameters with a binding pattern, up to a ">" it then takes as
    // the end of type arguments: a type literal's last ";" stops that.
    if (ctx.type_argument_try && ctx.is(owner, NodeKind::ts_type_literal)) [[unlikely]] {
      writePendingSemicolon(ctx);
    } else {
      dropPendingSemicolon(ctx);
    }
    if (w.pretty) w.writeNewline();
  } else if (ctx.comments_enabled) {
    emitDanglingComments(ctx, owner);
  }
  w.writeByte('}');
}

}  // namespace zelk
