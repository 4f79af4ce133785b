// Variable declarations, binding patterns and the identifier-like leaves.
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// Takes the pending marks: whether the binding printed now writes "!".
bool takeDefinite(PrintContext& ctx) {
  bool definite = (ctx.binding_pending & binding_definite) != 0;
  // Clears every pending mark, not only the definite bit, so a binding nested inside this pattern
  // or identifier neither writes "!" nor takes the escape mark again.
  ctx.binding_pending = 0;
  return definite;
}

/// "?", "!" and the type annotation after a binding.
void emitBindingSuffix(PrintContext& ctx, bool optional, bool definite, NodeIndex annotation) {
  if (optional) ctx.w.writeByte('?');
  if (definite) ctx.w.writeByte('!');
  // The modifier and the type annotation are emitted in a fixed order, "?" before "!", so "x?: T"
  // and "x!: T" keep their source shape; a node_none annotation is still handed to printNode.
  if (optional || definite) keepPendingAfterToken(ctx);
  printNode(ctx, annotation, 0);
}

void emitIdentifierName(PrintContext& ctx, NodeIndex node, PrintFlags flags, StringRef name) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  std::string_view text = ctx.text(name);
  // Only the node recorded in ctx.escaped_name is escaped, and only when its first byte is ASCII:
  // a byte of 0x80 or above starts a multi-byte UTF-8 character that a one-byte escape cannot
  // spell, and an empty name has no first letter, so both are written as plain names.
  if (node != ctx.escaped_name || text.empty() || static_cast<uint8_t>(text[0]) >= 0x80) {
    ctx.w.writeName(text);
    return;
  }
  // \u0061ny: the name, not the word its letters spell.
  char escape[6];
  ctx.w.writeToken(unicodeEscape(static_cast<uint8_t>(text[0]), escape));
  ctx.w.writeRaw(text.substr(1));
}

}  // namespace

void emitVariableDeclaration(PrintContext& ctx, ExtraRange declarators, VariableKind kind, bool declare,
                             bool statement_form, bool no_in) {
  OutputWriter& w = ctx.w;
  if (declare) w.writeToken("declare ");
  w.writeToken(spelling(kind));
  w.requiredSpace();
  // Saved and restored around the declarators because print_variable_declarator reads it to add
  // no_in to every initializer; a nested declaration passes its own no_in, so a statement inside
  // an initializer turns the flag off again.
  bool for_init_declaration = ctx.for_init_declaration;
  ctx.for_init_declaration = no_in;
  // "using x": no line may end before the first binding.
  if ((kind == VariableKind::using_ || kind == VariableKind::await_using) && declarators.count != 0) {
    // The first declarator is marked here; print_variable_declarator passes the mark on to its id
    // and an assignment pattern to its left side, so the mark reaches the name actually written
    // after the keyword.
    ctx.inline_leading = ctx.entries(declarators)[0];
  }
  // Ambient is set only when it is not already on, so clearing it afterwards cannot switch off an
  // enclosing declare context.
  if (declare && !ctx.ambient) {
    ctx.ambient = true;
    emitCommaList(ctx, declarators, node_none, 0);
    ctx.ambient = false;
  } else {
    emitCommaList(ctx, declarators, node_none, 0);
  }
  // print_variable_declaration passes true; a caller passing false gets no statement ending, as a
  // declaration standing in a loop head needs.
  if (statement_form) endStatement(ctx);
  ctx.for_init_declaration = for_init_declaration;
}

void print_variable_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitVariableDeclaration(ctx, fields::variable_declaration::declarators.get(n),
                          fields::variable_declaration::kind.get(n), fields::variable_declaration::declare.get(n), true,
                          false);
}

void print_variable_declarator(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  // The "!" is not written here but left as a pending mark, taken by the binding identifier or
  // pattern that prints the id, because the "!" sits between the name and its type annotation.
  if (fields::variable_declarator::definite.get(n)) ctx.binding_pending |= binding_definite;
  NodeIndex id = fields::variable_declarator::id.get(n);
  if (ctx.inline_leading == node) ctx.inline_leading = id;
  NodeIndex init = fields::variable_declarator::init.get(n);
  // The binding's trailing comments follow "=", where they read back.
  printNode(ctx, id, init != node_none ? list_element : 0);
  // Both marks are dropped once the id is done, so a mark the id did not consume cannot leak into
  // the initializer.
  ctx.inline_leading = node_none;
  ctx.binding_pending = 0;
  if (init == node_none) return;
  OutputWriter& w = ctx.w;
  w.prettySpace();
  w.writeByte('=');
  spaceAfterToken(ctx, false);
  // In a `for` head an `in` inside the initializer is parenthesized.
  printNode(ctx, init, level_assignment | (ctx.for_init_declaration ? PrintFlags{no_in} : PrintFlags{0}));
}

void print_object_pattern(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  // Taken before decorators and properties are printed, so nested bindings in the properties see
  // no pending mark.
  bool definite = takeDefinite(ctx);
  emitInlineDecorators(ctx, fields::object_pattern::decos.get(n));
  w.writeByte('{');
  emitInnerComments(ctx, node);
  ExtraRange properties = fields::object_pattern::properties.get(n);
  NodeIndex rest = fields::object_pattern::rest.get(n);
  // An empty pattern prints as "{}"; a non-empty one gets pretty spaces inside, as in "{ a, b }".
  if (properties.count != 0 || rest != node_none) {
    w.prettySpace();
    emitCommaList(ctx, properties, rest, 0);
    // No space is added when the list left the writer at a line start, for example after a
    // trailing line comment.
    if (!w.endsWithNewline()) w.prettySpace();
  }
  w.writeByte('}');
  emitBindingSuffix(ctx, fields::object_pattern::optional.get(n), definite, fields::object_pattern::ann.get(n));
}

