// The expression parser: one operand, then a precedence climb over the
// TokenKind's own precedence bits. Left-associative chains and suffixes are
// folded in the loop, so `a + a + ... + a` costs no stack; only right
// operands, assignment values and operand parsers recurse (and count against
// the nesting limit). Also the comma and conditional operators, the `??`
// mixing rule, and the prefix forms (unary, update, await, yield).
#include "zelk/parser/grammar.h"

namespace zelk {
namespace {

/// How far a finished node may still take operators on its right: an
/// operator whose precedence exceeds this ends the climb.
uint8_t leftOperandLevel(NodeKind kind) {
  switch (kind) {
    case NodeKind::sequence_expression:
    case NodeKind::arrow_function:
    case NodeKind::conditional_expression:
    case NodeKind::assignment_expression:
    case NodeKind::yield_expression:
      return 1;
    case NodeKind::binary_expression:
    case NodeKind::logical_expression:
    case NodeKind::unary_expression:
    case NodeKind::update_expression:
    case NodeKind::await_expression:
    case NodeKind::ts_as_expression:
    case NodeKind::ts_satisfies_expression:
      return 14;
    default:
      return 255;
  }
}

/// Kinds after which `<` is never a type argument list.
bool takesNoTypeArguments(NodeKind kind) {
  switch (kind) {
    case NodeKind::sequence_expression:
    case NodeKind::arrow_function:
    case NodeKind::binary_expression:
    case NodeKind::logical_expression:
    case NodeKind::conditional_expression:
    case NodeKind::unary_expression:
    case NodeKind::update_expression:
    case NodeKind::assignment_expression:
    case NodeKind::await_expression:
    case NodeKind::yield_expression:
    case NodeKind::ts_as_expression:
    case NodeKind::ts_satisfies_expression:
      return true;
    default:
      return false;
  }
}

// Loops so that nested parentheses such as `((a))` reduce to `a`; a node that is not parenthesized
// comes back unchanged.
NodeIndex stripParentheses(const Parser& p, NodeIndex n) {
  while (kindAt(p, n) == NodeKind::parenthesized_expression) {
    n = fields::parenthesized_expression::expression.get(nodeAt(p, n));
  }
  return n;
}

/// One mixing test: exactly one of the two logical operators is `??`.
bool mixes(LogicalOperator a, LogicalOperator b) {
  return (a == LogicalOperator::question_question) != (b == LogicalOperator::question_question);
}

// Parses `#x` in operand position. The private_identifier node is emitted first. The name is then
// accepted without complaint only when `in` follows and this climb could still take `in`.
// Otherwise the misplaced name is reported, and the node is still returned unless report gives an
// error code.
NodeResult parsePrivateNameOperand(Parser& p, uint8_t min_precedence, uint8_t flags) {
  Token t = current(p);
  NodeResult name = NodeResult::absent();
  {
    StringRef text;
    Token bare = t;
    bare.start += 1;  // the name without '#'
    // The name text comes from the token minus its first character, but the node below is spanned
    // with the original token, so the span still covers the `#`.
    if (ErrorCode e = identifierText(p, bare, &text); e != ErrorCode::none) return NodeResult::failure(e);
    if (Stepped s = next(p); !s.ok()) return s.result();
    name = emit(p, draft::private_identifier{.name = text}, spanOf(t));
    if (!name.present()) return name;
  }
  // `#x in o`, unless `in` ends the expression here (a `for` head).
  if (at(p, tok::kw_in) && min_precedence < 10 && (flags & allow_in) != 0) return name;
  if (ErrorCode e = report(p, spanOf(t), messages::private_name_outside_member, hints::private_name);
      e != ErrorCode::none) {
    return NodeResult::failure(e);
  }
  return name;
}

/// In TSX `<T>(a) => a` opens an element: the type parameters of an arrow
/// must show that they are no tag, as in `<T,>`, `<T = D>` or `<T extends C>`
/// (an optional `const` first). `<T extends>` and `<T extends={x}>` are tags.
bool isTsxGenericArrowStart(Parser& p) {
  // Peeks ahead through the lexer and restores the saved lookahead state before returning, so the
  // caller's current token is unchanged. The successive peeks give the tokens after `<`. A lex
  // error maps to tok::invalid, which fails every test below and so yields false.
  LookaheadState saved = saveLookahead(p);
  auto kindAfter = [&p] {
    ScanResult r = lookaheadToken(p.lexer);
    return r.error == ErrorCode::none ? r.token.kind : tok::invalid;
  };
  // Trace `<const T extends C>`: name=kw_const and after=T, so everything shifts by one. after
  // then becomes `extends`, and the constraint token C is neither `=`, `>` nor `/`, so the result
  // is true. For `<T,>`, after is a comma, which gives true at once.
  TokenKind name = kindAfter();
  TokenKind after = kindAfter();
  if (name == tok::kw_const && tokenHas(after, k_identifier_like)) {
    name = after;
    after = kindAfter();
  }
  bool arrow = false;
  if (tokenHas(name, k_identifier_like)) {
    if (after == tok::comma || after == tok::equal) {
      arrow = true;
    } else if (after == tok::kw_extends) {
      TokenKind constraint = kindAfter();
      // `<T extends>` gives `>` and `<T extends={x}>` gives `=`, so both stay tags. `/` is
      // rejected here too.
      arrow = constraint != tok::equal && constraint != tok::greater_than && constraint != tok::slash;
    }
  }
  // Without this restore, the parser would carry on from the peeked position rather than from `<`.
  restoreLookahead(p, saved);
  return arrow;
}

/// `<` in operand position: a generic arrow, JSX or a type assertion.
NodeResult parseLessThanOperand(Parser& p, uint8_t min_precedence, uint8_t flags) {
  // In TypeScript a generic arrow is tried first, but only when min_precedence is below 3. In TSX
  // it is tried only if the lookahead above proves the `<` is no tag. An absent result means "not
  // an arrow", and the code falls back to a JSX element in TSX or a `<T>x` type assertion
  // otherwise.
  if (isTypeScript(p)) {
    if (min_precedence < 3 && (p.tree.language != Language::tsx || isTsxGenericArrowStart(p))) {
      NodeResult arrow = tryParseGenericArrowFunction(p, false, current(p).start, flags);
      if (arrow.present() || arrow.failed()) return arrow;
    }
    if (p.tree.language == Language::tsx) return parseJsxElementExpression(p);
    return parseTypeAssertion(p);
  }
  // In plain JavaScript without JSX, `<` cannot start an operand.
  if (p.tree.language == Language::jsx) return parseJsxElementExpression(p);
  return expected(p, messages::expected_expression);
}

// `yield` takes an assignment expression as its argument and is itself one,
// so it may only stand where an assignment expression may: not as the
// operand of a binary or prefix operator (`a < yield b`, `!yield`).
constexpr std::string_view kMisplacedYield =
    "A 'yield' expression is only allowed where an assignment expression may stand";
constexpr std::string_view kMisplacedYieldHint = "Wrap the 'yield' expression in parentheses";

// The operand parser's common case: parsed inline there.
[[gnu::always_inline]] inline NodeResult primaryExpression(Parser& p) {
  TokenKind kind = currentKind(p);
  switch (kind) {
    case tok::kw_import:
      return parseImportExpression(p);
    case tok::kw_new:
      return parseNewExpression(p);
    case tok::left_brace:
      return parseObjectExpression(p);
    case tok::left_bracket:
      return parseArrayExpression(p);
    case tok::string_token:
      return parseStringLiteral(p);
    case tok::template_no_substitution:
      return parseNoSubstitutionTemplate(p, 0);
    case tok::template_head:
      return parseTemplateLiteral(p, 0);
    // In operand position there is no left operand to divide, so `/` and `/=` begin a regular
    // expression literal.
    case tok::slash:
    case tok::slash_equal:
      return parseRegExpLiteral(p);
    case tok::kw_true:
    case tok::kw_false:
      return parseBooleanLiteral(p);
    case tok::null_literal:
      return parseNullLiteral(p);
    case tok::kw_super:
      return parseSuperExpression(p);
    case tok::kw_this:
      return parseThisExpression(p);
    case tok::kw_function:
      return parseFunctionExpression(p, false, current(p).start);
    case tok::kw_class:
      return parseClassExpression(p);
    case tok::at:
      return parseDecoratedClassExpression(p);
    default:
      break;
  }
  if (tokenHas(kind, k_numeric)) return parseNumericLiteral(p);
  if (tokenHas(kind, k_identifier_like)) return parseIdentifierReferenceToken(p);
  return expected(p, messages::expected_expression);
}

// Prefix `++`/`--` and the unary operators are tested before the switch by kind and category bits.
// `await` and `yield` are operators only inside an async function or a generator; elsewhere they
// are parsed as identifier references.
NodeResult parseOperand(Parser& p, uint8_t min_precedence, uint8_t flags) {
  TokenKind kind = currentKind(p);
  if (kind == tok::plus_plus || kind == tok::minus_minus) return parseUpdateExpression(p, true, node_none);
  if (tokenHas(kind, k_unary_op)) return parseUnaryExpression(p);
  switch (kind) {
    case tok::left_paren:
      return parseParenthesizedOrArrow(p, min_precedence, flags);
    case tok::less_than:
      return parseLessThanOperand(p, min_precedence, flags);
    case tok::kw_async:
      return parseAsyncFunctionOrArrow(p, min_precedence, flags);
    case tok::kw_await:
      if ((p.context_flags & in_async) != 0) return parseAwaitExpression(p);
      return parseIdentifierReferenceToken(p);
    case tok::kw_yield:
      if ((p.context_flags & in_generator) != 0) {
        // A yield requested above assignment level is reported but still parsed, so parsing goes
        // on unless report returns an error code. For `a < yield b`, the right operand of `<` is
        // parsed here with a higher minimum.
        if (min_precedence > precedence_assignment) {
          if (ErrorCode e = report(p, spanOf(current(p)), kMisplacedYield, kMisplacedYieldHint); e != ErrorCode::none) {
            return NodeResult::failure(e);
          }
        }
        return parseYieldExpression(p, flags);
      }
      return parseIdentifierReferenceToken(p);
    case tok::private_identifier_token:
      return parsePrivateNameOperand(p, min_precedence, flags);
    default:
      return primaryExpression(p);
  }
}

// Folds `.name` onto `object` with no recursion, so `a.b.c` is built one link per climb iteration.
// An identifier-like token goes through parseIdentifierName; anything else goes to
// parseMemberName. The span runs from the object's start to the property's end.
NodeResult foldMember(Parser& p, NodeIndex object) {
  if (Stepped s = nextInline(p); !s.ok()) return s.result();
  NodeResult property = NodeResult::absent();
  if (tokenHas(currentKind(p), k_identifier_like)) {
    property = parseIdentifierName(p);
  } else {
    property = parseMemberName(p);
  }
  if (!property.present()) return property;
  Span span{spanAt(p, object).start, spanAt(p, property.index()).end};
  return emit(p, draft::member_expression{.object = object, .property = property.index()}, span);
}

NodeResult foldBinary(Parser& p, NodeIndex left, uint8_t precedence, uint8_t flags) {
  Token op = current(p);
  // An escaped `in` or `instanceof` is reported, and the fold goes on unless reporting yields an
  // error code.
  if ((op.kind == tok::kw_in || op.kind == tok::kw_instanceof) && (op.flags & has_escape) != 0) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(op)); e != ErrorCode::none) return NodeResult::failure(e);
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  // `**` is right-associative; every other binary operator is left-associative.
  uint8_t right_min = op.kind == tok::star_star ? precedence : static_cast<uint8_t>(precedence + 1);
  // Trace `a - b - c`: the right operand is parsed with minimum precedence+1, so it stops at the
  // second `-`. The climb loop then folds `(a - b) - c`. For `2 ** 3 ** 2`, right_min equals the
  // precedence, so the right parse takes the second `**` itself and gives `2 ** (3 ** 2)`.
  NodeResult right = parseExpression(p, right_min, flags);
  if (!right.present()) return right;
  // A private name may only be the left operand of `in`, so one appearing as a right operand is
  // reported here.
  if (kindAt(p, right.index()) == NodeKind::private_identifier) {
    if (ErrorCode e = report(p, spanAt(p, right.index()), messages::private_name_outside_member, hints::private_name);
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  Span span{spanAt(p, left).start, spanAt(p, right.index()).end};
  return emit(p,
              draft::binary_expression{
                  .left = left, .right = right.index(), .operator_ = enumFromToken<BinaryOperator>(op.kind)},
              span);
}

// The right operand is parsed at precedence+1, so equal-precedence chains fold to the left in the
// caller's loop. The mixing check looks at the left operand first, then the right. It only sees a
// direct logical_expression child, which is why parentheses lift the restriction.
NodeResult foldLogical(Parser& p, NodeIndex left, uint8_t precedence, uint8_t flags) {
  LogicalOperator op = enumFromToken<LogicalOperator>(currentKind(p));
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult right = parseExpression(p, static_cast<uint8_t>(precedence + 1), flags);
  if (!right.present()) return right;
  NodeIndex r = right.index();
  // `a ?? b || c` and `a || b ?? c` need parentheses; only the operands' own
  // operators are compared (a parenthesised operand is no logical_expression).
  auto operatorOf = [&p](NodeIndex n) { return fields::logical_expression::operator_.get(nodeAt(p, n)); };
  bool mixed = false;
  LogicalOperator first = op, second = op;
  if (kindAt(p, left) == NodeKind::logical_expression && mixes(operatorOf(left), op)) {
    mixed = true;
    first = operatorOf(left);
  } else if (kindAt(p, r) == NodeKind::logical_expression && mixes(op, operatorOf(r))) {
    mixed = true;
    second = operatorOf(r);
  }
  Span span{spanAt(p, left).start, spanAt(p, r).end};
  // For a mixed chain no logical_expression is emitted; the result of reported is returned
  // instead.
  if (mixed) {
    std::string_view message;
    if (ErrorCode e = formatMixedOperatorsMessage(p, first, second, &message); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    return reported(p, span, message, "Wrap one of the operations in parentheses");
  }
  return emit(p, draft::logical_expression{.left = left, .right = r, .operator_ = op}, span);
}

// Plain `=` hands the left side to convertToAssignmentTarget. Compound operators accept only a
// simple target, with its parentheses stripped. Otherwise the error is reported, with a separate
// message when the left side is an optional chain, and parsing goes on unless report returns an
// error code.
NodeResult foldAssignment(Parser& p, NodeIndex left, uint8_t precedence, uint8_t flags) {
  TokenKind op = currentKind(p);
  NodeIndex target = left;
  uint32_t start = spanAt(p, left).start;  // before `(a) = 1` gives `(a)` the span of `a`
  if (op == tok::equal) {
    if (ErrorCode e = convertToAssignmentTarget(p, left); e != ErrorCode::none) return NodeResult::failure(e);
  } else {
    if (isSimpleTarget(p, left)) {
      // `(a) += 1` assigns to `a` itself.
      target = stripParentheses(p, left);
    } else {
      bool optional = kindAt(p, stripParentheses(p, left)) == NodeKind::chain_expression;
      std::string_view message = optional ? messages::optional_assignment_target : messages::invalid_assignment_target;
      if (ErrorCode e = report(p, spanAt(p, left), message); e != ErrorCode::none) return NodeResult::failure(e);
    }
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The value's parse may change paren_target and paren_target_set. They are put back afterwards,
  // so the state after the assignment is what it was before the value.
  uint32_t saved_target = p.paren_target;
  uint8_t saved_target_set = p.paren_target_set;
  // The value is parsed at the assignment's own precedence, which makes assignment
  // right-associative: `a = b = c` becomes `a = (b = c)`.
  NodeResult value = parseExpression(p, precedence, flags);
  p.paren_target = saved_target;
  p.paren_target_set = saved_target_set;
  if (!value.present()) return value;
  Span span{start, spanAt(p, value.index()).end};
  return emit(p,
              draft::assignment_expression{
                  .target = target, .value = value.index(), .operator_ = enumFromToken<AssignmentOperator>(op)},
              span);
}

// Handles `x as T` and `x satisfies T`. The right side is parsed as a type, not an expression. An
// escaped keyword is reported without stopping the fold.
NodeResult foldTypeOperator(Parser& p, NodeIndex left) {
  Token op = current(p);
  if ((op.flags & has_escape) != 0) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(op)); e != ErrorCode::none) return NodeResult::failure(e);
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult type = parseType(p);
  if (!type.present()) return type;
  Span span{spanAt(p, left).start, spanAt(p, type.index()).end};
  if (op.kind == tok::kw_as) return emit(p, draft::ts_as_expression{.expression = left, .type = type.index()}, span);
  return emit(p, draft::ts_satisfies_expression{.expression = left, .type = type.index()}, span);
}

// The message describes the offending token; it is reported at that token's span.
NodeResult reportUnexpectedAfterExpression(Parser& p) {
  std::string_view message;
  if (ErrorCode e = formatUnexpectedTokenAfterExpression(p, &message); e != ErrorCode::none) {
    return NodeResult::failure(e);
  }
  return reported(p, spanOf(current(p)), message, "Add an operator, or end the expression with ';'");
}

/// One fold of the climb with the operator at the current token; the caller
/// has checked precedence and the gates.
NodeResult fold(Parser& p, NodeIndex left, uint8_t precedence, uint8_t flags) {
  // Dispatches on the operator token that the climb has already accepted. Suffix tokens go to
  // their own parsers with `left` as the base. Binary, logical and assignment operators go to the
  // fold helpers above.
  TokenKind kind = currentKind(p);
  switch (kind) {
    case tok::left_paren:
      return parseCallArguments(p, left, false, node_none);
    case tok::left_bracket:
      return parseElementAccess(p, left, false);
    case tok::dot:
      return foldMember(p, left);
    case tok::plus_plus:
    case tok::minus_minus:
      return parseUpdateExpression(p, false, left);
    case tok::comma:
      return parseSequenceExpression(p, precedence, left, flags);
    case tok::question:
      return parseConditionalExpression(p, precedence, left, flags);
    case tok::template_no_substitution:
    case tok::template_head:
      return parseTaggedTemplateExpression(p, left, node_none);
    case tok::question_dot:
      return parseCallSuffixes(p, left);
    case tok::arrow: {
      const Token& t = current(p);
      // A line break between the parameter and `=>` is an error. A single identifier is the only
      // left node that can become an arrow's parameter here.
      if (hasLineBreakBefore(t)) {
        return reported(p, spanOf(t), messages::line_break_before_arrow, hints::arrow_on_parameters_line);
      }
      if (kindAt(p, left) == NodeKind::identifier_reference) {
        return parseArrowFromIdentifier(p, left, false, spanAt(p, left).start, flags);
      }
      return reported(p, spanAt(p, left), "Unexpected token '=>'",
                      "An arrow function takes an identifier or a parenthesized parameter list");
    }
    default:
      break;
  }
  // The categories are tried in this order. Then come the TypeScript-only `as`, `satisfies` and
  // non-null `!`. Any other token that has a precedence reaches the error at the end.
  if (tokenHas(kind, k_binary_op)) return foldBinary(p, left, precedence, flags);
  if (tokenHas(kind, k_logical_op)) return foldLogical(p, left, precedence, flags);
  if (tokenHas(kind, k_assign_op)) return foldAssignment(p, left, precedence, flags);
  if (isTypeScript(p)) {
    if (kind == tok::kw_as || kind == tok::kw_satisfies) return foldTypeOperator(p, left);
    if (kind == tok::bang) return parseNonNullExpression(p, left);
  }
  return reportUnexpectedAfterExpression(p);
}

// Folds operators onto `left` in a loop until a token ends the climb. Left-associative chains and
// suffixes never recurse; only the helpers called by fold parse right operands.
NodeResult climb(Parser& p, NodeIndex left, uint8_t min_precedence, uint8_t flags) {
  for (;;) {
    const Token& t = current(p);
    TokenKind kind = t.kind;
    // In TypeScript, `<` or `<<` after a node that can take type arguments is first tried as an
    // instantiation such as `f<T>`. An absent result means it is not one, and the token falls
    // through to be treated as an operator.
    if (isTypeScript(p) && (kind == tok::less_than || kind == tok::shift_left) &&
        !takesNoTypeArguments(kindAt(p, left))) {
      NodeResult instantiated = parseInstantiationExpression(p, left);
      if (instantiated.failed()) return instantiated;
      if (instantiated.present()) {
        left = instantiated.index();
        continue;
      }
    }
    uint8_t precedence = static_cast<uint8_t>(tokenPrecedence(kind));
    // A precedence of 0 marks a token that cannot continue an expression. A precedence below the
    // minimum belongs to an outer climb.
    if (precedence == 0 || precedence < min_precedence) break;
    bool line_break = hasLineBreakBefore(t);
    // A line break before `++`/`--` stops a postfix reading, so the operator is left for whatever
    // follows.
    if ((kind == tok::plus_plus || kind == tok::minus_minus) && line_break) break;
    // `!` continues an expression only as TypeScript's non-null suffix on the same line.
    if (kind == tok::bang && (line_break || !isTypeScript(p))) break;
    if ((kind == tok::kw_as || kind == tok::kw_satisfies) && line_break) break;
    // A finished node limits what may follow it. For an arrow function (level 1), any operator
    // with precedence above 1 ends the climb instead of extending the arrow.
    if (leftOperandLevel(kindAt(p, left)) < precedence) break;
    // Without allow_in, `in` ends the expression, as in the head of a `for (a in b)` loop.
    if (kind == tok::kw_in && (flags & allow_in) == 0) break;
    NodeResult folded = fold(p, left, precedence, flags);
    if (!folded.present()) return folded;
    left = folded.index();
  }
  return NodeResult::node(left);
}

// Reads one operand, then climbs from it with the same minimum. A plain identifier token takes an
// inline fast path: it only decodes escapes and skips the operand dispatch.
NodeResult parseExpressionBody(Parser& p, uint8_t min_precedence, uint8_t flags) {
  NodeResult operand = NodeResult::absent();
  if (currentKind(p) == tok::identifier_token) {
    // The common case: a plain identifier, no checks needed.
    Token t = current(p);
    StringRef name{t.start, t.end};
    if ((t.flags & has_escape) != 0) {
      if (ErrorCode e = decodeEscapedIdentifier(p, t.start, t.end, &name); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    if (Stepped s = nextInline(p); !s.ok()) return s.result();
    operand = emit(p, draft::identifier_reference{.name = name}, spanOf(t));
  } else {
    operand = parseOperand(p, min_precedence, flags);
  }
  if (!operand.present()) return operand;
  return climb(p, operand.index(), min_precedence, flags);
}

/// The operand of a prefix operator: suffixes and postfix forms, no binary
/// operators.
NodeResult parsePrefixOperand(Parser& p) { return parseExpression(p, precedence_unary, expression_flags_default); }

}  // namespace

// Every recursive parse passes through here, so the depth counts only right operands and nested
// operands, not left chains. With a limit of 3, depths 0 to 2 may still enter, and a fourth nested
// call fails with nesting_too_deep. The depth is restored on every path because nothing returns
// between the increment and the decrement.
NodeResult parseExpression(Parser& p, uint8_t min_precedence, uint8_t flags) {
  if (p.nesting_depth >= p.nesting_limit) return NodeResult::failure(ErrorCode::nesting_too_deep);
  ++p.nesting_depth;
  NodeResult result = parseExpressionBody(p, min_precedence, flags);
  --p.nesting_depth;
  return result;
}

// This is the out-of-line entry to the inlined primaryExpression.
NodeResult parsePrimaryExpression(Parser& p) { return primaryExpression(p); }

NodeResult parseIdentifierReferenceToken(Parser& p) {
  Token t = current(p);
  // Only reserved words are checked, plus `await` in an async context, a module or when
  // declared_async is set, and `yield` inside a generator. Other identifier-like tokens skip
  // checkIdentifierReference.
  bool check = tokenHas(t.kind, k_reserved) ||
               (t.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p) || p.declared_async)) ||
               (t.kind == tok::kw_yield && (p.context_flags & in_generator) != 0);
  if (check) {
    if (ErrorCode e = checkIdentifierReference(p, t.kind, t.start, t.end); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  StringRef name;
  if (ErrorCode e = identifierText(p, t, &name); e != ErrorCode::none) return NodeResult::failure(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::identifier_reference{.name = name}, spanOf(t));
}

// ---------------------------------------------------------------------------
// Sequence and conditional

NodeResult parseSequenceExpression(Parser& p, uint8_t precedence, NodeIndex first, uint8_t flags) {
  // `a, b, c` becomes one sequence node, not nested ones. The climb meets the first comma and this
  // loop collects every further element. Each element is parsed at precedence+1 so it stops at the
  // next comma. Every failure path truncates the scratch stack back to `base` so that no stale
  // entries remain.
  uint32_t base = scratchLength(p, list_stack);
  if (ErrorCode e = pushScratch(p, list_stack, first); e != ErrorCode::none) return NodeResult::failure(e);
  NodeIndex last = first;
  while (at(p, tok::comma)) {
    if (Stepped s = next(p); !s.ok()) {
      truncateScratch(p, list_stack, base);
      return s.result();
    }
    NodeResult element = parseExpression(p, static_cast<uint8_t>(precedence + 1), flags);
    if (!element.present()) {
      truncateScratch(p, list_stack, base);
      return element;
    }
    last = element.index();
    if (ErrorCode e = pushScratch(p, list_stack, last); e != ErrorCode::none) {
      truncateScratch(p, list_stack, base);
      return NodeResult::failure(e);
    }
  }
  // finishList turns the scratch entries from `base` onward into the node's expression range.
  ListResult list = finishList(p, list_stack, base);
  if (list.failed()) return NodeResult::failure(list.error);
  Span span{spanAt(p, first).start, spanAt(p, last).end};
  return emit(p, draft::sequence_expression{.expressions = list.range}, span);
}

// The consequent is always parsed with allow_in, whatever the caller's flags, while the alternate
// keeps them. Both are parsed at the conditional's precedence, so `a ? b : c ? d : e` nests on the
// right.
NodeResult parseConditionalExpression(Parser& p, uint8_t precedence, NodeIndex test, uint8_t flags) {
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult consequent = parseExpression(p, precedence, allow_in);
  if (!consequent.present()) return consequent;
  // A missing `:` is reported and no node is emitted; absent is returned unless report gives an
  // error code.
  if (!at(p, tok::colon)) {
    if (ErrorCode e =
            reportExpectedHere(p, "Expected ':' in the conditional expression", "Separate the two branches with ':'");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    return NodeResult::absent();
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult alternate = parseExpression(p, precedence, flags);
  if (!alternate.present()) return alternate;
  Span span{spanAt(p, test).start, spanAt(p, alternate.index()).end};
  return emit(
      p, draft::conditional_expression{.test = test, .consequent = consequent.index(), .alternate = alternate.index()},
      span);
}

// ---------------------------------------------------------------------------
// Prefix forms

NodeResult parseUnaryExpression(Parser& p) {
  // The operand is parsed at unary precedence, so `-a * b` takes only `a` and leaves `*` to the
  // outer climb. An escaped keyword operator is reported without stopping the parse.
  Token op = current(p);
  if ((op.flags & has_escape) != 0 && tokenHas(op.kind, k_keyword)) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(op)); e != ErrorCode::none) return NodeResult::failure(e);
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult argument = parsePrefixOperand(p);
  if (!argument.present()) return argument;
  Span span{op.start, spanAt(p, argument.index()).end};
  // `-x ** 2` is reported but the unary node is still emitted. Both texts use the operator as
  // written in the source, so an escaped keyword is quoted with its escapes.
  if (at(p, tok::star_star)) {
    std::string_view written(p.source + op.start, op.end - op.start);
    std::string_view message, hint;
    if (ErrorCode e = formatUnaryExponentMessage(p, written, &message); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    if (ErrorCode e = formatExponentParenthesesHint(p, written, &hint); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    if (ErrorCode e = report(p, span, message, hint); e != ErrorCode::none) return NodeResult::failure(e);
  }
  return emit(p,
              draft::unary_expression{.argument = argument.index(), .operator_ = enumFromToken<UnaryOperator>(op.kind)},
              span);
}

// With `prefix`, the operand is parsed here; otherwise `operand` is the climb's left node. The
// target is the node with its parentheses stripped, while the span keeps them: `(a)++` spans from
// `(`. A non-simple target is reported and no node is emitted.
NodeResult parseUpdateExpression(Parser& p, bool prefix, NodeIndex operand) {
  Token op = current(p);
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (prefix) {
    NodeResult parsed = parsePrefixOperand(p);
    if (!parsed.present()) return parsed;
    operand = parsed.index();
  }
  NodeIndex target = stripParentheses(p, operand);
  if (!isSimpleTarget(p, target)) {
    std::string_view message =
        kindAt(p, target) == NodeKind::chain_expression
            ? "The operand of an increment or decrement operator may not be an optional property access"
            : "The operand of an increment or decrement operator must be a variable or a property access";
    if (ErrorCode e = report(p, spanAt(p, operand), message); e != ErrorCode::none) return NodeResult::failure(e);
    return NodeResult::absent();
  }
  Span operand_span = spanAt(p, operand);
  // Prefix spans run from the operator to the operand's end; postfix spans run from the operand's
  // start to the operator's end.
  Span span = prefix ? Span{op.start, operand_span.end} : Span{operand_span.start, op.end};
  return emit(p,
              draft::update_expression{
                  .argument = target, .operator_ = enumFromToken<UpdateOperator>(op.kind), .prefix = prefix},
              span);
}

// An escaped `await` is stepped past with advancePastKeyword instead of next. `await x ** 2` is
// reported, and the node is still emitted.
NodeResult parseAwaitExpression(Parser& p) {
  Token kw = current(p);
  Stepped s = (kw.flags & has_escape) != 0 ? advancePastKeyword(p) : next(p);
  if (!s.ok()) return s.result();
  NodeResult argument = parsePrefixOperand(p);
  if (!argument.present()) return argument;
  Span span{kw.start, spanAt(p, argument.index()).end};
  if (at(p, tok::star_star)) {
    if (ErrorCode e = report(
            p, span, "An 'await' expression is not allowed in the left-hand side of an exponentiation expression",
            "Add parentheses to make the precedence explicit, such as '(await x) ** y'");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  return emit(p, draft::await_expression{.argument = argument.index()}, span);
}

// `yield*` needs the `*` on the same line as `yield`. The argument is parsed at assignment
// precedence.
NodeResult parseYieldExpression(Parser& p, uint8_t flags) {
  Token kw = current(p);
  Stepped s = (kw.flags & has_escape) != 0 ? advancePastKeyword(p) : next(p);
  if (!s.ok()) return s.result();
  bool delegate = false;
  if (at(p, tok::star) && !hasLineBreakBefore(current(p))) {
    delegate = true;
    if (Stepped star = next(p); !star.ok()) return star.result();
  }
  TokenKind kind = currentKind(p);
  // A closing bracket, `;`, `:`, `,`, end of input or, for plain yield, a line break means the
  // argument is absent. Plain `yield` then becomes an argumentless node spanning the keyword,
  // while `yield*` requires an expression.
  bool missing = kind == tok::right_paren || kind == tok::right_brace || kind == tok::right_bracket ||
                 kind == tok::semicolon || kind == tok::colon || kind == tok::comma || kind == tok::eof ||
                 (!delegate && hasLineBreakBefore(current(p)));
  if (missing) {
    if (delegate) {
      return expected(p, "Expected an expression after 'yield*'");
    }
    return emit(p, draft::yield_expression{}, spanOf(kw));
  }
  NodeResult argument = parseExpression(p, precedence_assignment, flags);
  if (!argument.present()) return argument;
  Span span{kw.start, spanAt(p, argument.index()).end};
  return emit(p, draft::yield_expression{.argument = argument.index(), .delegate = delegate}, span);
}

// ---------------------------------------------------------------------------
// Message builders

ErrorCode formatUnexpectedTokenAfterExpression(Parser& p, std::string_view* out) {
  std::string_view description;
  if (ErrorCode e = describe(p, current(p), &description); e != ErrorCode::none) return e;
  return joinText(p, out, {"Unexpected token ", description, " after the expression"});
}

ErrorCode formatMixedOperatorsMessage(Parser& p, LogicalOperator left_op, LogicalOperator right_op,
                                      std::string_view* out) {
  return joinText(
      p, out,
      {"'", spelling(left_op), "' and '", spelling(right_op), "' operations cannot be mixed without parentheses"});
}

ErrorCode formatUnaryExponentMessage(Parser& p, std::string_view op, std::string_view* out) {
  return joinText(p, out,
                  {"A unary expression with the '", op,
                   "' operator is not allowed in the left-hand side of an exponentiation expression"});
}

ErrorCode formatExponentParenthesesHint(Parser& p, std::string_view op, std::string_view* out) {
  // Word operators need a space before the operand: `typeof` gives `(typeof x) ** y`, while `-`
  // gives `(-x) ** y`. An empty operator gives '\0' as its first character and so no space.
  char first = op.empty() ? '\0' : op[0];
  bool word = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  std::string_view sep = word ? " " : "";
  return joinText(
      p, out,
      {"Add parentheses to make the precedence explicit, such as '(", op, sep, "x) ** y' or '", op, sep, "(x ** y)'"});
}

}  // namespace zelk
