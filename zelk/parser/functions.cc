// Function declarations and expressions, function bodies and decorator
// lists. A function sets in_generator and in_async for its parameters and
// body and gives both back on every way out; its name is checked in the
// enclosing context, except for a named expression, whose name is its own.
#include "zelk/parser/functions.h"

#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/typescript.h"

namespace zelk {
// Sets return_allowed and in_directive_prologue for the statements. Afterwards it puts
// return_allowed back as it was and clears in_directive_prologue. The early returns happen before
// the flags change; every later path goes through `leave`. That is why a `return` after the body
// is reported again.
NodeResult parseFunctionBody(Parser& p) {
  if (!at(p, tok::left_brace)) return expected(p, "Expected '{' to start the function body");
  uint32_t open = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  const uint8_t saved_return = p.context_flags & return_allowed;
  auto leave = [&]() {
    p.context_flags =
        static_cast<uint8_t>((p.context_flags & ~(return_allowed | in_directive_prologue)) | saved_return);
  };
  p.context_flags |= return_allowed | in_directive_prologue;
  ScratchMark mark(p, statement_stack);
  ErrorCode error = ErrorCode::none;
  // Stops at `}` or at end of file. A failed statement ends the loop with its error; an absent
  // one, already reported, is skipped by recovery up to the next statement or the closing brace.
  while (!at(p, tok::right_brace) && !at(p, tok::eof)) {
    NodeResult statement = parseStatement(p, false, list_function_body);
    if (statement.failed()) {
      error = statement.error();
      break;
    }
    if (statement.present()) {
      error = pushScratch(p, statement_stack, statement.index());
    } else {
      error = recoverToStatement(p, stop_right_brace);
    }
    if (error != ErrorCode::none) break;
  }
  ListResult statements{};
  // The statements are copied to the extra array only when nothing failed.
  if (error == ErrorCode::none) {
    statements = copyToExtra(p, statement_stack, mark);
    error = statements.error;
  }
  leave();
  if (error != ErrorCode::none) return NodeResult::failure(error);
  // e.g. `function f() {` reaches end of file and is reported here; parseFunction then builds the
  // function without a body.
  if (!at(p, tok::right_brace)) {
    return expected(p, "Expected '}' to close the function body",
                    "Check that every '{' in the function has a matching '}'");
  }
  uint32_t close = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // Spans the braces, from `{` through `}`.
  return emit(p, draft::function_body{.statements = statements.range}, Span{open, close});
}

DecoratorList parseDecorators(Parser& p, ExtraRange earlier) {
  // Returns `earlier` unchanged, marked present, when no `@` follows. Otherwise the earlier
  // entries are pushed first and copied again along with the new ones, so the result is one fresh
  // contiguous range in source order. Any failure gives present 0 and an empty range.
  if (!at(p, tok::at)) return DecoratorList{earlier, 1, ErrorCode::none};
  ScratchMark mark(p, decorator_stack);
  for (uint32_t i = 0; i < earlier.count; ++i) {
    if (ErrorCode e = pushScratch(p, decorator_stack, p.tree.extra.data[earlier.start + i]); e != ErrorCode::none) {
      return DecoratorList{{0, 0}, 0, e};
    }
  }
  while (at(p, tok::at)) {
    uint32_t start = current(p).start;
    if (Stepped s = next(p); !s.ok()) return DecoratorList{{0, 0}, 0, s.error};
    // In the tests, `@a[0]` yields the decorator `a` and leaves `[` current, while `@b.c` and
    // `@d()` are taken whole.
    NodeResult expression = parseLeftHandSideExpression(p, 1);
    if (!expression.present()) return DecoratorList{{0, 0}, 0, expression.error()};
    // Each decorator spans from its `@` to the end of its expression, e.g. 0-2 for `@a`.
    NodeResult decorator =
        emit(p, draft::decorator{.expression = expression.index()}, Span{start, spanAt(p, expression.index()).end});
    if (!decorator.present()) return DecoratorList{{0, 0}, 0, decorator.error()};
    if (ErrorCode e = pushScratch(p, decorator_stack, decorator.index()); e != ErrorCode::none) {
      return DecoratorList{{0, 0}, 0, e};
    }
  }
  ListResult list = copyToExtra(p, decorator_stack, mark);
  if (list.failed()) return DecoratorList{{0, 0}, 0, list.error};
  return DecoratorList{list.range, 1, ErrorCode::none};
}

// The steps run in order: name, type parameters, parameters, return type, body or terminator,
// placement checks, emit. Diagnostics along the way mostly let the node still be built.
NodeResult parseFunction(Parser& p, FunctionOptions options, uint32_t start, bool expect_function) {
  // Read now: the statements of the body clear it.
  const bool single_statement = (p.context_flags & in_single_statement) != 0;
  if (expect_function) {
    if (!at(p, tok::kw_function)) return expected(p, "Expected 'function'");
  } else {
    // Without expect_function the current token is taken to be `function`, and the node starts at
    // it; the caller's `start` is overwritten.
    start = current(p).start;
  }
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  bool generator = false;
  if (at(p, tok::star)) {
    generator = true;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  // Saves the caller's generator and async bits and gives them back on every return below.
  GeneratorAsyncScope bits(p);
  const bool own_name = options.expression != 0 && options.default_export == 0;
  // A non-default function expression gets its own bits before its name, so the name is checked in
  // the function's own context. `(function* yield() {})` is reported, while `function* yield() {}`
  // is not.
  if (own_name) bits.set(generator, options.async != 0);

  NodeIndex name = node_none;
  Token word = current(p);
  if (tokenHas(word.kind, k_identifier_like)) {
    if (needsBindingCheck(p, word.kind)) {
      if (ErrorCode e = checkBindingIdentifier(p, word.kind, word.start, word.end); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    StringRef text;
    if (ErrorCode e = identifierText(p, word, &text); e != ErrorCode::none) return NodeResult::failure(e);
    // The binding is emitted only when the step succeeds; a step that fails without an error
    // leaves the function unnamed.
    Stepped s = next(p);
    if (s.error != ErrorCode::none) return NodeResult::failure(s.error);
    if (s.ok()) {
      NodeResult binding = emit(p, draft::binding_identifier{.name = text}, spanOf(word));
      if (!binding.present()) return binding;
      name = binding.index();
    }
  }
  // From here the parameters and the body see the function's own bits, for declarations too.
  bits.set(generator, options.async != 0);

  // Reported, yet the node is still built, as the tests expect for `function () {}`.
  if (name == node_none && options.expression == 0 && options.default_export == 0) {
    if (ErrorCode e =
            report(p, spanOf(current(p)), "A function declaration without the 'default' modifier must have a name",
                   "Add a name after 'function'");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }

  NodeIndex type_parameters = node_none;
  if (isTypeScript(p) && (at(p, tok::less_than) || at(p, tok::shift_left))) {
    // The type parameters and the return type are read with the caller's bits, not the function's.
    OuterCodeScope outer(p, bits.outer());
    IndexResult r = parseTypeParameters(p);
    if (r.error != ErrorCode::none) return NodeResult::failure(r.error);
    type_parameters = r.index;
  }
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::function_params, 0);
  if (!parameters.present()) return parameters;
  // Kept apart from `end`, because the placement diagnostics below span the head only up to the
  // parameters.
  const uint32_t parameters_end = spanAt(p, parameters.index()).end;
  uint32_t end = parameters_end;
  NodeIndex return_type = node_none;
  if (isTypeScript(p) && at(p, tok::colon)) {
    OuterCodeScope outer(p, bits.outer());
    NodeResult r = parseReturnTypeAnnotation(p);
    if (!r.present()) return r;
    return_type = r.index();
    end = spanAt(p, return_type).end;
  }

  NodeIndex body = node_none;
  // Only a non-expression in an ambient context skips the body; a `{` there returns the reported
  // result, with no node.
  if ((p.type_context_flags & in_ambient_context) != 0 && !own_name) {
    if (at(p, tok::left_brace)) {
      return reported(p, spanOf(current(p)), "An implementation cannot be declared in ambient contexts",
                      "Remove the function body, or the surrounding 'declare' modifier");
    }
  } else if (!isTypeScript(p) || options.expression != 0 || at(p, tok::left_brace)) {
    NodeResult r = parseFunctionBody(p);
    if (r.failed()) return r;
    // An absent body, already reported, leaves the function without a body rather than failing it.
    if (r.present()) {
      body = r.index();
      end = spanAt(p, body).end;
    }
  }
  // A missing body ends at a `;`, which the span then includes. It is also accepted before `}`,
  // end of file or a line break, where the span ends at the signature.
  if (body == node_none) {
    const Token& t = current(p);
    if (t.kind == tok::semicolon) {
      end = t.end;
      if (Stepped s = next(p); !s.ok()) return s.result();
    } else if (t.kind != tok::eof && t.kind != tok::right_brace && !hasLineBreakBefore(t)) {
      return expected(p, messages::expected_statement_semicolon, hints::statement_semicolon);
    }
  }

  // Only a declaration can be the body of `if`, a loop, `with` or a label.
  if (single_statement && options.expression == 0) {
    // Both diagnostics can fire for one `async function*`; `while (x) async function* f() {}`
    // reports each over 10-29.
    Span head{start, parameters_end};
    if (options.async != 0) {
      if (ErrorCode e = report(p, head, "Async functions can only be declared at the top level or inside a block");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    if (generator) {
      if (ErrorCode e = report(p, head, "Generators can only be declared at the top level or inside a block");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
  }

  // In the test dumps, expression prints as kind=1, declaration_without_body as kind=2 and
  // expression_without_body as kind=3; a declaration with a body prints no kind.
  FunctionKind kind = options.expression != 0
                          ? (body != node_none ? FunctionKind::expression : FunctionKind::expression_without_body)
                          : (body != node_none ? FunctionKind::declaration : FunctionKind::declaration_without_body);
  return emit(p,
              draft::function{.id = name,
                              .tparams = type_parameters,
                              .params = parameters.index(),
                              .ret = return_type,
                              .body = body,
                              .kind = kind,
                              .generator = generator,
                              .async = options.async,
                              .declare = options.declare},
              Span{start, end});
}

NodeResult parseFunctionExpression(Parser& p, bool async, uint32_t start) {
  // Not async: the current token is `function`, and `start` plays no part.
  if (!async) return parseFunction(p, FunctionOptions{.expression = true}, start, false);
  // `async` is the token just passed: it ends at previous_end, and only an
  // escaped spelling is longer than five bytes.
  if (p.previous_end - start != 5) {
    if (ErrorCode e = reportEscapedKeyword(p, Span{start, p.previous_end}); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  return parseFunction(p, FunctionOptions{.async = true, .expression = true}, start, true);
}

NodeResult parseFunctionDeclaration(Parser& p, bool async, uint32_t start, bool single_statement) {
  // The dispatcher hands the flag on as it read it on entry to the statement.
  uint8_t saved = p.context_flags;
  // Replaces only in_single_statement for the call and restores only that bit afterwards, since
  // parseFunction reads it on entry.
  p.context_flags = static_cast<uint8_t>((saved & ~in_single_statement) | (single_statement ? in_single_statement : 0));
  NodeResult result = parseFunction(p, FunctionOptions{.async = async}, start, async);
  p.context_flags = static_cast<uint8_t>((p.context_flags & ~in_single_statement) | (saved & in_single_statement));
  return result;
}

}  // namespace zelk
