// Shared printing helpers: comma lists, keys, names and assignment targets.
#include "zelk/printer/helpers.h"

#include <cstring>

#include "zelk/lexer/text.h"
#include "zelk/lexer/unicode.h"
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

/// Type levels: a type child whose level is below the required one is
/// parenthesized.
uint8_t typeLevel(NodeKind kind) {
  switch (kind) {
    case NodeKind::ts_conditional_type:
    case NodeKind::ts_infer_type:
    case NodeKind::ts_function_type:
    case NodeKind::ts_constructor_type:
    case NodeKind::ts_type_predicate:  // `this is T[]` is a predicate of `T[]`
      return 1;
    case NodeKind::ts_union_type:
      return 2;
    case NodeKind::ts_intersection_type:
      return 3;
    case NodeKind::ts_type_operator:
      return 4;
    default:
      return 5;
  }
}

/// Whether the member access or call starts with an array or object literal.
bool startsWithLiteral(const PrintContext& ctx, NodeIndex node) {
  for (NodeIndex n = node; n != node_none;) {
    const Node& e = ctx.node(n);
    switch (e.kind) {
      case NodeKind::member_expression:
        n = fields::member_expression::object.get(e);
        break;
      case NodeKind::call_expression:
        n = fields::call_expression::callee.get(e);
        break;
      case NodeKind::array_expression:
      case NodeKind::object_expression:
        return true;
      default:
        return false;
    }
  }
  return false;
}

/// A target in parentheses: (a as T) = b; the flags hold no pattern_target.
void parenthesizedTarget(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  ctx.w.writeByte('(');
  printNode(ctx, node, flags);
  ctx.w.writeByte(')');
}

/// The child whose text ends the node's text, or node_none when the node
/// ends with a token of its own. May name a child that its parent
/// parenthesizes; the answer then errs towards parentheses.
NodeIndex lastChild(const PrintContext& ctx, NodeIndex node) {
  const Node& n = ctx.node(node);
  auto last = [&](ExtraRange list) { return list.count == 0 ? node_none : ctx.entries(list)[list.count - 1]; };
  switch (n.kind) {
    case NodeKind::binary_expression:
      return fields::binary_expression::right.get(n);
    case NodeKind::logical_expression:
      return fields::logical_expression::right.get(n);
    case NodeKind::assignment_expression:
      return fields::assignment_expression::value.get(n);
    case NodeKind::conditional_expression:
      return fields::conditional_expression::alternate.get(n);
    case NodeKind::sequence_expression:
      return last(fields::sequence_expression::expressions.get(n));
    case NodeKind::unary_expression:
      return fields::unary_expression::argument.get(n);
    case NodeKind::update_expression:
      return fields::update_expression::prefix.get(n) ? fields::update_expression::argument.get(n) : node_none;
    case NodeKind::await_expression:
      return fields::await_expression::argument.get(n);
    case NodeKind::yield_expression:
      return fields::yield_expression::argument.get(n);
    case NodeKind::spread_element:
      return fields::spread_element::argument.get(n);
    case NodeKind::arrow_function:
      return fields::arrow_function::expression_body.get(n) ? fields::arrow_function::body.get(n) : node_none;
    case NodeKind::ts_as_expression:
      return fields::ts_as_expression::type.get(n);
    case NodeKind::ts_satisfies_expression:
      return fields::ts_satisfies_expression::type.get(n);
    case NodeKind::ts_type_assertion:
      return fields::ts_type_assertion::expression.get(n);
    case NodeKind::chain_expression:
      return fields::chain_expression::chain.get(n);
    case NodeKind::member_expression: {
      NodeIndex property = fields::member_expression::property.get(n);
      bool bare = !fields::member_expression::computed.get(n) || !bareComputedName(ctx, property).empty();
      return bare ? property : node_none;
    }
    case NodeKind::ts_type_annotation:
      return fields::ts_type_annotation::type.get(n);
    case NodeKind::binding_identifier:
      return fields::binding_identifier::ann.get(n);
    case NodeKind::binding_property:
      return fields::binding_property::value.get(n);
    case NodeKind::object_property:
      return fields::object_property::method.get(n) ? node_none : fields::object_property::value.get(n);
    case NodeKind::assignment_pattern:
      return fields::assignment_pattern::right.get(n);
    case NodeKind::variable_declarator: {
      NodeIndex init = fields::variable_declarator::init.get(n);
      return init != node_none ? init : fields::variable_declarator::id.get(n);
    }
    case NodeKind::ts_union_type:
      return last(fields::ts_union_type::types.get(n));
    case NodeKind::ts_intersection_type:
      return last(fields::ts_intersection_type::types.get(n));
    case NodeKind::ts_function_type:
      return fields::ts_function_type::ret.get(n);
    case NodeKind::ts_constructor_type:
      return fields::ts_constructor_type::ret.get(n);
    case NodeKind::ts_conditional_type:
      return fields::ts_conditional_type::false_type.get(n);
    case NodeKind::ts_type_operator:
      return fields::ts_type_operator::type.get(n);
    case NodeKind::ts_infer_type:
      return fields::ts_infer_type::type_parameter.get(n);
    case NodeKind::ts_type_parameter: {
      NodeIndex constraint = fields::ts_type_parameter::constraint.get(n);
      return constraint != node_none ? constraint : fields::ts_type_parameter::name.get(n);
    }
    case NodeKind::ts_type_predicate: {
      NodeIndex type = fields::ts_type_predicate::type.get(n);
      return type != node_none ? type : fields::ts_type_predicate::parameter_name.get(n);
    }
    case NodeKind::ts_type_reference:
      return fields::ts_type_reference::targs.get(n) == node_none ? fields::ts_type_reference::name.get(n) : node_none;
    case NodeKind::ts_qualified_name:
      return fields::ts_qualified_name::right.get(n);
    case NodeKind::ts_type_query:
      return fields::ts_type_query::targs.get(n) == node_none ? fields::ts_type_query::expression_name.get(n)
                                                              : node_none;
    case NodeKind::ts_literal_type:
      return fields::ts_literal_type::literal.get(n);
    case NodeKind::ts_rest_type:
      return fields::ts_rest_type::type.get(n);
    case NodeKind::ts_jsdoc_nullable_type:
      return fields::ts_jsdoc_nullable_type::postfix.get(n) ? node_none : fields::ts_jsdoc_nullable_type::type.get(n);
    case NodeKind::ts_jsdoc_non_nullable_type:
      return fields::ts_jsdoc_non_nullable_type::postfix.get(n) ? node_none
                                                                : fields::ts_jsdoc_non_nullable_type::type.get(n);
    default:
      return node_none;
  }
}

}  // namespace

