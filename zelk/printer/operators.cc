// Operator expressions: each asks for parentheses exactly when its own
// precedence is below the level its position requires, and gives its
// operands the levels they need ("a - (b - c)", "(a ** b) ** c",
// "(a ?? b) || c"). Parentheses of the source are never reused.
#include <array>

#include "zelk/lexer/keywords.h"
#include "zelk/lexer/token_enums.h"
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

// An operator's precedence is its token's.
constexpr uint32_t kBinaryOperatorCount = NodeEnumTraits<BinaryOperator>::count;
constexpr std::array<uint8_t, kBinaryOperatorCount> kBinaryPrecedence = [] {
  std::array<uint8_t, kBinaryOperatorCount> levels{};
  for (uint32_t i = 0; i < kBinaryOperatorCount; ++i) {
    levels[i] = static_cast<uint8_t>(tokenPrecedence(tokenOfEnum(static_cast<BinaryOperator>(i))));
  }
  return levels;
}();
// The levels the printer names are the token table's precedences.
static_assert(level_assignment == tokenPrecedence(tok::equal) && level_nullish_or == tokenPrecedence(tok::pipe_pipe) &&
              level_nullish_or == tokenPrecedence(tok::question_question) &&
              level_and == tokenPrecedence(tok::ampersand_ampersand) &&
              level_relational == tokenPrecedence(tok::less_than));

uint8_t binaryOperatorPrecedence(BinaryOperator op) {
  auto i = static_cast<uint8_t>(op);
  return i < kBinaryOperatorCount ? kBinaryPrecedence[i] : level_always;
}

/// Whether the left operand of this operator gets member_operand.
bool leftIsMemberOperand(const PrintContext& ctx, BinaryOperator op) {
  switch (op) {
    case BinaryOperator::less_than:
    case BinaryOperator::greater_than:
    case BinaryOperator::greater_equal:
    case BinaryOperator::plus:
    case BinaryOperator::minus:
    case BinaryOperator::shift_right:
    case BinaryOperator::shift_right_unsigned:
    case BinaryOperator::percent:  // (f<T>) % a: "%" after ">" reads as an operand to @babel/parser
      return true;
    case BinaryOperator::less_equal:
    case BinaryOperator::shift_left:
      // (f<T>) <= a in TSX: after type arguments @babel/parser reads "<"
      // as the start of an element.
      return ctx.w.jsx && ctx.typescript();
    default:
      return false;
  }
}

constexpr bool startsWithLowercase(std::string_view text) { return !text.empty() && text[0] >= 'a' && text[0] <= 'z'; }

uint8_t logicalLevel(LogicalOperator op) { return static_cast<uint8_t>(tokenPrecedence(tokenOfEnum(op))); }

/// The level of a logical operand: "??" never mixes with "||" or "&&"
/// without parentheses, on either side.
uint8_t logicalOperandLevel(const PrintContext& ctx, NodeIndex operand, LogicalOperator op, uint8_t level) {
  if (!ctx.is(operand, NodeKind::logical_expression)) return level;
  bool inner_nullish =
      fields::logical_expression::operator_.get(ctx.node(operand)) == LogicalOperator::question_question;
  return inner_nullish != (op == LogicalOperator::question_question) ? level_always : level;
}

// Parentheses kept by the parse: no level rule of their own.
void emitKeptParentheses(PrintContext& ctx, NodeIndex node, PrintFlags flags, NodeIndex inner) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ConditionalTypesScope conditional_types(ctx, false);
  ctx.w.writeByte('(');
  printNode(ctx, inner, 0);
  ctx.w.writeByte(')');
}

}  // namespace

