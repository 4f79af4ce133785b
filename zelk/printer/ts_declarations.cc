// TypeScript declarations: type aliases, interfaces, enums, namespaces and
// modules, global augmentations, and the members of interfaces and type
// literals (property, method, call, construct and index signatures). The
// braces of interface bodies and type literals are the member list's, the
// blocks of namespaces the block printer's.
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// Whether the aliased type starts with a reference named intrinsic: such
/// an alias would read back as the intrinsic keyword type unless the type
/// is parenthesized (TypeScript reads `intrinsic<A>` so as well).
bool startsWithIntrinsicReference(const PrintContext& ctx, NodeIndex type) {
  // Each step moves to a node that lies before its parent in the store.
  for (NodeIndex n = type; n != node_none;) {
    // Walks down the left edge of the type: each kind moves to the part written first, so
    // `intrinsic<A>[]`, `intrinsic<A>["k"]` and `intrinsic<A> extends B ? C : D` all reach the
    // reference.
    const Node& node = ctx.node(n);
    NodeIndex next = node_none;
    switch (node.kind) {
      case NodeKind::ts_array_type:
        next = fields::ts_array_type::element_type.get(node);
        break;
      case NodeKind::ts_indexed_access_type:
        next = fields::ts_indexed_access_type::object_type.get(node);
        break;
      case NodeKind::ts_conditional_type:
        next = fields::ts_conditional_type::check_type.get(node);
        break;
      case NodeKind::ts_union_type:
      case NodeKind::ts_intersection_type: {
        // Only the first member is written first; an empty union or intersection leaves `next` as
        // node_none, which ends the loop with false.
        ExtraRange members = node.kind == NodeKind::ts_union_type ? fields::ts_union_type::types.get(node)
                                                                  : fields::ts_intersection_type::types.get(node);
        if (members.count != 0) next = ctx.entries(members)[0];
        break;
      }
      case NodeKind::ts_type_reference:
        // For `type T = intrinsic<A> | B` the walk goes union, then first member, and matches
        // here, so the alias prints as `type T = (intrinsic<A> | B)`.
        return identifierName(ctx, fields::ts_type_reference::name.get(node)) == "intrinsic";
      default:
        return false;
    }
    // The walk must move strictly backwards in the store, so it always ends; a tree that breaks
    // that order just gets no parentheses.
    if (next >= n) return false;
    n = next;
  }
  // Reached only when a step yields node_none.
  return false;
}

/// Type parameters, parameters, the return type, then the end of the member.
void emitSignatureTail(PrintContext& ctx, NodeIndex owner, NodeIndex type_parameters, NodeIndex parameters,
                       NodeIndex return_type) {
  // Written in source order directly after the key or "new ", with no space, so the member reads
  // as `m<T>(a)` and not as a property.
  printNode(ctx, type_parameters, 0);
  emitParameters(ctx, owner, parameters);
  printNode(ctx, return_type, 0);
  // Pretty output writes the ";" now; minified output leaves it pending for the next member to
  // claim.
  endStatement(ctx);
}

// The token carries its own trailing space, so callers write the next keyword straight after it.
void writeDeclare(PrintContext& ctx, bool declare) {
  if (declare) ctx.w.writeToken("declare ");
}

}  // namespace

void print_ts_type_alias_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  writeDeclare(ctx, fields::ts_type_alias_declaration::declare.get(n));
  w.writeToken("type ");
  printOnTheLine(ctx, fields::ts_type_alias_declaration::id.get(n), 0);
  printNode(ctx, fields::ts_type_alias_declaration::tparams.get(n), 0);
  w.prettySpace();
  w.writeByte('=');
  w.prettySpace();
  NodeIndex type = fields::ts_type_alias_declaration::type.get(n);
  // Only the left spine is checked: `type T = A | intrinsic<B>` keeps its text as is.
  bool parenthesize = startsWithIntrinsicReference(ctx, type);
  if (parenthesize) w.writeByte('(');
  printNode(ctx, type, 0);
  if (parenthesize) w.writeByte(')');
  endStatement(ctx);
}