void emitTypeBeforeWord(PrintContext& ctx, NodeIndex type, uint8_t required, PrintFlags flags) {
  for (NodeIndex n = type; n != node_none; n = lastChild(ctx, n)) {
    if (!ctx.is(n, NodeKind::ts_type_reference) || fields::ts_type_reference::targs.get(ctx.node(n)) != node_none) {
      continue;
    }
    NodeIndex name = fields::ts_type_reference::name.get(ctx.node(n));
    if (ctx.is(name, NodeKind::identifier_reference) &&
        ctx.text(fields::identifier_reference::name.get(ctx.node(name))) == "asserts") {
      required = type_level_always;
      break;
    }
  }
  emitTypeChild(ctx, type, required, flags);
}

NodeIndex printedLastChild(const PrintContext& ctx, NodeIndex node) { return lastChild(ctx, node); }

void separateListItem(PrintContext& ctx, bool& raised, bool hole_next) {
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  // Comments waiting for the next item that end a line put the rest of the
  // list one level deeper; they go before the item (after its "(" when it
  // has one), where they read back as the trailing comments of the one
  // before or as its own. One that only holds a line end stays on the line
  // and raises nothing, as the item's own leading comment would not.
  if (ctx.pending_count != 0 && !hole_next && !raised && pendingEndsLine(ctx)) {
    raised = true;
    ++ctx.w.indent_level;
  }
  if (ctx.w.endsWithNewline()) {
    // A line comment ended the line: the rest continues one level deeper.
    if (!raised) {
      raised = true;
      ++ctx.w.indent_level;
      ctx.w.writeNewline();
    }
    return;
  }
  ctx.w.prettySpace();
}

void restoreListIndent(PrintContext& ctx, bool raised) {
  if (!raised) return;
  --ctx.w.indent_level;
  if (ctx.w.endsWithNewline()) ctx.w.writeNewline();
}