namespace {

/// What the text of an operand ends with that the token after it could
/// continue.
enum class OpenEnd : uint8_t { none, type, jsx };

/// Follows the operand's right end: the type of an `as` or `satisfies`
/// would take a "<" as its type arguments, a "|" or "&" as a union or
/// intersection, a "?" as a nullable type; a JSX element a "<" as a second
/// element.
OpenEnd openEnd(const PrintContext& ctx, NodeIndex operand) {
  bool under_prefix = false;
  for (NodeIndex n = operand; n != node_none;) {
    const Node& node = ctx.node(n);
    switch (node.kind) {
      case NodeKind::binary_expression:
        n = fields::binary_expression::right.get(node);
        continue;
      case NodeKind::logical_expression:
        n = fields::logical_expression::right.get(node);
        continue;
      case NodeKind::assignment_expression:
        n = fields::assignment_expression::value.get(node);
        continue;
      case NodeKind::conditional_expression:
        n = fields::conditional_expression::alternate.get(node);
        continue;
      case NodeKind::unary_expression:
        n = fields::unary_expression::argument.get(node);
        under_prefix = true;
        continue;
      case NodeKind::await_expression:
        n = fields::await_expression::argument.get(node);
        under_prefix = true;
        continue;
      case NodeKind::ts_as_expression:
      case NodeKind::ts_satisfies_expression:
        // A prefix operand of this level is parenthesized already.
        return under_prefix ? OpenEnd::none : OpenEnd::type;
      case NodeKind::jsx_element:
      case NodeKind::jsx_fragment:
        return OpenEnd::jsx;
      default:
        return OpenEnd::none;
    }
  }
  return OpenEnd::none;
}

}  // namespace

bool endsInAsyncArrowHead(const PrintContext& ctx, NodeIndex node, uint8_t level) {
  for (NodeIndex n = node; n != node_none;) {
    const Node& x = ctx.node(n);
    switch (x.kind) {
      case NodeKind::sequence_expression: {
        // From assignment level up a sequence stands in parentheses.
        ExtraRange list = fields::sequence_expression::expressions.get(x);
        if (level >= level_assignment || list.count == 0) return false;
        n = ctx.entries(list)[list.count - 1];
        level = level_assignment;
        continue;
      }
      case NodeKind::assignment_expression:
        n = fields::assignment_expression::value.get(x);
        continue;
      case NodeKind::conditional_expression:
        n = fields::conditional_expression::alternate.get(x);
        continue;
      case NodeKind::yield_expression:
        n = fields::yield_expression::argument.get(x);
        continue;
      case NodeKind::arrow_function:
        if (!fields::arrow_function::expression_body.get(x)) return false;
        n = fields::arrow_function::body.get(x);
        continue;
      case NodeKind::call_expression: {
        NodeIndex callee = fields::call_expression::callee.get(x);
        return !fields::call_expression::optional.get(x) && fields::call_expression::targs.get(x) == node_none &&
               fields::call_expression::arguments.get(x).count == 0 && ctx.is(callee, NodeKind::identifier_reference) &&
               identifierName(ctx, callee) == "async";
      }
      default:
        return false;
    }
  }
  return false;
}

/// Whether a ">" written after the operand could close type arguments that
/// TypeScript tries after a "<" or "<<" of the operand: (a < b) > (c) would
/// read as a call a<b>(c), (a < b) > `x` as a tagged template.
bool endsWithLessThan(const PrintContext& ctx, NodeIndex operand) {
  if (!ctx.typescript() || !ctx.is(operand, NodeKind::binary_expression)) return false;
  BinaryOperator op = fields::binary_expression::operator_.get(ctx.node(operand));
  return op == BinaryOperator::less_than || op == BinaryOperator::shift_left;
}

/// Whether a "<" or "<<" ends the operand's chain of binary operators, where
/// a "|" or "&" after it could continue what TypeScript tries as type
/// arguments: a === a < b | c > `x` would read as a tagged template.
bool chainEndsWithLessThan(const PrintContext& ctx, NodeIndex operand) {
  for (NodeIndex n = operand; ctx.typescript() && ctx.is(n, NodeKind::binary_expression);
       n = fields::binary_expression::right.get(ctx.node(n))) {
    if (endsWithLessThan(ctx, n)) return true;
  }
  return false;
}

/// Whether the operand's text may end with a name, which a "<" after it
/// gives type arguments in TypeScript's try at them: c, a.c, !c, b + c;
/// with `literals`, or with a literal, which "<<" after it (read as the
/// type arguments of a missing name) does.
bool endsWithName(const PrintContext& ctx, NodeIndex operand, bool literals) {
  for (NodeIndex n = operand; n != node_none;) {
    const Node& x = ctx.node(n);
    switch (x.kind) {
      case NodeKind::identifier_reference:
        return true;
      case NodeKind::boolean_literal:
      case NodeKind::numeric_literal:
      case NodeKind::string_literal:
      case NodeKind::bigint_literal:
      case NodeKind::null_expression:
      case NodeKind::this_expression:
        return literals;
      case NodeKind::member_expression:
        return !fields::member_expression::computed.get(x);
      case NodeKind::chain_expression:
        n = fields::chain_expression::chain.get(x);
        continue;
      case NodeKind::binary_expression:
        n = fields::binary_expression::right.get(x);
        continue;
      case NodeKind::unary_expression:
        n = fields::unary_expression::argument.get(x);
        continue;
      case NodeKind::await_expression:
        n = fields::await_expression::argument.get(x);
        continue;
      default:
        return false;
    }
  }
  return false;
}

