// The statement dispatcher and the statement forms that need no declaration
// parser: empty, debugger, return, throw, blocks, if, loops, with,
// break/continue, labels, switch, try, expression statements and
// directives, and the statement terminator rule (ASI).
#include "zelk/parser/grammar.h"

namespace zelk {
namespace {

/// Reports through reportExpected and gives no node (or the failure).

NodeResult parseWholeExpression(Parser& p) { return parseExpression(p, precedence_lowest, expression_flags_default); }

// The two messages of a parenthesized head: one for a missing '(' and one for a missing ')' after
// the expression.
struct HeadMessages {
  std::string_view open;
  std::string_view close;
};
constexpr HeadMessages kIfHead{"Expected '(' after 'if'", "Expected ')' after the 'if' condition"};
constexpr HeadMessages kWhileHead{"Expected '(' after 'while'", "Expected ')' after the 'while' condition"};
constexpr HeadMessages kSwitchHead{"Expected '(' after 'switch'", "Expected ')' after the 'switch' expression"};
constexpr HeadMessages kWithHead{"Expected '(' after 'with'", "Expected ')' after the 'with' object"};

/// `( expression )` after if, while, switch and with.
NodeResult parseParenthesizedHead(Parser& p, const HeadMessages& m) {
  // The check comes before any step, so a missing '(' leaves the current token in place for the
  // caller's recovery.
  if (!at(p, tok::left_paren)) return expected(p, m.open);
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult expression = parseWholeExpression(p);
  // A failed or absent expression is passed up unchanged, so the caller sees the same no-node
  // result.
  if (!expression.present()) return expression;
  // For example, `if (a b)` stops here with b as the current token.
  if (!at(p, tok::right_paren)) return expected(p, m.close);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return expression;
}

// Bodies of if, loops, with and labeled statements are single statements. parseStatement marks
// them with in_single_statement for their own dispatch.
NodeResult parseBody(Parser& p) { return parseStatement(p, true, list_nested); }

NodeResult parseEmptyStatement(Parser& p) {
  // The span is taken before next(), which moves the current token past the ';'.
  Span span = spanOf(current(p));
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::empty_statement{}, span);
}

NodeResult parseDebuggerStatement(Parser& p) {
  Span span = spanOf(current(p));
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  // With no ';' the span ends at the keyword; a consumed ';' extends it.
  uint32_t end = span.end;
  // A present result is only the success marker. A non-present one is the reported failure, passed
  // up.
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p, draft::debugger_statement{}, Span{span.start, end});
}

// These are the tokens after which return, break and continue take no operand. For example, in
// `return` followed by a line break and x, the return has no argument and x starts the next
// statement.
bool endsBareStatement(const Token& t) {
  return t.kind == tok::eof || hasLineBreakBefore(t) || t.kind == tok::right_brace || t.kind == tok::semicolon;
}

NodeResult parseReturnStatement(Parser& p) {
  Span keyword = spanOf(current(p));
  // Outside a function the return is reported but still parsed, so the statement yields a node and
  // parsing goes on.
  if ((p.context_flags & return_allowed) == 0) {
    if (ErrorCode e = report(p, keyword, "A 'return' statement can only be used within a function body",
                             "Remove the 'return', or move it into a function");
        e != ErrorCode::none) {
      return fail(e);
    }
  }
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeIndex argument = node_none;
  uint32_t end = keyword.end;
  if (!endsBareStatement(current(p))) {
    NodeResult value = parseWholeExpression(p);
    if (!value.present()) return value;
    argument = value.index();
    // The span grows to the end of the argument's node.
    end = spanAt(p, argument).end;
  }
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p, draft::return_statement{.argument = argument}, Span{keyword.start, end});
}