uint32_t guardedListPrefix(PrintContext& ctx, const uint32_t* items, uint32_t count, NodeIndex rest,
                           bool computed_keys) {
  if (!ctx.typescript()) return 0;
  uint32_t first = 0;
  while (first < count && !(items[first] != node_none && lessThanAtEnd(ctx, items[first]) != node_none)) ++first;
  if (first == count) return 0;
  if (rest != node_none && mayCloseTypeArguments(ctx, rest)) return count;
  for (uint32_t j = count; j-- > first + 1;) {
    NodeIndex item = items[j];
    if (computed_keys) {
      const Node& n = ctx.node(item);
      item = n.kind == NodeKind::object_property && fields::object_property::computed.get(n)
                 ? fields::object_property::key.get(n)
                 : node_none;
    }
    if (item != node_none && mayCloseTypeArguments(ctx, item)) return j;
  }
  return 0;
}

void printListItem(PrintContext& ctx, NodeIndex item, PrintFlags flags, bool guarded) {
  if (!guarded) {
    printNode(ctx, item, flags);
    return;
  }
  NodeIndex wrapped = ctx.wrapped_binary;
  ctx.wrapped_binary = lessThanAtEnd(ctx, item);
  printNode(ctx, item, flags);
  ctx.wrapped_binary = wrapped;
}

void emitCommaList(PrintContext& ctx, const uint32_t* items, uint32_t count, NodeIndex rest, PrintFlags flags) {
  PrintFlags item_flags = flags | list_element;
  bool raised = false;
  uint32_t guarded = guardedListPrefix(ctx, items, count, rest);
  for (uint32_t i = 0; i < count; ++i) {
    if (i + 1 < count) prefetchSubtree(ctx, items[i + 1]);
    printListItem(ctx, items[i], item_flags, i < guarded && items[i] != node_none);
    if (i + 1 < count || rest != node_none) {
      ctx.w.writeByte(',');
      separateListItem(ctx, raised, i + 1 < count && items[i + 1] == node_none);
    }
  }
  if (rest != node_none) printNode(ctx, rest, item_flags);
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  restoreListIndent(ctx, raised);
}

void writeInfixKeyword(PrintContext& ctx, std::string_view text) {
  ctx.w.writeToken(text);
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  if (!ctx.w.endsWithNewline()) ctx.w.requiredSpace();
}

uint8_t typeLevelOf(const PrintContext& ctx, NodeIndex node) {
  // `asserts x` with no type reads as a primary type: `asserts x | T`.
  if (ctx.is(node, NodeKind::ts_type_predicate) && fields::ts_type_predicate::type.get(ctx.node(node)) == node_none) {
    return typeLevel(NodeKind::ts_type_reference);
  }
  return typeLevel(ctx.kind(node));
}

void emitTypeChild(PrintContext& ctx, NodeIndex node, uint8_t required, PrintFlags flags) {
  if (node == node_none) return;
  if (typeLevelOf(ctx, node) >= required) {
    printNode(ctx, node, flags);
    return;
  }
  ConditionalTypesScope conditional_types(ctx, false);
  ctx.w.writeByte('(');
  printNode(ctx, node, flags);
  ctx.w.writeByte(')');
}

void emitPropertyKey(PrintContext& ctx, NodeIndex key, bool computed) {
  if (!computed) {
    printNode(ctx, key, 0);
    return;
  }
  ctx.w.writeByte('[');
  ctx.after_open_bracket = key;
  printNode(ctx, key, level_assignment);
  ctx.w.writeByte(']');
}

void emitObjectKey(PrintContext& ctx, NodeIndex key, bool computed) {
  std::string_view name = ctx.minify_syntax ? stringAsIdentifierName(ctx, key) : std::string_view{};
  // A computed "__proto__" defines a property; the bare name would set the
  // prototype.
  if (!name.empty() && !(computed && name == "__proto__")) {
    emitNodeText(ctx, key, name);
  } else {
    emitPropertyKey(ctx, key, computed);
  }
}

void emitKeyDeferringComments(PrintContext& ctx, NodeIndex key, bool computed) {
  NodeIndex trailing_deferral = ctx.trailing_deferral;
  ctx.trailing_deferral = key;
  emitObjectKey(ctx, key, computed);
  ctx.trailing_deferral = trailing_deferral;
}

void flushBeforeSpace(PrintContext& ctx, bool required) {
  flushDeferredComments(ctx);
  if (ctx.w.endsWithNewline()) return;
  if (required) {
    ctx.w.requiredSpace();
  } else {
    ctx.w.prettySpace();
  }
}