/// Whether the operator starts with ">", which can close type arguments.
constexpr bool startsWithGreaterThan(BinaryOperator op) {
  return op == BinaryOperator::greater_than || op == BinaryOperator::greater_equal ||
         op == BinaryOperator::shift_right || op == BinaryOperator::shift_right_unsigned;
}

uint8_t binaryPrecedence(const PrintContext& ctx, NodeIndex left, BinaryOperator op, PrintFlags flags) {
  // (-a) ** b and (a ** b) ** c.
  if (op == BinaryOperator::star_star) return level_postfix;
  if (startsWithGreaterThan(op) && endsWithLessThan(ctx, left)) return level_always;
  switch (op) {
    case BinaryOperator::less_than:
    case BinaryOperator::shift_left:
      // (a < b) < c >> (d): TypeScript would take "<c>" as the type
      // arguments of b, and the second ">" as the end of a's; after "<<"
      // it reads the words on as type parameters ((a << b) << (c >> d)).
      // A line break before the second operator keeps it from that, but
      // the printer need not keep one. Right after a ">" the "(" would
      // close them: a > b << c << d keeps its text.
      if (chainEndsWithLessThan(ctx, left) && (op == BinaryOperator::less_than || (flags & after_greater) == 0)) {
        return level_always;
      }
      [[fallthrough]];
    case BinaryOperator::less_equal:
      if (openEnd(ctx, left) != OpenEnd::none) return level_always;
      break;
    case BinaryOperator::pipe:
    case BinaryOperator::ampersand:
      // (a as T) | b: the type would take "| b" as a union member. And
      // (a < b) | c > (d): TypeScript would try "<b | c>" as type arguments.
      if (openEnd(ctx, left) == OpenEnd::type || chainEndsWithLessThan(ctx, left)) return level_always;
      break;
    default:
      break;
  }
  return binaryOperatorPrecedence(op);
}