NodeResult parseThrowStatement(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  // Unlike return, a line break right after throw does not end the statement; it is reported and
  // no node is given.
  if (hasLineBreakBefore(current(p))) {
    return reported(p, spanOf(current(p)), "Line break not permitted after 'throw'",
                    "Put the thrown expression on the same line as 'throw'");
  }
  NodeResult argument = parseWholeExpression(p);
  if (!argument.present()) return argument;
  uint32_t end = spanAt(p, argument.index()).end;
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p, draft::throw_statement{.argument = argument.index()}, Span{start, end});
}

NodeResult parseIfStatement(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult test = parseParenthesizedHead(p, kIfHead);
  if (!test.present()) return test;
  NodeResult consequent = parseBody(p);
  if (!consequent.present()) return consequent;
  NodeIndex alternate = node_none;
  // The span ends at the consequent, or at the alternate when else follows. A nested if in the
  // consequent consumes an else first, so else binds to the nearest if.
  uint32_t end = spanAt(p, consequent.index()).end;
  if (at(p, tok::kw_else)) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    NodeResult parsed = parseBody(p);
    if (!parsed.present()) return parsed;
    alternate = parsed.index();
    end = spanAt(p, alternate).end;
  }
  return emit(p, draft::if_statement{.test = test.index(), .consequent = consequent.index(), .alternate = alternate},
              Span{start, end});
}

/// while and with: keyword, head, body; `build` makes the node's draft of
/// the two.
template <typename Build>
NodeResult parseHeadAndBody(Parser& p, const HeadMessages& head_messages, Build build) {
  // start is taken before the keyword is skipped, so the node's span covers the keyword through
  // the end of the body.
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult head = parseParenthesizedHead(p, head_messages);
  if (!head.present()) return head;
  NodeResult body = parseBody(p);
  if (!body.present()) return body;
  return emit(p, build(head.index(), body.index()), Span{start, spanAt(p, body.index()).end});
}

