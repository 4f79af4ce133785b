// TypeScript forms inside expressions: type arguments after an expression
// (tried speculatively, since `<` may be less-than), instantiation
// expressions, `<T>x` assertions and `x!`.
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/speculation.h"
#include "zelk/parser/ts_internal.h"

namespace zelk {
namespace {

/// Whether the token after a speculative list's `>` lets the list stand,
/// in expression mode.
bool keepsExpressionTypeArguments(const Token& t) {
  TokenKind k = t.kind;
  if (k == tok::left_paren || k == tok::template_no_substitution || k == tok::template_head) return true;
  // The order of the tests matters. `<`, `>`, `+` and `-` are operators that must drop the list,
  // so they are tested before the operator classes; `a < b > +c` therefore stays two comparisons.
  if (k == tok::less_than || k == tok::greater_than || k == tok::plus || k == tok::minus) return false;
  if (tokenHas(k, k_binary_op) || tokenHas(k, k_logical_op) || tokenHas(k, k_assign_op)) return true;
  // A line break keeps the list even when an operand token follows, so a line ending in `f<T>`
  // ends with an instantiation expression.
  if (hasLineBreakBefore(t)) return true;
  if (k == tok::comma || k == tok::question || k == tok::kw_as || k == tok::kw_satisfies) return true;
  switch (k) {
    case tok::string_token:
    case tok::regex_token:
    case tok::left_brace:
    case tok::dot_dot_dot:
    case tok::at:
    case tok::private_identifier_token:
    case tok::left_bracket:
    case tok::plus_plus:
    case tok::minus_minus:
    case tok::tilde:
    case tok::bang:
    case tok::kw_true:
    case tok::kw_false:
    case tok::null_literal:
    case tok::kw_function:
    case tok::kw_class:
    case tok::kw_super:
    case tok::kw_import:
    case tok::kw_new:
    case tok::kw_this:
    case tok::kw_typeof:
    case tok::kw_delete:
    case tok::kw_void:
      // Each of these tokens can begin an operand, so the `<…>` before it is read as comparisons.
      return false;
    default:
      break;
  }
  if (tokenHas(k, k_numeric)) return false;
  // A non-reserved identifier or a number after `>` drops the list, so `a < b > c` is two
  // comparisons. Reserved words not listed above fall through and keep it.
  if (tokenHas(k, k_identifier_like) && !tokenHas(k, k_reserved)) return false;
  return true;
}

/// The list itself, from the `<`: node_none (present) when it does not
/// close with a plain `>`.
NodeResult readSpeculativeList(Parser& p) {
  NodeResult less = consumeLessThan(p);
  // A failure propagates. A `<` that could not be consumed gives a present node_none, which the
  // caller treats as no list.
  if (!less.present()) return less.failed() ? less : NodeResult::node(node_none);
  // The present value of consumeLessThan carries the `<` offset, which becomes the list's span
  // start.
  uint32_t start = less.index();
  ScratchMark mark(p, member_stack);
  for (bool first = true;; first = false) {
    TokenKind kind = currentKind(p);
    // Any token of the `>` family ends the loop, but only a plain `>` is accepted after it, so
    // `f<T>>x` abandons the attempt.
    if (kind == tok::eof || isGreaterThanFamily(kind)) {
      // `<>` with nothing inside is reported but still goes on as an empty list.
      if (first) {
        if (ErrorCode e =
                report(p, spanOf(current(p)), messages::empty_type_arguments, hints::remove_empty_type_arguments);
            e != ErrorCode::none) {
          return fail(e);
        }
      }
      break;
    }
    NodeResult type = parseType(p);
    if (type.failed()) return type;
    // An absent type means the text is not a type list. Returning node_none lets the caller
    // restore the checkpoint and keep the expression reading.
    if (!type.present()) return NodeResult::node(node_none);
    // TypeScript reads no type argument that begins with a reserved word.
    if (!listedTypeMayBegin(firstNameOfType(p.tree, type.index()))) return NodeResult::node(node_none);
    if (ErrorCode e = pushScratch(p, member_stack, type.index()); e != ErrorCode::none) return fail(e);
    if (!at(p, tok::comma)) break;
    Stepped s = next(p);
    if (s.error != ErrorCode::none) return fail(s.error);
    // A step that stops without an error code abandons the attempt rather than failing the parse.
    if (!s.ok()) return NodeResult::node(node_none);
  }
  if (!at(p, tok::greater_than)) return NodeResult::node(node_none);
  uint32_t end = current(p).end;
  Stepped s = next(p);
  if (s.error != ErrorCode::none) return fail(s.error);
  if (!s.ok()) return NodeResult::node(node_none);
  ListResult list = copyToExtra(p, member_stack, mark);
  if (list.failed()) return fail(list.error);
  return emit(p, draft::ts_type_argument_list{.types = list.range}, Span{start, end});
}

}  // namespace

NodeResult tryParseTypeArgumentsInExpression(Parser& p, uint8_t mode) {
  const Token& t = current(p);
  // `<<` is admitted as well as `<`, leaving consumeLessThan in readSpeculativeList to take the
  // `<` from it.
  if (t.kind != tok::less_than && t.kind != tok::shift_left) return NodeResult::node(node_none);
  TokenKind after = peekKind(p);
  // One token of lookahead rules out most comparisons before any checkpoint is taken.
  if (after != tok::greater_than && !canStartType(after)) return NodeResult::node(node_none);
  // Call position (mode 1) and other modes get separate keys, so a failure remembered under one
  // does not block the other.
  uint64_t key = speculationKey(p, t.start, mode == 1 ? attempt_call_type_arguments : attempt_type_arguments, 3);
  // A start already known to fail under this key is not read again, so the same text is not
  // re-parsed on later attempts.
  if (hasFailedSpeculation(p, key)) return NodeResult::node(node_none);
  Checkpoint checkpoint = takeCheckpoint(p);
  NodeResult list = readSpeculativeList(p);
  if (list.failed() && list.error() != ErrorCode::nesting_too_deep) return list;
  // A list that reaches the nesting limit fails like any other attempt: the
  // other reading meets genuinely deep code again and reports it there.
  // A list read with errors in its types is no list: the other reading
  // stands (TypeScript takes `a < unique as <T extends U>() => V` as a
  // comparison). An empty one, reported as such, stays.
  if (list.present() && list.index() != node_none &&
      (p.diagnostics.length == checkpoint.diagnostic_count ||
       fields::ts_type_argument_list::types.get(nodeAt(p, list.index())).count == 0)) {
    const Token& follow = current(p);
    // In mode 1 only `(` after `>` keeps the list; otherwise keepsExpressionTypeArguments decides.
    if (mode == 1 ? follow.kind == tok::left_paren : keepsExpressionTypeArguments(follow)) return list;
  }
  // This path covers every rejected attempt. It returns the parser to its state before `<` and
  // remembers the key so the attempt is not repeated.
  restoreCheckpoint(p, checkpoint);
  if (ErrorCode e = rememberFailedSpeculation(key, p); e != ErrorCode::none) return fail(e);
  return NodeResult::node(node_none);
}

NodeResult parseInstantiationExpression(Parser& p, NodeIndex expression) {
  NodeResult list = tryParseTypeArgumentsInExpression(p, 0);
  if (list.failed()) return list;
  // With no list the expression is left untouched, and absent tells the caller nothing was parsed
  // here.
  if (list.index() == node_none) return NodeResult::absent();
  TokenKind k = currentKind(p);
  // `f<T>` followed by a template becomes a tagged template, and `f<T>(…)` becomes a call, each
  // carrying the list. Anything else becomes an instantiation expression.
  if (k == tok::template_no_substitution || k == tok::template_head) {
    return parseTaggedTemplateExpression(p, expression, list.index());
  }
  if (k == tok::left_paren) return parseCallArguments(p, expression, false, list.index());
  Span span{spanAt(p, expression).start, spanAt(p, list.index()).end};
  NodeResult node = emit(p, draft::ts_instantiation_expression{.expression = expression, .targs = list.index()}, span);
  if (!node.present()) return node;
  // `f<T>.x` is reported, but the node is still returned, and the caller goes on with the `.`.
  if (at(p, tok::dot)) {
    if (ErrorCode e = report(p, span, "An instantiation expression cannot be followed by a property access",
                             "Wrap the instantiation expression in parentheses");
        e != ErrorCode::none) {
      return fail(e);
    }
  }
  return node;
}

NodeResult parseTypeAssertion(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult type = parseType(p);
  if (!type.present()) return type;
  if (!at(p, tok::greater_than)) {
    return expected(p, "Expected '>' to close the type assertion", "Write a type assertion as '<Type>value'");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The operand is parsed at unary precedence, so `<T>a + b` asserts only `a`.
  NodeResult expression = parseExpression(p, precedence_unary, allow_in | allow_arrow_return_type);
  if (!expression.present()) return expression;
  return emit(p, draft::ts_type_assertion{.type = type.index(), .expression = expression.index()},
              Span{start, spanAt(p, expression.index()).end});
}

NodeResult parseNonNullExpression(Parser& p, NodeIndex expression) {
  // The current token is `!`. The span runs from the operand's start to the end of `!`.
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::ts_non_null_expression{.expression = expression}, Span{spanAt(p, expression).start, end});
}

}  // namespace zelk