namespace {

bool binaryParenthesize(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // Right after a ">" in a try at type arguments "(" would take them.
  if (node == ctx.wrapped_binary && (flags & after_greater) == 0) [[unlikely]]
    return true;
  const Node& n = ctx.node(node);
  BinaryOperator op = fields::binary_expression::operator_.get(n);
  if (binaryOperatorPrecedence(op) < levelOf(flags) || (op == BinaryOperator::in && (flags & no_in) != 0)) return true;
  // (readonly in a);: a statement that begins with a word such as readonly
  // or module and another word reads as a declaration.
  if (op != BinaryOperator::in && op != BinaryOperator:: instanceof) return false;
  uint8_t start = ctx.w.statement_start;
  if (start != 1 && start != 3) return false;
  NodeIndex left = fields::binary_expression::left.get(n);
  std::string_view name = ctx.is(left, NodeKind::identifier_reference) ? identifierName(ctx, left) : "";
  return !name.empty() && lookupKeyword(name.data(), name.size()) != tok::identifier_token;
}

ChainOperand binaryLeft(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  BinaryOperator op = fields::binary_expression::operator_.get(n);
  NodeIndex left = fields::binary_expression::left.get(n);
  // The left operand's trailing comments follow the operator, where they
  // read back as the right operand's.
  uint8_t level = binaryPrecedence(ctx, left, op, flags);
  PrintFlags left_flags = level | (flags & no_in) | list_element |
                          (leftIsMemberOperand(ctx, op) ? PrintFlags{member_operand} : PrintFlags{0});
  // The left operand starts the text: still right after the ">".
  if (level != level_always) left_flags |= flags & after_greater;
  // Inside a try at type arguments a name before "<" or "<<" reads on as
  // one with type arguments of its own; "(c) <<" ends the try, as a type in
  // parentheses takes none. A "<" ends it only where the try starts or in
  // parentheses: in brackets or braces it starts the next type or member
  // (a < [(c) < (f<T>).y, e > (f)]), and a ")" after it could close the
  // parentheses around them (a << ({p: ((c) < d), [e > ``]: f})).
  if ((op == BinaryOperator::less_than || op == BinaryOperator::shift_left) && ctx.type_argument_try &&
      (flags & after_greater) == 0 && endsWithName(ctx, left, op == BinaryOperator::shift_left)) [[unlikely]] {
    if (op == BinaryOperator::shift_left || node == ctx.tried_operand ||
        (ctx.w.lastByteBeforeComments() == '(' && !ctx.tried_in_braces)) {
      return {left, left_flags, kWrappedOperand};
    }
  }
  return {left, left_flags};
}

/// The level of a right operand: "**" groups to the right.
uint8_t rightLevel(BinaryOperator op) {
  uint8_t precedence = binaryOperatorPrecedence(op);
  return op == BinaryOperator::star_star ? precedence : precedence + 1;
}

/// The right operand of a "<" or "<<" that holds a ">" TypeScript's try at
/// type arguments could reach. Type syntax in it stands where the try
/// cannot reach it, after "<<" inside parentheses too, but for an operand
/// that starts with a type assertion, whose ">" the try takes as the end
/// of a generic function type's parameters. After "<<" so does what leads
/// to a ">" in parentheses the operand needs anyway: "(b as" would read as
/// parameters (a << ([] as 1 > /r/) as a<...>/r/); parentheses of the
/// guard's own would open such a list.
[[gnu::noinline]] void printTriedOperand(PrintContext& ctx, NodeIndex right, BinaryOperator op, PrintFlags flags) {
  bool shift = op == BinaryOperator::shift_left;
  bool type_syntax = containsTypeSyntax(ctx, right);
  uint8_t guard = ctx.type_guard;
  bool tried = ctx.type_argument_try;
  NodeIndex tried_operand = ctx.tried_operand;
  if (type_syntax || shift) ctx.type_guard = shift ? type_guard_shift : type_guard_less;
  ctx.type_argument_try = true;
  ctx.tried_operand = right;
  bool wrap = shift && type_syntax && leadingTypeAssertion(ctx, right) == node_none;
  printNode(ctx, right, (wrap ? level_always : rightLevel(op)) | (flags & (no_in | member_operand)));
  ctx.type_guard = guard;
  ctx.type_argument_try = tried;
  ctx.tried_operand = tried_operand;
}

/// Whether the source had a line break, or a comment holding one, between
/// the left operand and the operator after it.
bool sourceBreakBeforeOperator(const PrintContext& ctx, NodeIndex left, NodeIndex right) {
  const uint32_t from = ctx.span(left).end;
  const uint32_t to = ctx.span(right).start;
  if (ctx.tree.source == nullptr || from > to || to > ctx.tree.source_length) return false;
  const std::string_view gap(ctx.tree.source + from, to - from);
  for (size_t i = 0; i < gap.size(); ++i) {
    if (lineEndLength(gap, i) != 0) return true;
    if (gap[i] == '<') return false;
    if (gap[i] != '/' || i + 1 == gap.size()) continue;
    if (gap[i + 1] == '/') return true;  // a line comment ends with one
    if (gap[i + 1] != '*') continue;
    const size_t close = gap.find("*/", i + 2);
    if (hasLineEnd(gap.substr(i + 2, close == std::string_view::npos ? std::string_view::npos : close - i - 2))) {
      return true;
    }
    if (close == std::string_view::npos) return false;
    i = close + 1;
  }
  return false;
}

void finishBinary(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  BinaryOperator op = fields::binary_expression::operator_.get(n);
  NodeIndex right = fields::binary_expression::right.get(n);
  OutputWriter& w = ctx.w;
  std::string_view text = spelling(op);
  if (startsWithLowercase(text)) {
    w.requiredSpace();
    w.writeToken(text);
    spaceAfterToken(ctx, true);
  } else {
    // TypeScript reads a line end after ">" as the end of type arguments
    // (a < b >\n c is a<b> and c): when one of them would end a line, the
    // right operand's comments, and those waiting, go before the operator.
    // Those of a node on the operand's left spine count unless a "(" comes
    // first: printed after the operator, they read back as the operand's.
    // In a try at type arguments, right after ">" (or the ">" of ">=") the
    // operand opens with no parentheses the printer could leave out.
    PrintFlags right_flags = rightLevel(op) | (flags & (no_in | member_operand));
    if ((op == BinaryOperator::greater_than || op == BinaryOperator::greater_equal) && ctx.type_argument_try) {
      right_flags |= after_greater;
    }
    bool comments_ahead = false;
    if (startsWithGreaterThan(op) && ctx.comments_enabled && ctx.typescript()) [[unlikely]] {
      comments_ahead = emitSpineCommentsAhead(ctx, right, right_flags);
    }
    // a > b << c\n<< (d >> e): after "<<" TypeScript reads the words on as
    // type parameters, and "<<" as the start of type arguments of their own
    // but at a line start, up to a ">" in the right operand; right after a
    // ">" parentheses would close the ones tried before it.
    if (op == BinaryOperator::shift_left && (flags & after_greater) != 0 &&
        chainEndsWithLessThan(ctx, fields::binary_expression::left.get(n)) && mayCloseTypeArguments(ctx, right))
        [[unlikely]] {
      w.writeNewline();
    } else if ((op == BinaryOperator::less_than || op == BinaryOperator::shift_left) && ctx.type_argument_try &&
               sourceBreakBeforeOperator(ctx, fields::binary_expression::left.get(n), right)) [[unlikely]] {
      // Inside a try at type arguments a line break before "<" is what
      // keeps a name read as a type from taking type arguments there, or
      // ends a type member; the source had one, and parentheses need not
      // stop a try that started outside them.
      w.writeNewline();
    } else if (w.pending_spaces == 0) {
      w.prettySpace();
    }
    // "a<T> >= b", "<a/> > b": a closing ">" must not fuse with the operator.
    if (w.pending_spaces == 0 && w.lastByte() == '>' && (text[0] == '=' || text[0] == '>')) w.pending_spaces = 1;
    w.writeToken(text);
    spaceAfterToken(ctx, false);
    if (comments_ahead) [[unlikely]] {
      printNode(ctx, right, right_flags);
      endCommentsAhead(ctx);
      return;
    }
    // TypeScript tries type arguments after "<" and "<<" (reading "<<" as
    // "<" and the start of a generic function type), leniently up to a
    // ">".
    if ((op == BinaryOperator::less_than || op == BinaryOperator::shift_left) && mayCloseTypeArguments(ctx, right))
        [[unlikely]] {
      printTriedOperand(ctx, right, op, flags);
      return;
    }
    printNode(ctx, right, right_flags);
    return;
  }
  printNode(ctx, right, rightLevel(op) | (flags & (no_in | member_operand)));
}

bool logicalParenthesize(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  return logicalLevel(fields::logical_expression::operator_.get(ctx.node(node))) < levelOf(flags);
}

ChainOperand logicalLeft(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  LogicalOperator op = fields::logical_expression::operator_.get(n);
  NodeIndex left = fields::logical_expression::left.get(n);
  return {left, logicalOperandLevel(ctx, left, op, logicalLevel(op)) | (flags & no_in) | list_element};
}

void finishLogical(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  LogicalOperator op = fields::logical_expression::operator_.get(n);
  NodeIndex right = fields::logical_expression::right.get(n);
  ctx.w.prettySpace();
  ctx.w.writeToken(spelling(op));
  spaceAfterToken(ctx, false);
  printNode(ctx, right, logicalOperandLevel(ctx, right, op, logicalLevel(op) + 1) | (flags & no_in));
}

}  // namespace