NodeResult parseDoWhileStatement(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult body = parseBody(p);
  if (!body.present()) return body;
  if (!at(p, tok::kw_while)) return expected(p, "Expected 'while' after the 'do' body");
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult test = parseParenthesizedHead(p, kWhileHead);
  if (!test.present()) return test;
  // With no ';', the span ends at previous_end, which comes after the head.
  uint32_t end = p.previous_end;
  // `do x; while (a) y` is two statements: after the `)` only a `;` is taken.
  if (at(p, tok::semicolon)) {
    // Only a ';' is taken and extends the span. Any other token, even on the same line, starts the
    // next statement.
    end = current(p).end;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  return emit(p, draft::do_while_statement{.body = body.index(), .test = test.index()}, Span{start, end});
}

NodeResult parseBreakOrContinueStatement(Parser& p) {
  // The whole keyword token is kept, because its kind decides between break and continue at the
  // end.
  Token keyword = current(p);
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeIndex label = node_none;
  uint32_t end = keyword.end;
  if (!endsBareStatement(current(p))) {
    // A label is parsed only when the statement does not end bare, as in `break outer;`.
    NodeResult parsed = parseLabelIdentifier(p);
    if (!parsed.present()) return parsed;
    label = parsed.index();
    end = spanAt(p, label).end;
  }
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  Span span{keyword.start, end};
  if (keyword.kind == tok::kw_break) return emit(p, draft::break_statement{.label = label}, span);
  return emit(p, draft::continue_statement{.label = label}, span);
}

// Each failed check reports its own diagnostic. An error code is returned only when building or
// appending a report fails, so parsing goes on after a bad label.
ErrorCode checkLabelIdentifier(Parser& p, const Token& t) {
  Span span = spanOf(t);
  if (!tokenHas(t.kind, k_identifier_like)) {
    if (ErrorCode e = reportExpected(p, span, messages::expected_identifier, Hint{hints::expected_identifier});
        e != ErrorCode::none) {
      return e;
    }
  }
  if (tokenHas(t.kind, k_reserved)) {
    std::string_view description, message;
    if (ErrorCode e = describe(p, t, &description); e != ErrorCode::none) return e;
    // The token's description leads the message, followed by the fixed reserved-word text.
    if (ErrorCode e = joinText(p, &message, {description, " is a reserved word and cannot be used as a label"});
        e != ErrorCode::none) {
      return e;
    }
    if (ErrorCode e = report(p, span, message); e != ErrorCode::none) return e;
  }
  // await is rejected inside async functions or in modules; yield is rejected only inside
  // generators.
  if (t.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) {
    return report(p, span, "'await' is a reserved word in async functions and modules and cannot be used as a label");
  }
  if (t.kind == tok::kw_yield && (p.context_flags & in_generator) != 0) {
    return report(p, span, "'yield' is a reserved word in generators and cannot be used as a label");
  }
  return ErrorCode::none;
}

// ---------------------------------------------------------------------------
// switch

NodeResult parseSwitchStatement(Parser& p);

/// Drops the clause being parsed: recover to the closing brace.
ErrorCode dropClause(Parser& p) { return recoverToStatement(p, stop_right_brace); }

// Clauses collect on list_stack and each clause's statements on second_list_stack, so the two
// lists never interleave. A broken clause recovers toward '}'. Recovery also stops at a keyword
// that begins a line, so a case or default on a new line is parsed as the next clause.
ListResult parseSwitchCases(Parser& p) {
  uint32_t clause_base = scratchLength(p, list_stack);
  auto fail = [&](ErrorCode e) {
    truncateScratch(p, list_stack, clause_base);
    return ListResult{ExtraRange{0, 0}, e};
  };
  while (at(p, tok::kw_case) || at(p, tok::kw_default)) {
    Token keyword = current(p);
    bool is_default = keyword.kind == tok::kw_default;
    // A step that is not ok but carries no error was reported already; only the clause is dropped.
    if (Stepped s = advancePastKeyword(p); !s.ok()) {
      if (s.error != ErrorCode::none) return fail(s.error);
      if (ErrorCode e = dropClause(p); e != ErrorCode::none) return fail(e);
      continue;
    }
    NodeIndex test = node_none;
    if (!is_default) {
      NodeResult parsed = parseWholeExpression(p);
      if (parsed.failed()) return fail(parsed.error());
      // A missing case expression has been reported; the clause is dropped by recovery rather than
      // ending the switch.
      if (!parsed.present()) {
        if (ErrorCode e = dropClause(p); e != ErrorCode::none) return fail(e);
        continue;
      }
      test = parsed.index();
    }
    if (!at(p, tok::colon)) {
      std::string_view message =
          is_default ? "Expected ':' after 'default'" : "Expected ':' after the 'case' expression";
      if (ErrorCode e = reportExpectedHere(p, message); e != ErrorCode::none) return fail(e);
      if (ErrorCode e = dropClause(p); e != ErrorCode::none) return fail(e);
      continue;
    }
    // The clause span starts by ending at the ':' and grows with each statement.
    uint32_t end = current(p).end;
    if (Stepped s = next(p); !s.ok()) {
      if (s.error != ErrorCode::none) return fail(s.error);
      if (ErrorCode e = dropClause(p); e != ErrorCode::none) return fail(e);
      continue;
    }
    uint32_t statement_base = scratchLength(p, second_list_stack);
    // A clause's statements run until the next case or default, the closing '}', or the end of the
    // file.
    while (!at(p, tok::kw_case) && !at(p, tok::kw_default) && !at(p, tok::right_brace) && !at(p, tok::eof)) {
      NodeResult statement = parseStatement(p, false, list_nested);
      if (statement.failed()) {
        truncateScratch(p, second_list_stack, statement_base);
        return fail(statement.error());
      }
      // A statement that gives no node ends the clause without recovery. If the stopping token is
      // not case or default, the outer loop ends too and parseSwitchStatement requires '}' there.
      if (!statement.present()) break;  // the clause ends; no recovery here
      NodeIndex s = statement.index();
      // A using or await using declaration placed directly in a clause is reported but still kept
      // in the clause, as in `case 1: using x = y;`.
      if (kindAt(p, s) == NodeKind::variable_declaration &&
          isUsingKind(fields::variable_declaration::kind.get(nodeAt(p, s)))) {
        std::string_view message;
        ErrorCode e =
            formatCaseDeclarationMessage(p, spelling(fields::variable_declaration::kind.get(nodeAt(p, s))), &message);
        if (e == ErrorCode::none) e = report(p, spanAt(p, s), message, "Wrap the clause body in a block");
        if (e != ErrorCode::none) {
          truncateScratch(p, second_list_stack, statement_base);
          return fail(e);
        }
      }
      if (ErrorCode e = pushScratch(p, second_list_stack, s); e != ErrorCode::none) {
        truncateScratch(p, second_list_stack, statement_base);
        return fail(e);
      }
      end = spanAt(p, s).end;
    }
    // The statements collected since statement_base become the clause's consequent range.
    ListResult consequent = finishList(p, second_list_stack, statement_base);
    if (consequent.failed()) return fail(consequent.error);
    NodeResult clause =
        emit(p, draft::switch_case{.test = test, .consequent = consequent.range}, Span{keyword.start, end});
    if (clause.failed()) return fail(clause.error());
    if (ErrorCode e = pushScratch(p, list_stack, clause.index()); e != ErrorCode::none) return fail(e);
  }
  return finishList(p, list_stack, clause_base);
}

NodeResult parseSwitchStatement(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult discriminant = parseParenthesizedHead(p, kSwitchHead);
  if (!discriminant.present()) return discriminant;
  // The switch body needs a '{' before any clause is parsed.
  if (!at(p, tok::left_brace)) return expected(p, "Expected '{' to start the 'switch' body");
  if (Stepped s = next(p); !s.ok()) return s.result();
  ListResult cases = parseSwitchCases(p);
  if (cases.failed()) return fail(cases.error);
  // After the clauses only '}' may follow. A clause that ended on an unexpected token is reported
  // here.
  if (!at(p, tok::right_brace)) return expected(p, "Expected '}' to close the 'switch' body");
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::switch_statement{.discriminant = discriminant.index(), .cases = cases.range}, Span{start, end});
}

