// `for`, `for-in`, `for-of` and `for await`: the head is classified as a
// declaration or an expression, parsed with `in` switched off (so that
// `for (x in y)` stops at `in`), and finished by the rest of its loop form.
// Declaration heads build their own declarators: the rules of which may have
// initializers depend on the loop form, known only after the declarators.
#include "zelk/parser/declarations.h"
#include "zelk/parser/patterns.h"

namespace zelk {
namespace {

// Passed both to the declarator rules of a declaration head and to the expression parse of an
// expression head, so either kind of head stops before `in` and leaves that keyword to the
// loop-form checks further down.
constexpr uint8_t head_flags = allow_arrow_return_type;  // `in` off

// Shared by the for-in and counted-loop paths, which call it before consuming anything, so the
// diagnostic points at the `in` or `;` that a `for await` head reached instead of `of`.
NodeResult reportNotForAwait(Parser& p) {
  return expected(p, "Expected 'of' in the 'for await' loop", "'for await' only works with 'for...of' loops");
}

/// The loop body into the loop's draft; the node spans from `for` to the
/// body's end.
template <typename LoopDraft>
NodeResult parseLoopBody(Parser& p, uint32_t start, LoopDraft loop) {
  // An absent or failed body is handed back unchanged, so no loop node is emitted. A present body
  // gives the node its end, e.g. `for (;;) x;` spans from `for` through the end of `x;`.
  NodeResult body = parseStatement(p, true, list_nested);
  if (!body.present()) return body;
  loop.body = body.index();
  return emit(p, loop, Span{start, spanAt(p, body.index()).end});
}

// Entered at `of` with the left side already built. The iterable is parsed at assignment
// precedence, while the for-in object uses precedence_lowest; this follows the grammar, where
// for-of takes an AssignmentExpression and for-in a full Expression.
NodeResult parseForOfRest(Parser& p, uint32_t start, NodeIndex left, bool is_await) {
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult right = parseExpression(p, precedence_assignment, expression_flags_default);
  if (!right.present()) return right;
  if (!at(p, tok::right_paren)) return expected(p, "Expected ')' after the 'for...of' expression");
  if (Stepped s = next(p); !s.ok()) return s.result();
  return parseLoopBody(
      p, start, draft::for_of_statement{.left = left, .right = right.index(), .body = node_none, .await = is_await});
}

NodeResult parseForInRest(Parser& p, uint32_t start, NodeIndex left, bool is_await) {
  // `for await (x in o)` is rejected here, at `in`, before the keyword is consumed.
  if (is_await) return reportNotForAwait(p);
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult right = parseExpression(p, precedence_lowest, expression_flags_default);
  if (!right.present()) return right;
  if (!at(p, tok::right_paren)) return expected(p, "Expected ')' after the 'for...in' expression");
  if (Stepped s = next(p); !s.ok()) return s.result();
  return parseLoopBody(p, start, draft::for_in_statement{.left = left, .right = right.index(), .body = node_none});
}

// Entered at the first `;` with `init` already built, or node_none for `for (;`. The condition and
// the update are each optional and stay node_none when the next token already closes their slot,
// so `for (;;)` yields a loop whose init, test and update are all node_none.
NodeResult parseForLoopRest(Parser& p, uint32_t start, NodeIndex init, bool is_await) {
  if (is_await) return reportNotForAwait(p);
  // An expression head followed by none of `in`, `of` or `;` ends up here, so this is where `for
  // (x y)` is reported.
  if (!at(p, tok::semicolon)) return expected(p, "Expected ';' after the loop initializer");
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeIndex test = node_none;
  if (!at(p, tok::semicolon)) {
    NodeResult parsed = parseExpression(p, precedence_lowest, expression_flags_default);
    if (!parsed.present()) return parsed;
    test = parsed.index();
    // Checked only after a parsed condition; with an empty condition the current token is already
    // the `;`.
    if (!at(p, tok::semicolon)) return expected(p, "Expected ';' after the loop condition");
  }
  // Consumes the second `;` on both paths.
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeIndex update = node_none;
  if (!at(p, tok::right_paren)) {
    NodeResult parsed = parseExpression(p, precedence_lowest, expression_flags_default);
    if (!parsed.present()) return parsed;
    update = parsed.index();
    if (!at(p, tok::right_paren)) return expected(p, "Expected ')' after the loop update");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  return parseLoopBody(p, start, draft::for_statement{.init = init, .test = test, .update = update, .body = node_none});
}

/// An initializer before `in` is tolerated for a plain `var` name in sloppy
/// JavaScript scripts (Annex B).
bool forInInitializerAllowed(const Parser& p, VariableKind kind, NodeIndex declarator) {
  Language language = p.tree.language;
  return kind == VariableKind::var && (language == Language::js || language == Language::jsx) && !isModule(p) &&
         kindAt(p, fields::variable_declarator::id.get(nodeAt(p, declarator))) == NodeKind::binding_identifier;
}

/// The first declarator of the list with an initializer (and, before `in`,
/// without the tolerance above), or node_none.
NodeIndex firstInitialized(const Parser& p, ExtraRange declarators, bool for_in, VariableKind kind) {
  for (uint32_t i = 0; i < declarators.count; ++i) {
    // Declarators are stored as node indices in the tree's extra array, `count` entries from
    // `start`. Only the first offender is returned, so one head yields at most one initializer
    // diagnostic. With `for_in` false every initializer counts.
    NodeIndex declarator = p.tree.extra.data[declarators.start + i];
    if (fields::variable_declarator::init.get(nodeAt(p, declarator)) == node_none) continue;
    if (for_in && forInInitializerAllowed(p, kind, declarator)) continue;
    return declarator;
  }
  return node_none;
}

/// A counted loop's declarator that lacks the initializer its kind needs.
ErrorCode reportMissingHeadInitializer(Parser& p, ExtraRange declarators, VariableKind kind, bool* reported) {
  // Stops at the first declarator that lacks an initializer its kind requires. The checks run in
  // this order: a pattern (whatever the kind, `var` included), then `const`, then the `using`
  // kinds. So `var x` and `let x` pass. `*reported` lets the caller tell a diagnostic apart from a
  // failing ErrorCode, which comes back as the result.
  for (uint32_t i = 0; i < declarators.count; ++i) {
    const Node& declarator = nodeAt(p, p.tree.extra.data[declarators.start + i]);
    if (fields::variable_declarator::init.get(declarator) != node_none) continue;
    NodeIndex binding = fields::variable_declarator::id.get(declarator);
    Span span = spanAt(p, binding);
    if (isPatternBinding(p, binding)) {
      *reported = true;
      return report(p, span, "A destructuring declaration in a 'for' loop head must have an initializer",
                    hints::destructuring_initializer);
    }
    if (kind == VariableKind::const_) {
      *reported = true;
      return report(p, span, "'const' declarations in a 'for' loop head must be initialized", hints::const_initializer);
    }
    if (isUsingKind(kind)) {
      *reported = true;
      std::string_view message;
      // The message names the kind's own spelling. If building it fails, that error is returned
      // with no diagnostic, although `*reported` is already true.
      if (ErrorCode e = formatForHeadInitMessage(p, spelling(kind), &message); e != ErrorCode::none) return e;
      return report(p, span, message, hints::using_initializer);
    }
  }
  return ErrorCode::none;
}

// Entered with the declaration keyword consumed. `declaration_start` was taken before the keyword
// was passed (and, for `await using`, before `await`), so the declaration span covers the whole
// keyword.
NodeResult parseForDeclarationHead(Parser& p, uint32_t start, bool is_await, VariableKind kind,
                                   uint32_t declaration_start) {
  // The declarators collect on the list_stack scratch from this mark and are then copied into the
  // extra array as one contiguous range.
  ScratchMark mark(p, list_stack);
  Declarators pushed = pushDeclarators(p, DeclaratorRules{kind, head_flags, false, true});
  // Nothing was pushed: the error is handed back if there is one, otherwise an absent result.
  if (pushed.present == 0) return absentOr(pushed.error);
  ListResult declarators = copyToExtra(p, list_stack, mark);
  if (declarators.failed()) return NodeResult::failure(declarators.error);
  // The end of the last declarator; it closes both the declaration span and the span of the
  // too-many-declarators diagnostic.
  uint32_t end = pushed.end;
  Span declaration_span{declaration_start, end};
  NodeResult declaration =
      emit(p, draft::variable_declaration{.declarators = declarators.range, .kind = kind}, declaration_span);
  if (!declaration.present()) return declaration;

  bool of = at(p, tok::kw_of);
  // Runs before either the `in` path or the `of` path. A diagnostic that is reported lets parsing
  // go on; only a failing report stops it.
  if ((of || at(p, tok::kw_in)) && declarators.range.count > 1) {
    // `for (var a, b in o)`: the loop assigns one binding per step.
    Span extra{spanAt(p, p.tree.extra.data[declarators.range.start + 1]).start, end};
    if (ErrorCode e = report(p, extra,
                             of ? "Only a single variable declaration is allowed in a 'for...of' statement"
                                : "Only a single variable declaration is allowed in a 'for...in' statement",
                             "Declare the other variables before the loop");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  if (of) {
    // `false`: a for-of head accepts no initializer at all, so even `for (var i = 0 of a)` in a
    // sloppy script is reported.
    NodeIndex offending = firstInitialized(p, declarators.range, false, kind);
    if (offending != node_none) {
      if (ErrorCode e = report(p, spanAt(p, offending),
                               "The variable declaration of a 'for...of' statement cannot have an initializer",
                               hints::remove_initializer);
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    return parseForOfRest(p, start, declaration.index(), is_await);
  }
  if (at(p, tok::kw_in)) {
    // `using` and `await using` cannot head a for-in. The whole declaration span is marked, with
    // "a" before `using` and "an" before `await using`, and parsing continues.
    if (isUsingKind(kind)) {
      std::string_view message;
      if (ErrorCode e =
              formatForInDeclarationMessage(p, kind == VariableKind::using_ ? "a" : "an", spelling(kind), &message);
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
      if (ErrorCode e = report(p, declaration_span, message, "Use a 'for...of' statement instead");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    // Here the Annex B tolerance applies, unlike on the `of` path.
    NodeIndex offending = firstInitialized(p, declarators.range, true, kind);
    if (offending != node_none) {
      if (ErrorCode e = report(p, spanAt(p, offending),
                               "The variable declaration of a 'for...in' statement cannot have an initializer",
                               hints::remove_initializer);
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    return parseForInRest(p, start, declaration.index(), is_await);
  }
  // Only a counted loop reaches this point. Unlike the in/of diagnostics above, a missing
  // initializer makes the head return absent, so `for (const x; ;)` yields no loop node.
  bool reported = false;
  if (ErrorCode e = reportMissingHeadInitializer(p, declarators.range, kind, &reported); e != ErrorCode::none) {
    return NodeResult::failure(e);
  }
  if (reported) return NodeResult::absent();
  return parseForLoopRest(p, start, declaration.index(), is_await);
}

// `in` and `of` are recognised only after the whole head has been parsed as one expression; any
// other token sends it to the counted loop.
NodeResult parseForExpressionHead(Parser& p, uint32_t start, bool is_await) {
  Token first = current(p);
  bool starts_with_let = first.kind == tok::kw_let && (first.flags & has_escape) == 0;
  NodeResult head = parseExpression(p, precedence_lowest, head_flags);
  if (!head.present()) return head;
  NodeIndex left = head.index();
  bool of = at(p, tok::kw_of);
  if (!of && !at(p, tok::kw_in)) return parseForLoopRest(p, start, left, is_await);
  Span span = spanAt(p, left);
  // e.g. `for (a = 1 of b)`: the head parses as an assignment because `of` stops the parse only
  // after `a = 1`. It is reported, and the parse continues.
  if (kindAt(p, left) == NodeKind::assignment_expression) {
    std::string_view message =
        of ? "The left-hand side of a 'for...of' statement must be a variable or a property access"
           : "The left-hand side of a 'for...in' statement must be a variable or a property access";
    if (ErrorCode e = report(p, span, message); e != ErrorCode::none) return NodeResult::failure(e);
  }
  if (of) {
    // Only the `of` form is reported; `for (let.x in y)` is left alone.
    if (starts_with_let) {
      if (ErrorCode e =
              report(p, spanOf(first), "The left-hand side of a 'for...of' statement may not start with 'let'",
                     "Wrap 'let' in parentheses, such as 'for ((let).x of y)'");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    // Compares the raw source text of the span, so only the unescaped `async` matches. `for await
    // (async of x)` is accepted.
    if (!is_await && kindAt(p, left) == NodeKind::identifier_reference &&
        std::string_view(p.source + span.start, span.end - span.start) == "async") {
      if (ErrorCode e = report(p, span, "The left-hand side of a 'for...of' statement may not be 'async'",
                               "Wrap 'async' in parentheses, such as 'for ((async) of y)'");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
  }
  // The head parsed as an expression keeps its index as the loop's left side; a failing conversion
  // ends the parse.
  if (ErrorCode e = convertToAssignmentTarget(p, left); e != ErrorCode::none) return NodeResult::failure(e);
  return of ? parseForOfRest(p, start, left, is_await) : parseForInRest(p, start, left, is_await);
}

/// After `using` in a head: a declaration when a binding name follows on the
/// same line, except that `using of` declares `of` only before `;`, `:` or
/// `=` (otherwise `using` is the target of a for-of).
bool isUsingDeclarationHead(Parser& p) {
  // Scans ahead with the lexer and restores the saved lookahead state on every path, so the
  // current token is unchanged whatever the answer. A `using` followed by a line break, a reserved
  // word or a non-name is treated as an expression.
  LookaheadState saved = saveLookahead(p);
  bool declaration = false;
  ScanResult after = lookaheadToken(p.lexer);
  if (after.error == ErrorCode::none && !hasLineBreakBefore(after.token) &&
      tokenHas(after.token.kind, k_identifier_like) && !tokenHas(after.token.kind, k_reserved)) {
    declaration = true;
    // An escaped `of` is no keyword, only a name (`for (using o\u0066 of x)`).
    if (after.token.kind == tok::kw_of && (after.token.flags & has_escape) == 0) {
      ScanResult further = lookaheadToken(p.lexer);
      // A scan error maps to tok::invalid, which answers "not a declaration".
      TokenKind kind = further.error == ErrorCode::none ? further.token.kind : tok::invalid;
      // e.g. `for (using of = 1;;)` declares `of`, while `for (using of x)` iterates `x` into the
      // target `using`.
      declaration = kind == tok::semicolon || kind == tok::colon || kind == tok::equal;
    }
  }
  restoreLookahead(p, saved);
  return declaration;
}

}  // namespace

// Runs from `for` through the body: takes the optional `await` and the `(`, classifies the head by
// its first token, then hands off to the declaration path or the expression path.
NodeResult parseForStatement(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  bool is_await = false;
  if (at(p, tok::kw_await)) {
    is_await = true;
    // Reported outside an async context, but the parse still continues as a `for await`.
    if ((p.context_flags & in_async) == 0) {
      if (ErrorCode e = report(p, spanOf(current(p)),
                               "'for await' loops are only allowed within async functions and at the top levels of "
                               "modules");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::left_paren)) {
    return expected(p, is_await ? "Expected '(' after 'for await'" : "Expected '(' after 'for'");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  // Taken before the keyword is passed, so a declaration span starts at its keyword.
  uint32_t declaration_start = current(p).start;
  bool declaration = false;
  VariableKind kind = VariableKind::var;
  switch (TokenKind word = currentKind(p)) {
    case tok::semicolon:
      // An empty initializer skips both head parsers.
      return parseForLoopRest(p, start, node_none, is_await);
    case tok::kw_var:
    case tok::kw_const:
      declaration = true;
      kind = enumFromToken<VariableKind>(word);
      break;
    case tok::kw_let:
      // When isLetExpressionStart says `let` begins an expression, the head takes the expression
      // path, where the `let`-at-the-start rule for for-of applies.
      declaration = !isLetExpressionStart(p);
      kind = VariableKind::let;
      break;
    case tok::kw_await:
      if (isAwaitUsingDeclaration(p)) {
        // Passes `await` here. `using` is passed at the common step below, so `await using`
        // consumes two tokens in all.
        if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
        declaration = true;
        kind = VariableKind::await_using;
      }
      // Any other `await` starts an expression head.
      break;
    case tok::kw_using:
      declaration = isUsingDeclarationHead(p);
      kind = VariableKind::using_;
      break;
    default:
      break;
  }
  if (!declaration) return parseForExpressionHead(p, start, is_await);
  // Every declaration path arrives here with its last keyword token still current.
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  return parseForDeclarationHead(p, start, is_await, kind, declaration_start);
}

// e.g. the keyword `using` yields "'using' declarations in a 'for' loop head must be initialized".
ErrorCode formatForHeadInitMessage(Parser& p, std::string_view keyword, std::string_view* out) {
  return joinText(p, out, {"'", keyword, "' declarations in a 'for' loop head must be initialized"});
}

// The article and the keyword are spliced between fixed text; the caller chooses the article to
// fit the keyword.
ErrorCode formatForInDeclarationMessage(Parser& p, std::string_view article, std::string_view keyword,
                                        std::string_view* out) {
  return joinText(p, out,
                  {"The left-hand side of a 'for...in' statement cannot be ", article, " '", keyword, "' declaration"});
}

}  // namespace zelk