const ChainSteps binary_chain_steps = {binaryParenthesize, binaryLeft, finishBinary};
const ChainSteps logical_chain_steps = {logicalParenthesize, logicalLeft, finishLogical};

namespace {

/// Whether the operand's text starts with "import.meta" and goes on as a
/// type would (import.meta.a, import.meta[a], !import.meta, import.meta!,
/// <T>import.meta).
bool startsWithImportMeta(const PrintContext& ctx, NodeIndex operand) {
  for (NodeIndex n = operand; n != node_none;) {
    const Node& x = ctx.node(n);
    switch (x.kind) {
      case NodeKind::meta_property:
        return identifierName(ctx, fields::meta_property::meta.get(x)) == "import";
      case NodeKind::member_expression:
        n = fields::member_expression::object.get(x);
        break;
      case NodeKind::call_expression:
        n = fields::call_expression::callee.get(x);
        break;
      case NodeKind::tagged_template_expression:
        n = fields::tagged_template_expression::tag.get(x);
        break;
      case NodeKind::chain_expression:
        n = fields::chain_expression::chain.get(x);
        break;
      case NodeKind::ts_non_null_expression:
        n = fields::ts_non_null_expression::expression.get(x);
        break;
      case NodeKind::unary_expression:
        n = fields::unary_expression::argument.get(x);
        break;
      case NodeKind::ts_type_assertion:
        n = fields::ts_type_assertion::expression.get(x);
        break;
      default:
        return false;
    }
  }
  return false;
}

/// Whether a "<" or "<<" ends the node's text with "import.meta" after it:
/// TypeScript, trying type arguments there, reads an import type that
/// takes the ")" after it as its own, so that one pair of parentheses
/// around the node does not end the attempt ((a < import.meta) > (b) reads
/// as a call). The right operands that bind tighter are all that stand
/// without parentheses of their own: a few at most.
bool importTypeAtEnd(const PrintContext& ctx, NodeIndex node) {
  for (NodeIndex n = node;;) {
    const Node& b = ctx.node(n);
    BinaryOperator op = fields::binary_expression::operator_.get(b);
    NodeIndex right = fields::binary_expression::right.get(b);
    if ((op == BinaryOperator::less_than || op == BinaryOperator::shift_left) && startsWithImportMeta(ctx, right)) {
      return true;
    }
    if (!ctx.is(right, NodeKind::binary_expression) ||
        binaryOperatorPrecedence(fields::binary_expression::operator_.get(ctx.node(right))) <=
            binaryOperatorPrecedence(op)) {
      return false;
    }
    n = right;
  }
}

}  // namespace