// ---------------------------------------------------------------------------
// try

NodeResult parseCatchBinding(Parser& p) {
  Token t = current(p);
  if (tokenHas(t.kind, k_identifier_like)) {
    // Only reserved words, and await or yield in the contexts that reserve them, go through
    // checkBindingIdentifier; other names skip it.
    bool check = tokenHas(t.kind, k_reserved) ||
                 (t.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) ||
                 (t.kind == tok::kw_yield && (p.context_flags & in_generator) != 0);
    if (check) {
      if (ErrorCode e = checkBindingIdentifier(p, t.kind, t.start, t.end); e != ErrorCode::none) return fail(e);
    }
    StringRef name;
    if (ErrorCode e = identifierText(p, t, &name); e != ErrorCode::none) return fail(e);
    if (Stepped s = next(p); !s.ok()) return s.result();
    return emit(p, draft::binding_identifier{.name = name}, spanOf(t));
  }
  // '{' and '[' start a destructuring pattern as the catch parameter.
  if (t.kind == tok::left_brace || t.kind == tok::left_bracket) return parseCatchPattern(p);
  return expected(p, messages::expected_binding);
}

NodeResult parseCatchClauseBody(Parser& p, uint32_t start) {
  NodeIndex parameter = node_none;
  if (at(p, tok::left_paren)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    // The binding counts as one level of nesting.
    if (p.nesting_depth >= p.nesting_limit) return fail(ErrorCode::nesting_too_deep);
    ++p.nesting_depth;
    NodeResult binding = parseCatchBinding(p);
    // A type annotation such as `catch (e: unknown)` is read only in TypeScript and only after a
    // present binding.
    if (binding.present() && isTypeScript(p) && at(p, tok::colon)) {
      binding = parseBindingTypeAnnotation(p, binding.index());
    }
    --p.nesting_depth;
    if (!binding.present()) return binding;
    parameter = binding.index();
    if (!at(p, tok::right_paren)) return expected(p, "Expected ')' after the 'catch' parameter");
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  // Without '(' the clause has no parameter, as in `catch {}`.
  NodeResult body = parseBlockStatement(p);
  if (!body.present()) return body;
  return emit(p, draft::catch_clause{.parameter = parameter, .body = body.index()},
              Span{start, spanAt(p, body.index()).end});
}

NodeResult parseCatchClause(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  return parseCatchClauseBody(p, start);
}

NodeResult parseTryStatement(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult block = parseBlockStatement(p);
  if (!block.present()) return block;
  NodeIndex handler = node_none;
  NodeIndex finalizer = node_none;
  // end is always overwritten, since any path with neither catch nor finally has returned already.
  uint32_t end = 0;
  if (at(p, tok::kw_catch)) {
    NodeResult clause = parseCatchClause(p);
    if (!clause.present()) return clause;
    handler = clause.index();
    end = spanAt(p, handler).end;
  } else if (!at(p, tok::kw_finally)) {
    return expected(p, "Expected 'catch' or 'finally' after the 'try' block");
  }
  if (at(p, tok::kw_finally)) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    NodeResult parsed = parseBlockStatement(p);
    if (!parsed.present()) return parsed;
    finalizer = parsed.index();
    end = spanAt(p, finalizer).end;
  }
  return emit(p, draft::try_statement{.block = block.index(), .handler = handler, .finalizer = finalizer},
              Span{start, end});
}