void print_array_pattern(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  bool definite = takeDefinite(ctx);
  emitInlineDecorators(ctx, fields::array_pattern::decos.get(n));
  w.writeByte('[');
  emitInnerComments(ctx, node);
  ExtraRange elements = fields::array_pattern::elements.get(n);
  NodeIndex rest = fields::array_pattern::rest.get(n);
  // Set by separateListItem when the list moves onto its own lines, and handed to
  // restoreListIndent to undo that indentation.
  bool raised = false;
  // As in an array literal: for ([a = (b in c)] in d).
  PrintFlags element_flags = list_element | ctx.typeScriptNoIn(flags);
  // (x < y) before an element with type syntax: as in an array literal.
  uint32_t guarded = guardedListPrefix(ctx, ctx.entries(elements), elements.count, rest);
  for (uint32_t i = 0; i < elements.count; ++i) {
    // The outer wrapped_binary is saved per element so the guard applies only to elements before
    // index guarded and is restored after each one.
    NodeIndex wrapped = ctx.wrapped_binary;
    if (i < guarded && ctx.entries(elements)[i] != node_none) [[unlikely]]
      ctx.wrapped_binary = lessThanAtEnd(ctx, ctx.entries(elements)[i]);
    emitAssignmentTarget(ctx, ctx.entries(elements)[i], element_flags);
    ctx.wrapped_binary = wrapped;
    // A comma follows every element except the last, and the last too when a rest element follows;
    // separateListItem is told when the next entry is a hole so the comma run is kept.
    if (i + 1 < elements.count || rest != node_none) {
      w.writeByte(',');
      separateListItem(ctx, raised, i + 1 < elements.count && ctx.entries(elements)[i + 1] == node_none);
    } else if (ctx.deferred != node_none) {
      flushDeferredComments(ctx);
    }
  }
  if (rest != node_none) {
    printNode(ctx, rest, element_flags);
    if (ctx.deferred != node_none) flushDeferredComments(ctx);
  }
  restoreListIndent(ctx, raised);
  closeArrayBracket(ctx, elements, rest);
  emitBindingSuffix(ctx, fields::array_pattern::optional.get(n), definite, fields::array_pattern::ann.get(n));
}

void print_rest_element(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitInlineDecorators(ctx, fields::rest_element::decos.get(n));
  ctx.w.writeToken("...");
  emitRestArgument(ctx, fields::rest_element::argument.get(n), flags & no_in);
  emitBindingSuffix(ctx, fields::rest_element::optional.get(n), false, fields::rest_element::ann.get(n));
}

void print_assignment_pattern(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  emitInlineDecorators(ctx, fields::assignment_pattern::decos.get(n));
  // [(a as T) = b] = c: a cast target keeps its parentheses before "=".
  NodeIndex annotation = fields::assignment_pattern::ann.get(n);
  NodeIndex left = fields::assignment_pattern::left.get(n);
  // "readonly x = 0": the name starts where the pattern does, after a
  // modifier no line may end after.
  if (ctx.inline_leading == node) ctx.inline_leading = left;
  // Without an annotation the left side counts as a list element, so its trailing comments move
  // past "="; with one, the annotation follows the name instead.
  emitAssignmentTarget(ctx, left, annotation == node_none ? list_element : 0);
  emitBindingSuffix(ctx, fields::assignment_pattern::optional.get(n), false, annotation);
  w.prettySpace();
  w.writeByte('=');
  spaceAfterToken(ctx, false);
  // The default is printed at assignment level and keeps the caller's no_in, so an `in` inside it
  // is parenthesized in a for head.
  printNode(ctx, fields::assignment_pattern::right.get(n), level_assignment | (flags & no_in));
}

void print_binding_property(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  NodeIndex key = fields::binding_property::key.get(n);
  NodeIndex value = fields::binding_property::value.get(n);
  bool computed = fields::binding_property::computed.get(n);
  // A shorthand is printed short only when the key still names the target; for {a = 1} the target
  // is the assignment pattern's left side, giving "a = 1". Otherwise it falls back to "key:
  // value".
  if (fields::binding_property::shorthand.get(n)) {
    NodeIndex target =
        ctx.is(value, NodeKind::assignment_pattern) ? fields::assignment_pattern::left.get(ctx.node(value)) : value;
    if (sameIdentifierName(ctx, key, target)) {
      emitAssignmentTarget(ctx, value, 0);
      return;
    }
  }
  emitKeyBeforeColon(ctx, key, computed);
  emitAssignmentTarget(ctx, value, 0);
}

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
  // Written as a plain token, without the escape handling emitIdentifierName gives to other
  // identifiers.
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
  // Fast path: a bare name with no decorators, annotation, "?" or pending mark is written
  // directly.
  if (decorators.count == 0 && annotation == node_none && !optional && ctx.binding_pending == 0) {
    w.writeName(name);
    return;
  }
  // Computed before takeDefinite, which clears the escape mark along with the definite one.
  bool escape_of = (ctx.binding_pending & binding_escape_of) != 0 && name == "of";
  bool definite = takeDefinite(ctx);
  emitInlineDecorators(ctx, decorators);
  // "for (using of of x)" reads as a loop over `of x` with the target
  // `using`; an escape in the name keeps the declaration.
  w.writeToken(escape_of ? "o\\u0066" : name);
  // Comments inside the binding are written only when "?" follows the name.
  if (optional) emitInnerComments(ctx, node);
  emitBindingSuffix(ctx, optional, definite, annotation);
}

}  // namespace zelk