void print_binary_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (ctx.typescript() && (flags & comments_done) == 0 && binaryParenthesize(ctx, node, flags) &&
      importTypeAtEnd(ctx, node)) [[unlikely]] {
    // A second pair for the import type to take.
    ctx.w.writeByte('(');
    printChainNode(ctx, node, flags, binary_chain_steps);
    ctx.w.writeByte(')');
    if (ctx.pending_count != 0 && (flags & list_element) == 0) placePendingAtNodeEnd(ctx);
    return;
  }
  printChainNode(ctx, node, flags, binary_chain_steps);
}

void print_logical_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, logical_chain_steps);
}

namespace {

/// The "<<" that ends a conditional's test where the consequent may close
/// type arguments: after "<<" TypeScript tries type arguments that start
/// with a generic function type, reads "?" there as a nullable type, and so
/// goes on into the consequent (a << b ? <T[]>(c) : d). After "<" the "?"
/// ends the attempt, but inside a try at type arguments, where a list (a
/// tuple for [...]) takes "<" as the start of a generic function type too.
NodeIndex shiftBeforeConsequent(PrintContext& ctx, NodeIndex test, const Node& n) {
  if (!ctx.typescript()) return node_none;
  NodeIndex shift = lessThanAtEnd(ctx, test, !ctx.type_argument_try);
  if (shift == node_none || !mayCloseTypeArguments(ctx, fields::conditional_expression::consequent.get(n))) {
    return node_none;
  }
  return shift;
}

}  // namespace

void print_conditional_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_assignment || (flags & member_operand) != 0);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  // (a as T) ? --b : c: after a type, "?" reads as a nullable type.
  NodeIndex test = fields::conditional_expression::test.get(n);
  uint8_t test_level = openEnd(ctx, test) == OpenEnd::type ? level_always : level_nullish_or;
  // The trailing comments of the test and the consequent follow "?" and
  // ":", where they read back as the next operand's.
  if ((ctx.type_guard != 0 && !leadsPastAssertion(ctx, test)) ||
      (ctx.type_argument_try && (flags & after_greater) == 0 && ctx.is(test, NodeKind::identifier_reference) &&
       (w.lastByteBeforeComments() == '(' || ctx.after_open_paren == node))) [[unlikely]] {
    // Under a type guard "(c ?" would read as an optional parameter, and so
    // would a name right after "(" anywhere a try at type arguments reaches
    // (x < (c ? a > as : b)).
    printWrappedOperand(ctx, test, list_element);
  } else if (ctx.typescript() &&
             (ctx.is(test, NodeKind::object_expression) || ctx.is(test, NodeKind::array_expression)) &&
             (w.lastByte() == '(' || ctx.after_open_paren == node)) [[unlikely]] {
    // In "({} ? z : import.meta)) {" TypeScript reads "({}?" as an optional
    // parameter and the rest as an arrow function missing its "=>". A "("
    // of a call or a statement head is not told apart, harmlessly.
    printWrappedOperand(ctx, test, list_element);
  } else if (NodeIndex shift = shiftBeforeConsequent(ctx, test, n); shift != node_none) [[unlikely]] {
    NodeIndex wrapped = ctx.wrapped_binary;
    ctx.wrapped_binary = shift;
    printNode(ctx, test, test_level | (flags & no_in) | list_element);
    ctx.wrapped_binary = wrapped;
  } else {
    printNode(ctx, test, test_level | (flags & no_in) | list_element);
  }
  w.prettySpace();
  w.writeByte('?');
  spaceAfterToken(ctx, false);
  // "in" is allowed between "?" and ":" even in a for head.
  NodeIndex consequent = fields::conditional_expression::consequent.get(n);
  if (ctx.typeScriptReads() && endsInAsyncArrowHead(ctx, consequent, level_assignment)) [[unlikely]] {
    printWrappedOperand(ctx, consequent, list_element);
  } else {
    printNode(ctx, consequent, level_assignment | list_element);
  }
  w.prettySpace();
  w.writeByte(':');
  spaceAfterToken(ctx, false);
  printNode(ctx, fields::conditional_expression::alternate.get(n), level_assignment | (flags & no_in));
}