// ---------------------------------------------------------------------------
// Dispatch

bool peekIsUsingDeclaration(Parser& p) {
  // `using` declares only when a non-reserved identifier follows on the same line; otherwise it is
  // an ordinary identifier.
  Token after = peekToken(p);
  return !hasLineBreakBefore(after) && tokenHas(after.kind, k_identifier_like) && !tokenHas(after.kind, k_reserved);
}

/// Whether `let` before this token is an identifier rather than the start
/// of a declaration.
bool letIsIdentifierBefore(TokenKind after) {
  // `let {` and `let [` start declarations. Any other non-reserved identifier-like token after let
  // also makes a declaration, as in `let x`. Everything else, such as `let = 1` or `let in`, makes
  // let an identifier.
  if (after == tok::left_brace || after == tok::left_bracket) return false;
  return !tokenHas(after, k_identifier_like) || tokenHas(after, k_reserved);
}

/// `let` as a statement. Where only a single statement may stand no
/// declaration can, so `let` before a line break is the identifier with a
/// semicolon inserted (`if (a) let` newline `{}`); `let [` is never an
/// expression statement, so it stays a (misplaced) declaration.
bool isLetStatementExpression(Parser& p) {
  Token after = peekToken(p);
  // Here let is the identifier and ASI applies, because in a single-statement position a line
  // break follows it and the next token is not '['.
  if ((p.context_flags & in_single_statement) != 0 && hasLineBreakBefore(after) && after.kind != tok::left_bracket) {
    return true;
  }
  return letIsIdentifierBefore(after.kind);
}

