// Object and array literals and their properties. Printed as the target of
// an assignment (the pattern_target flag), their elements and values print
// as assignment targets; nothing below those reads the flag.
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// A property value, or a shorthand's value, at assignment level.
void emitPropertyValue(PrintContext& ctx, NodeIndex value, PrintFlags flags) {
  if ((flags & pattern_target) != 0) {
    emitAssignmentTarget(ctx, value, 0);
  } else {
    printNode(ctx, value, level_assignment);
  }
}

/// Whether a call or a `new` stands on the expression's left spine: f(),
/// f()[0], f()!, new F().
bool callOnSpine(const PrintContext& ctx, NodeIndex node) {
  for (NodeIndex n = node; n != node_none; n = leftSpineChild(ctx, n)) {
    if (ctx.is(n, NodeKind::call_expression) || ctx.is(n, NodeKind::new_expression)) return true;
  }
  return false;
}

/// Whether a property's value is a "<" or "<<" expression that a type
/// literal reads on into past its own parentheses: as type arguments, and
/// its parentheses as a member's parameters. A bare one whose right operand
/// is more than a name or a literal; one of the first `guarded` properties,
/// which stands in parentheses, where that operand ends with arguments.
bool holdsComparisonValue(const PrintContext& ctx, NodeIndex object, uint32_t guarded) {
  ExtraRange properties = fields::object_expression::properties.get(ctx.node(object));
  for (uint32_t i = 0; i < properties.count; ++i) {
    const Node& property = ctx.node(ctx.entries(properties)[i]);
    if (property.kind != NodeKind::object_property) continue;
    NodeIndex value = fields::object_property::value.get(property);
    if (!ctx.is(value, NodeKind::binary_expression)) continue;
    BinaryOperator op = fields::binary_expression::operator_.get(ctx.node(value));
    if (op != BinaryOperator::less_than && op != BinaryOperator::shift_left) continue;
    NodeIndex right = fields::binary_expression::right.get(ctx.node(value));
    if (i < guarded) {
      if (callOnSpine(ctx, right)) return true;
      continue;
    }
    NodeKind kind = ctx.kind(right);
    // true and !0 alike: minify syntax writes one as the other.
    bool name = kind == NodeKind::identifier_reference || kind == NodeKind::numeric_literal ||
                kind == NodeKind::string_literal || kind == NodeKind::null_expression ||
                kind == NodeKind::boolean_literal ||
                (kind == NodeKind::unary_expression &&
                 fields::unary_expression::operator_.get(ctx.node(right)) == UnaryOperator::bang &&
                 ctx.is(fields::unary_expression::argument.get(ctx.node(right)), NodeKind::numeric_literal)) ||
                (kind == NodeKind::member_expression && !fields::member_expression::computed.get(ctx.node(right)));
    if (!name) return true;
  }
  return false;
}

}  // namespace

void print_object_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // ({}).x; and () => ({}): a statement or concise body may not begin with
  // "{"; after "export default" it may.
  uint8_t start = ctx.w.statement_start;
  // a << (({p: q, [c > (d)]: e}) << f): after "<<" TypeScript's try reads
  // "({" as a pattern among parameters, up to the ">" of a computed key,
  // and "(({" as a type literal, whose computed keys are expressions.
  ExtraRange properties = fields::object_expression::properties.get(ctx.node(node));
  const uint32_t* list = ctx.entries(properties);
  // {p: (a < b), [c > (d, e)]: f}: as in an array literal.
  uint32_t guarded = guardedListPrefix(ctx, list, properties.count, node_none, true);
  bool pattern_read = ctx.type_guard == type_guard_shift && ctx.w.lastByte() == '(' && (flags & comments_done) == 0 &&
                      mayCloseTypeArguments(ctx, node) && !holdsComparisonValue(ctx, node, guarded);
  EnterNode entry(ctx, node, flags, start == 1 || start == 2 || pattern_read);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  // TypeScript reads a spread's argument and a method's parameters with no
  // `in` where the literal has none (a `for` head); a value reads with it.
  PrintFlags property_flags = list_element | (flags & pattern_target) | ctx.typeScriptNoIn(flags);
  w.writeByte('{');
  emitInnerComments(ctx, node);
  // A try at type arguments reads the braces as a type literal.
  bool tried_in_braces = ctx.tried_in_braces;
  ctx.tried_in_braces = ctx.type_argument_try;
  if (properties.count != 0) {
    w.prettySpace();
    bool raised = false;
    for (uint32_t i = 0; i < properties.count; ++i) {
      printListItem(ctx, list[i], property_flags, i < guarded);
      if (i + 1 < properties.count) {
        w.writeByte(',');
        separateListItem(ctx, raised);
      } else if (ctx.deferred != node_none) {
        flushDeferredComments(ctx);
      }
    }
    restoreListIndent(ctx, raised);
    if (!w.endsWithNewline()) w.prettySpace();
  }
  ctx.tried_in_braces = tried_in_braces;
  w.writeByte('}');
}

