// Parentheses in operand position and assignment targets. `( ... )` is read
// as a list of expressions (the cover grammar) and then becomes either the
// parameters of an arrow function or a parenthesised expression; the left
// side of `=` is checked and, for parenthesised simple targets, rewritten in
// place into the node the parentheses enclose.
#include "zelk/parser/grammar.h"
#include "zelk/parser/patterns.h"

namespace zelk {
namespace {

// Gives a list with present 0 that carries only the error. Callers test error before present.
ParenthesizedList abandoned(ErrorCode e) {
  ParenthesizedList list{};
  list.error = e;
  return list;
}

}  // namespace

// Peels parentheses and TypeScript wrappers again and again until neither is left: `((a as T))`
// gives the node for `a`.
NodeIndex unwrapTarget(const Parser& p, NodeIndex n) {
  for (;;) {
    const Node& node = nodeAt(p, n);
    if (node.kind == NodeKind::parenthesized_expression) {
      n = fields::parenthesized_expression::expression.get(node);
    } else if (isTypeScriptWrapper(node.kind)) {
      n = wrappedOperand(node);
    } else {
      return n;
    }
  }
}

// After unwrapping, only a name or a non-optional member access counts, so `(a?.b)` and `(a.b as
// T)` differ: the first is false and the second is true.
bool isSimpleTarget(const Parser& p, NodeIndex n) {
  const Node& target = nodeAt(p, unwrapTarget(p, n));
  switch (target.kind) {
    case NodeKind::identifier_reference:
    case NodeKind::binding_identifier:
      return true;
    case NodeKind::member_expression:
      return !fields::member_expression::optional.get(target);
    default:
      return false;
  }
}

ErrorCode convertToAssignmentTarget(Parser& p, NodeIndex node) {
  NodeKind kind = kindAt(p, node);
  // A TypeScript wrapper such as `(a as T) = 1` is accepted when what it wraps is simple. The
  // wrapper node itself stays in the tree.
  if (isTypeScriptWrapper(kind)) {
    if (isSimpleTarget(p, node)) return ErrorCode::none;
    return report(p, spanAt(p, node), messages::invalid_assignment_target,
                  "Only a variable or a property access can be asserted here");
  }
  switch (kind) {
    case NodeKind::identifier_reference:
    case NodeKind::binding_identifier:
    case NodeKind::member_expression:
    // Patterns and member accesses already serve as targets, so nothing is rewritten.
    case NodeKind::assignment_pattern:
    case NodeKind::rest_element:
    case NodeKind::array_pattern:
    case NodeKind::object_pattern:
      return ErrorCode::none;
    // For `((a)) = 1`, the inner parentheses are converted first, which overwrites their slot with
    // `a`; then the outer slot is overwritten with that copy, so both levels disappear.
    case NodeKind::parenthesized_expression: {
      NodeIndex inner = fields::parenthesized_expression::expression.get(nodeAt(p, node));
      // isSimpleTarget unwraps the whole chain, so the check sees through every level of
      // parentheses.
      if (!isSimpleTarget(p, node)) {
        return report(p, spanAt(p, inner), "A parenthesized assignment target must be a variable or a property access",
                      "Optional chains cannot be assigned to, even in parentheses");
      }
      // A TypeScript wrapper inside the parentheses is not converted. The parenthesised slot then
      // becomes the wrapper node.
      if (!isTypeScriptWrapper(kindAt(p, inner))) {
        if (ErrorCode e = convertToAssignmentTarget(p, inner); e != ErrorCode::none) return e;
      }
      // The parenthesised node becomes its content; the content stays behind
      // unreferenced. Remembered so that a later binding conversion can tell.
      p.paren_target = node;
      p.paren_target_set = 1;
      // The node and its span are copied into the parenthesised node's own index, so the parent's
      // reference stays valid. The span shrinks as well: `(a)` at 0-3 becomes 1-2.
      p.tree.nodes.nodes[node] = p.tree.nodes.nodes[inner];
      p.tree.nodes.spans[node] = p.tree.nodes.spans[inner];
      return ErrorCode::none;
    }
    case NodeKind::chain_expression:
      return report(p, spanAt(p, node), messages::optional_assignment_target, hints::use_dot);
    case NodeKind::array_expression:
    case NodeKind::object_expression:
    case NodeKind::spread_element:
    case NodeKind::assignment_expression:
      // Literals, spreads and assignments are handed on to be rewritten as destructuring patterns.
      return convertDestructuringTarget(p, node);
    default:
      return report(p, spanAt(p, node), messages::invalid_assignment_target);
  }
}

// Starts at `(`. Elements are pushed onto member_stack above base, and every failure path
// truncates the stack back to base before returning, so a list that was given up leaves nothing
// behind.
ParenthesizedList parseParenthesizedList(Parser& p) {
  uint32_t open = current(p).start;
  if (Stepped s = next(p); !s.ok()) return abandoned(s.error);
  uint32_t base = scratchLength(p, member_stack);
  // Set to 1 by a comma after a spread or a comma just before `)`, and reset only by a later
  // comma. `(a,)` gives 1, `(a, b)` gives 0, and `(...a, b)` gives 1 because no comma follows `b`.
  uint8_t dangling_comma = 0;
  for (;;) {
    TokenKind kind = currentKind(p);
    if (kind == tok::right_paren) break;
    if (kind == tok::eof) {
      truncateScratch(p, member_stack, base);
      // End of file at the head of the loop, for example after `(a,`, is reported as an
      // unterminated parenthesis at the `(`.
      return abandoned(reportUnterminatedParenthesis(p, open));
    }
    bool spread = kind == tok::dot_dot_dot;
    NodeResult element =
        spread ? parseSpreadElement(p) : parseExpression(p, precedence_assignment, expression_flags_default);
    if (!element.present()) {
      truncateScratch(p, member_stack, base);
      return abandoned(element.error());
    }
    if (ErrorCode e = pushScratch(p, member_stack, element.index()); e != ErrorCode::none) {
      truncateScratch(p, member_stack, base);
      return abandoned(e);
    }
    if (at(p, tok::comma)) {
      if (Stepped s = next(p); !s.ok()) {
        truncateScratch(p, member_stack, base);
        return abandoned(s.error);
      }
      dangling_comma = spread ? 1 : (at(p, tok::right_paren) ? 1 : 0);
      continue;
    }
    // When `)` follows, continue reaches the break at the top of the loop.
    if (spread || at(p, tok::right_paren)) continue;
    ErrorCode e = reportExpectedHere(p, "Expected ',' or ')' in the parenthesized expression",
                                     "Separate the expressions with ','");
    truncateScratch(p, member_stack, base);
    return abandoned(e);
  }
  uint32_t close = current(p).end;
  if (Stepped s = next(p); !s.ok()) {
    truncateScratch(p, member_stack, base);
    return abandoned(s.error);
  }
  // Gives the elements pushed above base as one range.
  ListResult elements = finishList(p, member_stack, base);
  if (elements.failed()) return abandoned(elements.error);
  ParenthesizedList list{};
  list.elements = elements.range;
  list.open = open;
  list.close = close;
  list.dangling_comma = dangling_comma;
  list.present = 1;
  return list;
}

// Turns a list that no `=>` followed into an expression. An empty list, a trailing comma and a
// spread each mean arrow parameters without the arrow, and each is reported.
NodeResult finishParenthesizedList(Parser& p, const ParenthesizedList& list) {
  Span span{list.open, list.close};
  // `()` is reported at 0-2.
  if (list.elements.count == 0) {
    return reported(p, span, "Empty parentheses are only allowed as arrow function parameters",
                    hints::arrow_after_parenthesis);
  }
  if (list.dangling_comma != 0) {
    return reported(p, span, "A parenthesized expression cannot have a trailing comma",
                    "Remove the trailing comma, or add '=>' after ')' to make this an arrow function");
  }
  // The elements are read straight from the extra list through the range finishList gave.
  const uint32_t* elements = p.tree.extra.data + list.elements.start;
  for (uint32_t i = 0; i < list.elements.count; ++i) {
    if (kindAt(p, elements[i]) == NodeKind::spread_element) {
      if (ErrorCode e =
              report(p, spanAt(p, elements[i]), "A rest parameter is only allowed in arrow function parameters",
                     hints::arrow_after_parenthesis);
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
      // After a spread is reported the list gives nothing, even when report returns no error.
      return NodeResult::absent();
    }
  }
  NodeIndex inner = elements[0];
  // Several elements become one sequence spanning the first to the last: in `(a, b)` the sequence
  // is 1-5 and the parentheses are 0-6.
  if (list.elements.count > 1) {
    NodeIndex last = elements[list.elements.count - 1];
    Span sequence_span{spanAt(p, inner).start, spanAt(p, last).end};
    NodeResult sequence = emit(p, draft::sequence_expression{.expressions = list.elements}, sequence_span);
    if (!sequence.present()) return sequence;
    inner = sequence.index();
  }
  return emit(p, draft::parenthesized_expression{.expression = inner}, span);
}

NodeResult parseParenthesizedOrArrow(Parser& p, uint8_t min_precedence, uint8_t flags) {
  uint32_t start = current(p).start;
  // A TypeScript pre-scan may decide the arrow first. Verdict 1 goes straight to the arrow parser.
  // Verdict 2 tries the arrow and falls back to the cover grammar when the attempt yields neither
  // a node nor a failure.
  if (isTypeScript(p) && min_precedence <= precedence_assignment) {
    uint8_t verdict = isParenthesizedArrowStart(p);
    if (verdict == 1) {
      return parseParenthesizedArrowFunction(p, false, start, flags | allow_arrow_return_type, false);
    }
    if (verdict == 2) {
      NodeResult arrow = tryParseParenthesizedArrowFunction(p, false, start, flags);
      if (arrow.present() || arrow.failed()) return arrow;
    }
  }
  ParenthesizedList list = parseParenthesizedList(p);
  if (list.error != ErrorCode::none) return NodeResult::failure(list.error);
  if (list.present == 0) return NodeResult::absent();
  // An arrow needs `=>` on the line where the list ends, and min_precedence below 3.
  if (at(p, tok::arrow) && !hasLineBreakBefore(current(p)) && min_precedence < 3) {
    return parseArrowFromParenthesizedList(p, list, start, flags);
  }
  return finishParenthesizedList(p, list);
}

// Only the identifier reading of `async` is handled here; the async function
// and arrow forms are the function and arrow parsers'.
NodeResult parseAsyncFunctionOrArrow(Parser& p, uint8_t min_precedence, uint8_t flags) {
  // The identifier node is built only where `async` is one, so an async
  // function or arrow leaves no node that nothing references.
  Token word = current(p);
  StringRef name;
  // The name is read before next() moves past `async`, while `word` is still the current token.
  if (ErrorCode e = identifierText(p, word, &name); e != ErrorCode::none) return NodeResult::failure(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  // Deferred, so the identifier node is built only on the paths that return it.
  auto identifier = [&p, &word, name] { return emit(p, draft::identifier_reference{.name = name}, spanOf(word)); };
  const Token& t = current(p);
  // `async` followed by a line break is the identifier: `async\nx` is two statements.
  if (hasLineBreakBefore(t)) return identifier();
  if (t.kind == tok::kw_function) return parseFunctionExpression(p, true, word.start);
  // async (a) => a and async(a) are both for the arrow and call parsers.
  if (t.kind == tok::left_paren) return parseAsyncArrowOrCall(p, word, name, min_precedence, flags);
  // `async <T>(x) => x` is tried as a generic arrow. When the attempt gives neither a node nor a
  // failure, `async` is a name and the `<` is left to the caller.
  if (isTypeScript(p) && t.kind == tok::less_than && min_precedence < 3) {
    NodeResult arrow = tryParseGenericArrowFunction(p, true, word.start, flags);
    if (arrow.present() || arrow.failed()) return arrow;
    return identifier();
  }
  // `async x => x` needs a name with `=>` directly after it on the same line. A name alone after
  // `async` leaves `async` as an identifier.
  if (tokenHas(t.kind, k_identifier_like) && min_precedence < 3) {
    Token after = peekToken(p);
    if (after.kind == tok::arrow && !hasLineBreakBefore(after)) {
      return parseAsyncArrowOrCall(p, word, name, min_precedence, flags);
    }
  }
  return identifier();
}

}  // namespace zelk