NodeResult dispatchStatement(Parser& p, StatementListKind list_kind) {
  // Dispatch is on the current token kind. Contextual keywords peek one token ahead to choose
  // between a declaration and an expression.
  TokenKind kind = currentKind(p);
  switch (kind) {
    case tok::left_brace:
      return parseBlockStatement(p);
    case tok::semicolon:
      return parseEmptyStatement(p);
    case tok::at:
      return parseDecoratedStatement(p, list_kind);
    case tok::kw_if:
      return parseIfStatement(p);
    case tok::kw_switch:
      return parseSwitchStatement(p);
    case tok::kw_for:
      return parseForStatement(p);
    case tok::kw_while:
      return parseHeadAndBody(p, kWhileHead, [](NodeIndex test, NodeIndex body) {
        return draft::while_statement{.test = test, .body = body};
      });
    case tok::kw_do:
      return parseDoWhileStatement(p);
    case tok::kw_break:
    case tok::kw_continue:
      return parseBreakOrContinueStatement(p);
    case tok::kw_function:
      // The last argument passes on whether the function stands where only a single statement may.
      return parseFunctionDeclaration(p, false, current(p).start, (p.context_flags & in_single_statement) != 0);
    case tok::kw_return:
      return parseReturnStatement(p);
    case tok::kw_var:
      return parseVariableDeclaration(p, false, 0, false);
    case tok::kw_const:
      // In TypeScript, `const enum` goes to the TypeScript declaration parser; every other const
      // is a variable declaration.
      if (isTypeScript(p) && peekKind(p) == tok::kw_enum) return parseTsDeclaration(p);
      return parseVariableDeclaration(p, false, 0, false);
    case tok::kw_class:
      return parseClassDeclaration(p);
    case tok::kw_enum:
    case tok::kw_interface:
    case tok::kw_namespace:
    case tok::kw_module:
    case tok::kw_global:
    case tok::kw_declare:
    case tok::kw_type:
    case tok::kw_abstract:
      // A contextual TypeScript keyword that does not start a declaration is an identifier, as in
      // `type = 1`.
      if (isTsDeclarationStart(p)) return parseTsDeclaration(p);
      return parseExpressionOrLabeledStatement(p);
    case tok::kw_import: {
      TokenKind after = peekKind(p);
      // `import(` and `import.` are expressions, not import declarations.
      if (after == tok::left_paren || after == tok::dot) return parseExpressionStatement(p);
      return parseImportStatement(p, list_kind);
    }
    case tok::kw_export:
      return parseExportStatement(p, list_kind);
    case tok::kw_try:
      return parseTryStatement(p);
    case tok::kw_throw:
      return parseThrowStatement(p);
    case tok::kw_with:
      return parseHeadAndBody(p, kWithHead, [](NodeIndex object, NodeIndex body) {
        return draft::with_statement{.object = object, .body = body};
      });
    case tok::kw_debugger:
      return parseDebuggerStatement(p);
    case tok::kw_async: {
      Token after = peekToken(p);
      // async starts a function declaration only when function follows on the same line. Otherwise
      // async is parsed as an expression.
      if (after.kind == tok::kw_function && !hasLineBreakBefore(after)) {
        uint32_t start = current(p).start;
        // start is taken before async is skipped, so the declaration's span includes it.
        if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
        return parseFunctionDeclaration(p, true, start, (p.context_flags & in_single_statement) != 0);
      }
      return parseExpressionOrLabeledStatement(p);
    }
    case tok::kw_await:
      if (isAwaitUsingDeclaration(p)) {
        uint32_t start = current(p).start;
        if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
        // The await is skipped here, so the declaration parser starts at using while start still
        // covers the await.
        return parseVariableDeclaration(p, true, start, true);
      }
      return parseExpressionOrLabeledStatement(p);
    // Not declaring, both are plain identifiers, labels too (`let: x;`).
    case tok::kw_using:
      // using is a declaration only when peekIsUsingDeclaration sees a name after it.
      if (peekIsUsingDeclaration(p)) return parseVariableDeclaration(p, false, 0, false);
      return parseExpressionOrLabeledStatement(p);
    case tok::kw_let:
      // A let that isLetStatementExpression calls an identifier is parsed as an expression or a
      // label.
      if (isLetStatementExpression(p)) return parseExpressionOrLabeledStatement(p);
      return parseVariableDeclaration(p, false, 0, false);
    default:
      return parseExpressionOrLabeledStatement(p);
  }
}

}  // namespace