void print_assignment_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  NodeIndex target = fields::assignment_expression::target.get(n);
  // ({a} = b); and () => ({a} = b): a statement or concise body may not
  // begin with "{".
  uint8_t start = ctx.w.statement_start;
  bool parenthesize =
      levelOf(flags) > level_assignment || ((start == 1 || start == 2) && ctx.is(target, NodeKind::object_pattern));
  EnterNode entry(ctx, node, flags, parenthesize);
  if (!entry) return;
  emitAssignmentTarget(ctx, target, list_element | (flags & no_in));
  ctx.w.prettySpace();
  ctx.w.writeToken(spelling(fields::assignment_expression::operator_.get(n)));
  spaceAfterToken(ctx, false);
  printNode(ctx, fields::assignment_expression::value.get(n), level_assignment | (flags & no_in));
}

void print_unary_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_prefix);
  if (!entry) return;
  const Node& n = ctx.node(node);
  std::string_view text = spelling(fields::unary_expression::operator_.get(n));
  ctx.w.writeToken(text);
  if (startsWithLowercase(text)) ctx.w.requiredSpace();
  // "- -a" and "+ +a" are kept apart by the writer.
  printNode(ctx, fields::unary_expression::argument.get(n), level_prefix | (flags & (member_operand | no_in)));
}

void print_update_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, levelOf(flags) >= level_new_callee);
  if (!entry) return;
  const Node& n = ctx.node(node);
  std::string_view text = spelling(fields::update_expression::operator_.get(n));
  NodeIndex argument = fields::update_expression::argument.get(n);
  if (fields::update_expression::prefix.get(n)) {
    ctx.w.writeToken(text);
    emitAssignmentTarget(ctx, argument, flags & no_in);
  } else {
    emitAssignmentTarget(ctx, argument, flags & no_in);
    ctx.w.writeToken(text);
    // No line may end before "++".
    keepPendingAfterToken(ctx);
  }
}

void print_sequence_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_sequence);
  if (!entry) return;
  ExtraRange expressions = fields::sequence_expression::expressions.get(ctx.node(node));
  if (ctx.type_guard != 0 && !ctx.tried_in_braces && expressions.count > 1) [[unlikely]] {
    // Under a type guard "(c," would read as a parameter list; in braces
    // the try reads as a type literal, "((c)," would end its member early.
    printWrappedOperand(ctx, ctx.entries(expressions)[0], list_element);
    ctx.w.writeByte(',');
    bool raised = false;
    separateListItem(ctx, raised);
    emitCommaList(ctx, ctx.entries(expressions) + 1, expressions.count - 1, node_none,
                  level_assignment | (flags & no_in));
    restoreListIndent(ctx, raised);
    return;
  }
  emitCommaList(ctx, expressions, node_none, level_assignment | (flags & no_in));
}

void print_parenthesized_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeptParentheses(ctx, node, flags, fields::parenthesized_expression::expression.get(ctx.node(node)));
}

void print_ts_parenthesized_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeptParentheses(ctx, node, flags, fields::ts_parenthesized_type::type.get(ctx.node(node)));
}

}  // namespace zelk