void emitInlineDecorators(PrintContext& ctx, ExtraRange decorators) {
  if (decorators.count == 0) return;
  OutputWriter& w = ctx.w;
  // The owner's mapping falls on its own first token.
  uint32_t marked_offset = w.marked_offset;
  bool mark_present = w.mark_present;
  for (uint32_t i = 0; i < decorators.count; ++i) {
    printNode(ctx, ctx.entries(decorators)[i], 0);
    if (w.pretty || i + 1 == decorators.count) w.requiredSpace();
  }
  w.marked_offset = marked_offset;
  w.mark_present = mark_present;
}

std::string_view stringAsIdentifierName(const PrintContext& ctx, NodeIndex node) {
  if (!ctx.is(node, NodeKind::string_literal)) return {};
  std::string_view value = ctx.text(fields::string_literal::value.get(ctx.node(node)));
  if (value.empty()) return {};
  for (size_t i = 0; i < value.size();) {
    Utf8Char c = decodeUtf8At(value.data(), value.size(), i);
    if (c.error != ErrorCode::none) return {};
    if (i == 0 ? !isIdentifierStart(c.code_point) : !isIdentifierPart(c.code_point)) return {};
    i += c.length;
  }
  return value;
}

std::string_view bareComputedName(const PrintContext& ctx, NodeIndex property) {
  // Where TypeScript tries type arguments up to a ">", "]" ends the try
  // after "<<" and ".b" reads on.
  return ctx.minify_syntax && !ctx.type_argument_try ? stringAsIdentifierName(ctx, property) : std::string_view{};
}

void emitNodeText(PrintContext& ctx, NodeIndex node, std::string_view text) {
  uint32_t first = emitOwnLeadingComments(ctx, node);
  ctx.w.markSourcePosition(ctx.span(node));
  ctx.w.writeToken(text);
  emitOwnTrailingComments(ctx, node, first);
}

namespace {

/// ({ a = b, c: ([d++][e]) = f } = g): @babel/parser takes an array or
/// object literal at the start of a member or call target for a pattern of
/// its own; such a target stands in parentheses.
bool literalLedTarget(const PrintContext& ctx, NodeIndex node) {
  return (ctx.is(node, NodeKind::member_expression) || ctx.is(node, NodeKind::call_expression)) &&
         startsWithLiteral(ctx, node);
}

}  // namespace

void emitAssignmentTarget(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (node == node_none) return;
  // "(a as T) = b": a wrapper that ends with or holds a type is bracketed.
  if (wrapperHoldsType(ctx.kind(node))) {
    parenthesizedTarget(ctx, node, flags);
    return;
  }
  if (literalLedTarget(ctx, node)) {
    parenthesizedTarget(ctx, node, flags);
    return;
  }
  NodeKind kind = ctx.kind(node);
  if (kind == NodeKind::object_expression || kind == NodeKind::array_expression) flags |= pattern_target;
  printNode(ctx, node, flags);
}

void emitRestArgument(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (literalLedTarget(ctx, node)) {
    parenthesizedTarget(ctx, node, 0);
    return;
  }
  printNode(ctx, node, flags);
}

void closeArrayBracket(PrintContext& ctx, ExtraRange elements, NodeIndex rest) {
  // A final hole keeps the array's length.
  if (rest == node_none && elements.count != 0 && ctx.entries(elements)[elements.count - 1] == node_none) {
    ctx.w.writeByte(',');
  }
  ctx.w.writeByte(']');
}

std::string_view identifierName(const PrintContext& ctx, NodeIndex node) {
  if (node == node_none || !inFamily(ctx.kind(node), kind_family::name_node)) return {};
  return ctx.text(nameOfNameNode(ctx.node(node)));
}