NodeResult parseStatement(Parser& p, bool single_statement, StatementListKind list_kind) {
  // The limit is checked before the increment, so a refusal leaves nesting_depth unchanged.
  if (p.nesting_depth >= p.nesting_limit) return fail(ErrorCode::nesting_too_deep);
  ++p.nesting_depth;
  // The single-statement and directive bits are cleared first. The directive bit comes back only
  // when the list is still in its prologue and a string token starts the statement. After any
  // other statement the bit stays cleared, so `"use strict"; x; "a";` has one directive.
  uint8_t context = p.context_flags & static_cast<uint8_t>(~(in_single_statement | in_directive_prologue));
  if (single_statement) context |= in_single_statement;
  if ((p.context_flags & in_directive_prologue) != 0 && at(p, tok::string_token)) context |= in_directive_prologue;
  p.context_flags = context;
  NodeResult result = dispatchStatement(p, list_kind);
  // Only in_single_statement is cleared after dispatch, and the depth is undone; the other bits
  // the dispatched parser left are kept.
  p.context_flags &= static_cast<uint8_t>(~in_single_statement);
  --p.nesting_depth;
  return result;
}

NodeResult parseBlockStatement(Parser& p) {
  if (!at(p, tok::left_brace)) return expected(p, "Expected '{' to start the block");
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // A block's statements never form a directive prologue.
  p.context_flags &= static_cast<uint8_t>(~in_directive_prologue);
  uint32_t base = scratchLength(p, statement_stack);
  // A failed statement recovers toward '}', and the loop stops at '}' or the end of the file.
  while (!at(p, tok::right_brace) && !at(p, tok::eof)) {
    NodeResult statement = parseStatement(p, false, list_nested);
    if (statement.failed()) {
      truncateScratch(p, statement_stack, base);
      return statement;
    }
    if (statement.present()) {
      if (ErrorCode e = pushScratch(p, statement_stack, statement.index()); e != ErrorCode::none) {
        truncateScratch(p, statement_stack, base);
        return fail(e);
      }
    } else if (ErrorCode e = recoverToStatement(p, stop_right_brace); e != ErrorCode::none) {
      truncateScratch(p, statement_stack, base);
      return fail(e);
    }
  }
  ListResult statements = finishList(p, statement_stack, base);
  if (statements.failed()) return fail(statements.error);
  // The loop reaches here without '}' only at the end of the file.
  if (!at(p, tok::right_brace)) {
    return expected(p, "Expected '}' to close the block", "Check that every '{' in the block has a matching '}'");
  }
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::block_statement{.statements = statements.range}, Span{start, end});
}

NodeResult parseLabelIdentifier(Parser& p) {
  Token t = current(p);
  // A plain identifier token skips every check.
  if (t.kind != tok::identifier_token) {
    bool check = !tokenHas(t.kind, k_identifier_like) || tokenHas(t.kind, k_reserved) ||
                 (t.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) ||
                 (t.kind == tok::kw_yield && (p.context_flags & in_generator) != 0);
    if (check) {
      if (ErrorCode e = checkLabelIdentifier(p, t); e != ErrorCode::none) return fail(e);
    }
    // A keyword written with an escape is reported as a label even when the checks above pass.
    if ((t.flags & has_escape) != 0 && tokenHas(t.kind, k_keyword)) {
      if (ErrorCode e = reportEscapedKeyword(p, spanOf(t)); e != ErrorCode::none) return fail(e);
    }
  }
  Token name_token = t;
  // For a private identifier token the leading byte is dropped from the name, but the node's span
  // still covers the whole token.
  if (t.kind == tok::private_identifier_token) name_token.start += 1;
  StringRef name;
  if (ErrorCode e = identifierText(p, name_token, &name); e != ErrorCode::none) return fail(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::label_identifier{.name = name}, spanOf(t));
}