void print_ts_interface_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  writeDeclare(ctx, fields::ts_interface_declaration::declare.get(n));
  w.writeToken("interface ");
  // "type", "interface", "namespace", "module" and "global" are names on
  // a line of their own: no line may end after them.
  printOnTheLine(ctx, fields::ts_interface_declaration::id.get(n), 0);
  printNode(ctx, fields::ts_interface_declaration::tparams.get(n), 0);
  ExtraRange heritage = fields::ts_interface_declaration::extends.get(n);
  if (heritage.count != 0) {
    w.writeToken(" extends ");
    emitCommaList(ctx, heritage, node_none, 0);
  }
  w.prettySpace();
  printNode(ctx, fields::ts_interface_declaration::body.get(n), 0);
}

void print_ts_interface_body(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitMemberBlock(ctx, node, fields::ts_interface_body::members.get(ctx.node(node)));
}

void print_ts_type_literal(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitMemberBlock(ctx, node, fields::ts_type_literal::members.get(ctx.node(node)));
}

void print_ts_enum_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  writeDeclare(ctx, fields::ts_enum_declaration::declare.get(n));
  // `const` goes between `declare` and `enum`, the only order in which both read back.
  if (fields::ts_enum_declaration::const_.get(n)) w.writeToken("const ");
  w.writeToken("enum ");
  printNode(ctx, fields::ts_enum_declaration::id.get(n), 0);
  w.prettySpace();
  printNode(ctx, fields::ts_enum_declaration::body.get(n), 0);
}

void print_ts_enum_body(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  ExtraRange members = fields::ts_enum_body::members.get(ctx.node(node));
  // Members are printed here rather than through the member block, since they are separated by
  // commas instead of semicolons.
  w.writeByte('{');
  if (members.count != 0) {
    ++w.indent_level;
    for (uint32_t i = 0; i < members.count; ++i) {
      if (w.pretty) w.writeNewline();
      printNode(ctx, ctx.entries(members)[i], list_element);
      // The comma goes only between members, so the last member never gets a trailing comma.
      if (i + 1 < members.count) w.writeByte(',');
      // Comments held back while printing a member are written after its comma, so they stay with
      // that member when read back.
      if (ctx.deferred != node_none) flushDeferredComments(ctx);
      // No space after a flushed comment that ended the line, such as a line comment.
      if (i + 1 < members.count && !w.endsWithNewline()) w.prettySpace();
    }
    --w.indent_level;
    if (w.pretty) w.writeNewline();
  } else if (ctx.comments_enabled) {
    emitDanglingComments(ctx, node);
  }
  w.writeByte('}');
}

void print_ts_enum_member(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  emitPropertyKey(ctx, fields::ts_enum_member::id.get(n), fields::ts_enum_member::computed.get(n));
  NodeIndex initializer = fields::ts_enum_member::initializer.get(n);
  // A member without an initializer is its key alone, as in `enum E { A, B }`.
  if (initializer == node_none) return;
  w.prettySpace();
  w.writeByte('=');
  w.prettySpace();
  // At assignment level, an initializer that is a sequence is parenthesized, so its comma cannot
  // end the member.
  printNode(ctx, initializer, level_assignment);
}

void print_ts_module_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  writeDeclare(ctx, fields::ts_module_declaration::declare.get(n));
  // The scope lives until the function returns, so the whole body is printed as ambient when
  // `declare` was written.
  AmbientScope ambient(ctx, fields::ts_module_declaration::declare.get(n));
  // The stored keyword decides between `namespace` and `module`, and a space is always required
  // before the name.
  w.writeToken(spelling(fields::ts_module_declaration::keyword.get(n)));
  w.requiredSpace();
  printOnTheLine(ctx, fields::ts_module_declaration::id.get(n), 0);
  NodeIndex body = fields::ts_module_declaration::body.get(n);
  // A bodyless declaration, such as `declare module "m";`, ends like a statement.
  if (body == node_none) {
    // A line may end before the ";" after the name.
    letPendingEndLines(ctx);
    endStatement(ctx);
    return;
  }
  w.prettySpace();
  printNode(ctx, body, 0);
}

void print_ts_global_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  writeDeclare(ctx, fields::ts_global_declaration::declare.get(n));
  // A global augmentation is ambient with or without `declare`.
  AmbientScope ambient(ctx, true);
  printOnTheLine(ctx, fields::ts_global_declaration::name.get(n), 0);
  NodeIndex body = fields::ts_global_declaration::body.get(n);
  // Unlike a bodyless module declaration, a bodyless global declaration gets no ";" written here.
  if (body == node_none) return;
  ctx.w.prettySpace();
  printNode(ctx, body, 0);
}