namespace {

constexpr bool isTypeSyntax(NodeKind kind) {
  return kind == NodeKind::ts_type_argument_list || kind == NodeKind::ts_type_parameter_list ||
         kind == NodeKind::ts_type_assertion;
}

bool holdsTypeSyntax(const Node& n) { return isTypeSyntax(n.kind); }

/// Type syntax, or an operator whose text starts with ">".
bool holdsClosingToken(const Node& n) {
  switch (n.kind) {
    case NodeKind::binary_expression:
      switch (fields::binary_expression::operator_.get(n)) {
        case BinaryOperator::greater_than:
        case BinaryOperator::greater_equal:
        case BinaryOperator::shift_right:
        case BinaryOperator::shift_right_unsigned:
          return true;
        default:
          return false;
      }
    case NodeKind::assignment_expression: {
      AssignmentOperator op = fields::assignment_expression::operator_.get(n);
      return op == AssignmentOperator::shift_right_equal || op == AssignmentOperator::shift_right_unsigned_equal;
    }
    default:
      return isTypeSyntax(n.kind);
  }
}

/// Looks through a small subtree whole: 1 when a node of it holds, 0 when
/// none does, -1 when it has more than kSmallSubtree nodes. Most operands
/// asked about ("i < n") are small, and need no pass over the tree.
constexpr uint32_t kSmallSubtree = 16;

template <bool (*holds)(const Node&)>
int smallSubtreeHolds(const PrintContext& ctx, NodeIndex node) {
  NodeIndex stack[kSmallSubtree];
  uint32_t depth = 0;
  uint32_t seen = 0;
  bool overflow = false;
  auto push = [&](NodeIndex child) {
    if (child >= ctx.node_count) return;
    if (depth == kSmallSubtree) {
      overflow = true;
      return;
    }
    stack[depth++] = child;
  };
  push(node);
  while (depth != 0 && !overflow) {
    const Node& n = ctx.nodes[stack[--depth]];
    if (holds(n)) return 1;
    if (++seen > kSmallSubtree) return -1;
    forEachChildSlot(n, push, [&](ExtraRange list, bool) {
      for (uint32_t k = 0; k < list.count; ++k) push(ctx.entries(list)[k]);
    });
  }
  return overflow ? -1 : 0;
}

/// Whether a node of the subtree holds; a bit per node in `bits`, filled in
/// one pass over every node the first time a large subtree is asked about.
/// False when the bits cannot grow (the writer's failed flag is then set).
template <bool (*holds)(const Node&)>
bool subtreeHolds(PrintContext& ctx, ArenaList<uint64_t>& bits, NodeIndex node) {
  if (bits.length == 0) {
    if (int small = smallSubtreeHolds<holds>(ctx, node); small >= 0) return small == 1;
    // Children come before their parents.
    uint32_t words = (ctx.node_count + 63) / 64;
    if (words == 0 || bits.setCapacity(ctx.arena, words) != ErrorCode::none) {
      ctx.w.failed = words != 0;
      return false;
    }
    std::memset(bits.data, 0, sizeof(uint64_t) * words);
    bits.length = words;
    auto get = [&](NodeIndex n) { return n < ctx.node_count && ((bits.data[n / 64] >> (n % 64)) & 1) != 0; };
    for (uint32_t i = 0; i < ctx.node_count; ++i) {
      const Node& n = ctx.nodes[i];
      bool found = holds(n);
      if (!found) {
        forEachChildSlot(
            n, [&](NodeIndex child) { found = found || (child < i && get(child)); },
            [&](ExtraRange list, bool) {
              for (uint32_t k = 0; k < list.count && !found; ++k) {
                NodeIndex child = ctx.entries(list)[k];
                found = child < i && get(child);
              }
            });
      }
      if (found) bits.data[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
  return node < ctx.node_count && ((bits.data[node / 64] >> (node % 64)) & 1) != 0;
}

}  // namespace

bool containsTypeSyntax(PrintContext& ctx, NodeIndex node) {
  return subtreeHolds<holdsTypeSyntax>(ctx, ctx.type_syntax_bits, node);
}

bool mayCloseTypeArguments(PrintContext& ctx, NodeIndex node) {
  return ctx.typescript() && subtreeHolds<holdsClosingToken>(ctx, ctx.closing_token_bits, node);
}

NodeIndex lessThanAtEnd(const PrintContext& ctx, NodeIndex node, bool shift_only) {
  for (NodeIndex n = node; n != node_none; n = lastChild(ctx, n)) {
    if (!ctx.is(n, NodeKind::binary_expression)) continue;
    BinaryOperator op = fields::binary_expression::operator_.get(ctx.node(n));
    if ((op == BinaryOperator::less_than && !shift_only) || op == BinaryOperator::shift_left) return n;
  }
  return node_none;
}

bool closesOwnAngle(PrintContext& ctx, NodeIndex type) {
  if (ctx.is(type, NodeKind::ts_template_literal_type)) {
    return fields::ts_template_literal_type::types.get(ctx.node(type)).count != 0;
  }
  return containsTypeSyntax(ctx, type);
}

bool readsAsTypeParameters(const PrintContext& ctx, NodeIndex type) {
  const Node& n = ctx.node(type);
  switch (n.kind) {
    case NodeKind::ts_any_keyword:
    case NodeKind::ts_unknown_keyword:
    case NodeKind::ts_never_keyword:
    case NodeKind::ts_undefined_keyword:
    case NodeKind::ts_string_keyword:
    case NodeKind::ts_number_keyword:
    case NodeKind::ts_bigint_keyword:
    case NodeKind::ts_boolean_keyword:
    case NodeKind::ts_symbol_keyword:
    case NodeKind::ts_object_keyword:
    case NodeKind::ts_intrinsic_keyword:
      return true;
    case NodeKind::ts_type_operator:
      // keyof T, unique symbol: two of them.
      return readsAsTypeParameters(ctx, fields::ts_type_operator::type.get(n));
    case NodeKind::ts_infer_type:
      // infer U, asserts x: a word before a name, as keyof T.
      return true;
    case NodeKind::ts_type_predicate:
      return fields::ts_type_predicate::asserts.get(n);
    case NodeKind::ts_type_reference:
      // in, out and const too: a modifier before no name reads as one.
      return fields::ts_type_reference::targs.get(n) == node_none &&
             ctx.is(fields::ts_type_reference::name.get(n), NodeKind::identifier_reference);
    default:
      return false;
  }
}

bool leadsPastAssertion(const PrintContext& ctx, NodeIndex node) {
  NodeIndex assertion = leadingTypeAssertion(ctx, node);
  return assertion != node_none &&
         !readsAsTypeParameters(ctx, fields::ts_type_assertion::type.get(ctx.node(assertion)));
}

NodeIndex leftSpineChild(const PrintContext& ctx, NodeIndex node) {
  const Node& x = ctx.node(node);
  switch (x.kind) {
    case NodeKind::member_expression:
      return fields::member_expression::object.get(x);
    case NodeKind::call_expression:
      return fields::call_expression::callee.get(x);
    case NodeKind::tagged_template_expression:
      return fields::tagged_template_expression::tag.get(x);
    case NodeKind::chain_expression:
      return fields::chain_expression::chain.get(x);
    case NodeKind::ts_non_null_expression:
      return fields::ts_non_null_expression::expression.get(x);
    default:
      return node_none;
  }
}

NodeIndex leadingTypeAssertion(const PrintContext& ctx, NodeIndex node) {
  for (NodeIndex n = node; n != node_none;) {
    NodeKind kind = ctx.kind(n);
    if (kind == NodeKind::ts_type_assertion) return n;
    n = kind == NodeKind::binary_expression ? fields::binary_expression::left.get(ctx.node(n)) : leftSpineChild(ctx, n);
  }
  return node_none;
}

bool opensArguments(const PrintContext& ctx, NodeIndex operand) {
  for (NodeIndex n = operand; n != node_none; n = leftSpineChild(ctx, n)) {
    switch (ctx.kind(n)) {
      case NodeKind::identifier_reference: {
        // The words as and satisfies read as operators there.
        std::string_view name = identifierName(ctx, n);
        return n == operand && (name == "as" || name == "satisfies");
      }
      case NodeKind::template_literal:
      case NodeKind::regexp_literal:
      case NodeKind::sequence_expression:
      case NodeKind::arrow_function:
      case NodeKind::binary_expression:
      case NodeKind::logical_expression:
      case NodeKind::conditional_expression:
      case NodeKind::assignment_expression:
      case NodeKind::yield_expression:
      case NodeKind::ts_as_expression:
      case NodeKind::ts_satisfies_expression:
        return true;
      case NodeKind::unary_expression:
      case NodeKind::await_expression:
      case NodeKind::update_expression:
      case NodeKind::ts_type_assertion:
      case NodeKind::ts_instantiation_expression:
        // In parentheses as the start of a member access or call; at the
        // start, an operand of a prefix level.
        return n != operand;
      default:
        break;
    }
  }
  return false;
}

bool sameIdentifierName(const PrintContext& ctx, NodeIndex a, NodeIndex b) {
  std::string_view x = identifierName(ctx, a);
  std::string_view y = identifierName(ctx, b);
  return x.data() != nullptr && y.data() != nullptr && x == y;
}

}  // namespace zelk