void print_array_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  bool pattern = (flags & pattern_target) != 0;
  // TypeScript reads an array literal's elements with no `in` where the
  // literal has none (a `for` head): for (x = [(a in b)];;).
  PrintFlags element_flags = list_element | ctx.typeScriptNoIn(flags);
  w.writeByte('[');
  emitInnerComments(ctx, node);
  ExtraRange elements = fields::array_expression::elements.get(ctx.node(node));
  const uint32_t* list = ctx.entries(elements);
  bool raised = false;
  // In a target too: for ([b = (x < y), [<T>z]] of a).
  uint32_t guarded = guardedListPrefix(ctx, list, elements.count, node_none);
  for (uint32_t i = 0; i < elements.count; ++i) {
    if (pattern) {
      NodeIndex wrapped = ctx.wrapped_binary;
      if (i < guarded && list[i] != node_none) [[unlikely]]
        ctx.wrapped_binary = lessThanAtEnd(ctx, list[i]);
      emitAssignmentTarget(ctx, list[i], element_flags);
      ctx.wrapped_binary = wrapped;
    } else {
      printListItem(ctx, list[i], level_assignment | element_flags, i < guarded && list[i] != node_none);
    }
    if (i + 1 < elements.count) {
      w.writeByte(',');
      separateListItem(ctx, raised, list[i + 1] == node_none);
    } else if (ctx.deferred != node_none) {
      flushDeferredComments(ctx);
    }
  }
  restoreListIndent(ctx, raised);
  // [a, ,] keeps its length.
  closeArrayBracket(ctx, elements, node_none);
}

void print_object_property(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  NodeIndex key = fields::object_property::key.get(n);
  NodeIndex value = fields::object_property::value.get(n);
  bool computed = fields::object_property::computed.get(n);
  PropertyKind kind = fields::object_property::kind.get(n);
  if ((fields::object_property::method.get(n) || kind != PropertyKind::init) && ctx.is(value, NodeKind::function)) {
    const Node& function = ctx.node(value);
    if (kind == PropertyKind::get) {
      w.writeToken("get ");
    } else if (kind == PropertyKind::set) {
      w.writeToken("set ");
    } else {
      if (fields::function::async.get(function)) w.writeToken("async ");
      if (fields::function::generator.get(function)) w.writeByte('*');
    }
    // No line may end after "async"; after the "[" of a computed key one
    // may.
    if (fields::function::async.get(function) && !computed) ctx.inline_leading = key;
    emitObjectKey(ctx, key, computed);
    ctx.inline_leading = node_none;
    emitMethodValue(ctx, value, flags & no_in);
    return;
  }
  if (fields::object_property::shorthand.get(n)) {
    // {a} and the pattern form {a = 1} print their value alone.
    NodeIndex target =
        ctx.is(value, NodeKind::assignment_pattern) ? fields::assignment_pattern::left.get(ctx.node(value)) : value;
    if (sameIdentifierName(ctx, key, target)) {
      emitPropertyValue(ctx, value, flags);
      return;
    }
  }
  emitKeyBeforeColon(ctx, key, computed);
  emitPropertyValue(ctx, value, flags);
}

}  // namespace zelk