// This is the terminator rule. Before '}' or at end of file the ';' is implied and nothing is
// consumed. A ';' is consumed and extends *end. A line break before the token also implies one.
// Anything else is reported. node(0) is only a success marker, not a node.
NodeResult consumeStatementSemicolon(Parser& p, uint32_t* end) {
  const Token& t = current(p);
  if (t.kind == tok::right_brace || t.kind == tok::eof) return NodeResult::node(0);
  if (t.kind == tok::semicolon) {
    *end = t.end;
    if (Stepped s = nextInline(p); !s.ok()) return s.result();
    return NodeResult::node(0);
  }
  if (hasLineBreakBefore(t)) return NodeResult::node(0);
  return expected(p, messages::expected_statement_semicolon, hints::statement_semicolon);
}

NodeResult parseExpressionStatement(Parser& p) {
  NodeResult expression = parseWholeExpression(p);
  if (!expression.present()) return expression;
  Span span = spanAt(p, expression.index());
  uint32_t end = span.end;
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p, draft::expression_statement{.expression = expression.index()}, Span{span.start, end});
}

NodeResult parseExpressionOrLabeledStatement(Parser& p) {
  NodeResult expression = parseWholeExpression(p);
  if (!expression.present()) return expression;
  NodeIndex node = expression.index();
  Span span = spanAt(p, node);
  NodeKind kind = kindAt(p, node);
  uint32_t end = span.end;
  // A string literal statement in the prologue becomes a directive. Its text is the literal
  // without its two quote characters, so "use strict" gives the text use strict.
  if ((p.context_flags & in_directive_prologue) != 0 && kind == NodeKind::string_literal) {
    if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
    return emit(p, draft::directive{.expression = node, .text = StringRef{span.start + 1, span.end - 1}},
                Span{span.start, end});
  }
  // An identifier followed by ':' is a label, as in `outer: for (;;) {}`.
  if (kind == NodeKind::identifier_reference && at(p, tok::colon)) {
    // The name becomes the label in place: no node is left unreferenced.
    Node& label = nodeAt(p, node);
    // The identifier node is overwritten in place as the label, so its index serves as the labeled
    // statement's label.
    label = toNode(draft::label_identifier{.name = fields::identifier_reference::name.get(label)});
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult body = parseBody(p);
    if (!body.present()) return body;
    return emit(p, draft::labeled_statement{.label = node, .body = body.index()},
                Span{span.start, spanAt(p, body.index()).end});
  }
  // Any expression statement other than a bare string literal, such as `"a" + b;`, ends the
  // directive prologue.
  p.context_flags &= static_cast<uint8_t>(~in_directive_prologue);
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p, draft::expression_statement{.expression = node}, Span{span.start, end});
}

bool isLetExpressionStart(Parser& p) { return letIsIdentifierBefore(peekKind(p)); }

// Only inside an async function can await start a declaration. Two tokens are scanned ahead, using
// and then a non-reserved name, each with no line break before it. The lookahead is then restored,
// so the parser does not move.
bool isAwaitUsingDeclaration(Parser& p) {
  if ((p.context_flags & in_async) == 0) return false;
  LookaheadState saved = saveLookahead(p);
  bool result = false;
  ScanResult first = lookaheadToken(p.lexer);
  if (first.error == ErrorCode::none && first.token.kind == tok::kw_using && !hasLineBreakBefore(first.token)) {
    ScanResult second = lookaheadToken(p.lexer);
    result = second.error == ErrorCode::none && !hasLineBreakBefore(second.token) &&
             tokenHas(second.token.kind, k_identifier_like) && !tokenHas(second.token.kind, k_reserved);
  }
  restoreLookahead(p, saved);
  return result;
}

// The keyword is quoted into the message, as in 'using' declarations are not allowed in 'case' or
// 'default' clauses unless contained within a block.
ErrorCode formatCaseDeclarationMessage(Parser& p, std::string_view keyword, std::string_view* out) {
  return joinText(
      p, out,
      {"'", keyword, "' declarations are not allowed in 'case' or 'default' clauses unless contained within a block"});
}

}  // namespace zelk