// ---------------------------------------------------------------------------
// Members of interfaces and type literals.

namespace {

/// A member's key: @babel/parser reads a template in brackets there as a
/// template literal type, whose ${true} is a type and ${!0} none, and
/// ${a["b"]} another type than ${a.b}: minify syntax rewrites nothing in it.
void emitSignatureKey(PrintContext& ctx, NodeIndex key, bool computed) {
  // Only computed keys turn minify syntax off; the saved value is restored right after, so the
  // rest of the member is still rewritten.
  bool minify_syntax = ctx.minify_syntax;
  if (computed) ctx.minify_syntax = false;
  emitPropertyKey(ctx, key, computed);
  ctx.minify_syntax = minify_syntax;
}

}  // namespace

void print_ts_property_signature(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  NodeIndex key = fields::ts_property_signature::key.get(n);
  // A key in brackets keeps its comments inside them.
  if (!fields::ts_property_signature::computed.get(n)) emitCommentsAhead(ctx, key);
  // `readonly` is written after any comments moved ahead of the key, so those comments come before
  // the whole member.
  if (fields::ts_property_signature::readonly.get(n)) ctx.w.writeToken("readonly ");
  emitSignatureKey(ctx, key, fields::ts_property_signature::computed.get(n));
  // Cleared once the key is written, so whatever was suppressed for the key does not carry over to
  // the annotation that follows.
  ctx.suppressed_leading = node_none;
  if (fields::ts_property_signature::optional.get(n)) {
    ctx.w.writeByte('?');
    // As after "!" in a non-null assertion, the pending state is kept past the "?" so that no line
    // ends right before the annotation.
    keepPendingAfterToken(ctx);
  }
  printNode(ctx, fields::ts_property_signature::ann.get(n), 0);
  endStatement(ctx);
}

void print_ts_method_signature(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  NodeIndex key = fields::ts_method_signature::key.get(n);
  if (!fields::ts_method_signature::computed.get(n)) emitCommentsAhead(ctx, key);
  // Only getter and setter signatures take a word before the key; plain methods write none.
  switch (fields::ts_method_signature::kind.get(n)) {
    case SignatureKind::get:
      ctx.w.writeToken("get ");
      break;
    case SignatureKind::set:
      ctx.w.writeToken("set ");
      break;
    default:
      break;
  }
  emitSignatureKey(ctx, key, fields::ts_method_signature::computed.get(n));
  ctx.suppressed_leading = node_none;
  // The "?" stands between the key and the type parameters or parameters, as in `m?<T>(): void`.
  if (fields::ts_method_signature::optional.get(n)) ctx.w.writeByte('?');
  emitSignatureTail(ctx, node, fields::ts_method_signature::tparams.get(n), fields::ts_method_signature::params.get(n),
                    fields::ts_method_signature::ret.get(n));
}

void print_ts_call_signature(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitSignatureTail(ctx, node, fields::ts_call_signature::tparams.get(n), fields::ts_call_signature::params.get(n),
                    fields::ts_call_signature::ret.get(n));
}

void print_ts_construct_signature(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  // A construct signature is just "new " followed by the same tail as a call signature: `new (a:
  // A): B`.
  ctx.w.writeToken("new ");
  emitSignatureTail(ctx, node, fields::ts_construct_signature::tparams.get(n),
                    fields::ts_construct_signature::params.get(n), fields::ts_construct_signature::ret.get(n));
}

void print_ts_index_signature(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  // `static` is written before `readonly`, and both come before the bracket.
  if (fields::ts_index_signature::static_.get(n)) w.writeToken("static ");
  if (fields::ts_index_signature::readonly.get(n)) w.writeToken("readonly ");
  // The parameters are joined by commas inside the brackets, as in `[key: string]: T`; the
  // annotation follows the "]".
  w.writeByte('[');
  emitCommaList(ctx, fields::ts_index_signature::parameters.get(n), node_none, 0);
  w.writeByte(']');
  printNode(ctx, fields::ts_index_signature::ann.get(n), 0);
  endStatement(ctx);
}

}  // namespace zelk
