// Arrow functions: from a bare identifier, from the cover list of a
// parenthesised expression, and, where parameters may hold what no
// expression can (TypeScript types, `async (...)`), parsed directly or tried
// under a checkpoint. A failed attempt is rolled back and remembered, so the
// same parenthesis in the same context is never tried twice.
#include "zelk/lexer/lexer.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/patterns.h"
#include "zelk/parser/speculation.h"
#include "zelk/parser/typescript.h"

namespace zelk {
namespace {

// Sets or clears only the in_async bit of context_flags and keeps every other bit; the cast
// narrows the int that the bit operators yield back to the eight-bit field.
void setAsync(Parser& p, bool async) {
  p.context_flags = static_cast<uint8_t>(async ? (p.context_flags | in_async) : (p.context_flags & ~in_async));
}

/// The tri-state verdict on the tokens after `(`; the lexer is put back by
/// the caller.
uint8_t arrowVerdict(Parser& p) {
  // The verdict is 0 when the tokens after `(` cannot open arrow parameters, 1 when they can only
  // be parameters, and 2 when they read either as parameters or as an expression. Each lookahead
  // reads one more token past the `(`.
  ScanResult first = lookaheadToken(p.lexer);
  // Any lexing error during the lookahead gives 0, so no arrow is attempted over a token the lexer
  // could not read.
  if (first.error != ErrorCode::none) return 0;
  TokenKind kind = first.token.kind;
  if (kind == tok::right_paren) {
    ScanResult after = lookaheadToken(p.lexer);
    if (after.error != ErrorCode::none) return 0;
    // `()` counts as an arrow head only when `=>` or a return type `:` follows; a bare `()` gives
    // 0.
    return after.token.kind == tok::arrow || after.token.kind == tok::colon ? 1 : 0;
  }
  if (kind == tok::dot_dot_dot) return 1;
  // `([` and `({` may open a destructuring pattern or an array or object literal, so both readings
  // stay open.
  if (kind == tok::left_bracket || kind == tok::left_brace) return 2;
  // Tokens such as numbers give 0 here, e.g. `(1)`.
  if (!tokenHas(kind, k_identifier_like)) return 0;
  ScanResult second = lookaheadToken(p.lexer);
  if (second.error != ErrorCode::none) return 0;
  TokenKind next_kind = second.token.kind;
  // `this` counts only with a type, as in `(this: T)`; `(this)` or `(this, a)` give 0 rather than
  // the 2 an identifier would get below.
  if (kind == tok::kw_this) return next_kind == tok::colon ? 1 : 0;
  // An identifier followed by `:` is a typed parameter, which a parenthesised expression cannot
  // hold.
  if (next_kind == tok::colon) return 1;
  // `(a,`, `(a =` and `(a)` fit both a parameter list and an expression.
  if (next_kind == tok::comma || next_kind == tok::equal || next_kind == tok::right_paren) return 2;
  // After `a?` a third token decides: `)`, `:`, `,` or `=` mark an optional parameter, as in `(a?:
  // T)` or `(a? = 1)`, while `(a ? b : c)` sees `b` and gives 0.
  if (next_kind == tok::question) {
    ScanResult third = lookaheadToken(p.lexer);
    if (third.error != ErrorCode::none) return 0;
    TokenKind k = third.token.kind;
    return k == tok::right_paren || k == tok::colon || k == tok::comma || k == tok::equal ? 1 : 0;
  }
  // Any other second token, as in `(a b)` or `(a + b)`, gives 0.
  return 0;
}

/// Reports `async` written with escapes where it is used as a keyword.
ErrorCode reportEscapedAsync(Parser& p, const Token& async_word) {
  if (async_word.end - async_word.start == 5) return ErrorCode::none;
  return reportEscapedKeyword(p, spanOf(async_word));
}

// The kind arrow_params marks the list as an arrow's; the tree dumps show it as kind=2.
NodeResult emitParameters(Parser& p, ExtraRange params, NodeIndex rest, Span span) {
  return emit(p, draft::formal_parameters{.params = params, .rest = rest, .kind = FormalParametersKind::arrow_params},
              span);
}

}  // namespace

// Expects the current token to be `=>`, which the first step consumes. A body opening with `{` is
// read as a function body, anything else as one expression at assignment precedence with the
// caller's flags. Within the block around the body parse the generator bit is cleared and async
// takes the arrow's own value. The node spans from start to the end of the body.
NodeResult parseArrowFunctionBody(Parser& p, NodeIndex parameters, bool async, uint32_t start,
                                  NodeIndex type_parameters, NodeIndex return_type, uint8_t flags) {
  if (Stepped s = next(p); !s.ok()) return s.result();
  bool expression_body = !at(p, tok::left_brace);
  NodeResult body = NodeResult::absent();
  {
    GeneratorAsyncScope bits(p);
    bits.set(false, async);
    body = expression_body ? parseExpression(p, precedence_assignment, flags) : parseFunctionBody(p);
  }
  // An absent or failed body is passed up and no arrow node is emitted.
  if (!body.present()) return body;
  return emit(p,
              draft::arrow_function{.tparams = type_parameters,
                                    .params = parameters,
                                    .ret = return_type,
                                    .body = body.index(),
                                    .expression_body = expression_body,
                                    .async = async},
              Span{start, spanAt(p, body.index()).end});
}

// Turns an already parsed identifier into the arrow's single parameter: the node is converted to a
// binding target, wrapped in a formal_parameter and copied into extra as a one-element list with
// no rest. The parameter list takes the identifier's span, and the current token must be the `=>`.
NodeResult parseArrowFromIdentifier(Parser& p, NodeIndex identifier, bool async, uint32_t start, uint8_t flags) {
  if (ErrorCode e = convertToBindingTarget(p, identifier); e != ErrorCode::none) return NodeResult::failure(e);
  Span span = spanAt(p, identifier);
  NodeResult parameter = emit(p, draft::formal_parameter{.binding = identifier}, span);
  if (!parameter.present()) return parameter;
  uint32_t index = parameter.index();
  ListResult params = copyToExtra(p.tree, &index, 0, 1);
  if (params.failed()) return NodeResult::failure(params.error);
  NodeResult parameters = emitParameters(p, params.range, node_none, span);
  if (!parameters.present()) return parameters;
  return parseArrowFunctionBody(p, parameters.index(), async, start, node_none, node_none, flags);
}

// Reuses a cover list, already parsed as a parenthesised expression, once `=>` is seen. Each
// element is converted to a binding target and pushed on list_stack above the mark, so only these
// entries are copied out; a spread element becomes the rest instead and is not pushed. The result
// is never async and has neither type parameters nor a return type.
NodeResult parseArrowFromParenthesizedList(Parser& p, const ParenthesizedList& list, uint32_t start, uint8_t flags) {
  ScratchMark mark(p, list_stack);
  NodeIndex rest = node_none;
  for (uint32_t i = 0; i < list.elements.count; ++i) {
    NodeIndex element = p.tree.extra.data[list.elements.start + i];
    // Checked at the top of the next iteration, so a rest in last position passes; any element
    // after it is reported at the rest's span, e.g. `(...a, b, c) => a`.
    if (rest != node_none) {
      return reported(p, spanAt(p, rest), messages::rest_parameter_not_last, hints::rest_parameter_last);
    }
    if (kindAt(p, element) == NodeKind::spread_element) {
      if (ErrorCode e = convertToBindingTarget(p, element); e != ErrorCode::none) return NodeResult::failure(e);
      // A list holding a rest may not end with a comma, as in `(a, ...b,) => a`.
      if (list.dangling_comma != 0) {
        return reported(p, spanAt(p, element), messages::rest_parameter_trailing_comma, hints::remove_trailing_comma);
      }
      rest = element;
      continue;
    }
    if (ErrorCode e = convertToBindingTarget(p, element); e != ErrorCode::none) return NodeResult::failure(e);
    NodeResult parameter = emit(p, draft::formal_parameter{.binding = element}, spanAt(p, element));
    if (!parameter.present()) return parameter;
    if (ErrorCode e = pushScratch(p, list_stack, parameter.index()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  ListResult params = copyToExtra(p, list_stack, mark);
  if (params.failed()) return NodeResult::failure(params.error);
  // The parameter list spans the parentheses, from list.open to list.close.
  NodeResult parameters = emitParameters(p, params.range, rest, Span{list.open, list.close});
  if (!parameters.present()) return parameters;
  return parseArrowFunctionBody(p, parameters.index(), false, start, node_none, node_none, flags);
}

// Gives 0 when the current token is not `(`, else the verdict of arrowVerdict; the saved lookahead
// is restored, so lexer position, collected comments and the current token are as before the call.
uint8_t isParenthesizedArrowStart(Parser& p) {
  if (!at(p, tok::left_paren)) return 0;
  LookaheadState saved = saveLookahead(p);
  uint8_t verdict = arrowVerdict(p);
  restoreLookahead(p, saved);
  return verdict;
}

// Reads an arrow head token by token: optional type parameters, a formal parameter list, an
// optional TypeScript return type, then `=>` on the same line and the body. leave restores the
// in_async bit found on entry on every return. Type parameters and the return type are parsed
// under outer_bits, the entry context, so an async head does not reach them. With speculative set,
// a return type that added diagnostics makes the result absent, for the caller to roll back.
NodeResult parseParenthesizedArrowFunction(Parser& p, bool async, uint32_t start, uint8_t flags, bool speculative) {
  const uint8_t saved_async = p.context_flags & in_async;
  const uint32_t diagnostics_at_entry = p.diagnostics.length;
  // Set before the parameters so they are read under async rules: in `async (await) => 1` the
  // `await` is reported as a binding identifier.
  if (async) setAsync(p, true);
  auto leave = [&](NodeResult r) {
    setAsync(p, saved_async != 0);
    return r;
  };
  NodeIndex type_parameters = node_none;
  const uint8_t outer_bits = static_cast<uint8_t>((p.context_flags & ~in_async) | saved_async);
  if (at(p, tok::less_than) || at(p, tok::shift_left)) {
    OuterCodeScope outer(p, outer_bits);
    IndexResult r = parseTypeParameters(p);
    if (r.error != ErrorCode::none) return leave(NodeResult::failure(r.error));
    // A `<` that is not read as type parameters leaves no arrow here.
    if (r.index == node_none) return leave(NodeResult::absent());
    type_parameters = r.index;
  }
  if (!at(p, tok::left_paren)) return leave(NodeResult::absent());
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::arrow_params, 0);
  if (!parameters.present()) return leave(parameters);
  NodeIndex return_type = node_none;
  if (isTypeScript(p) && at(p, tok::colon)) {
    OuterCodeScope outer(p, outer_bits);
    NodeResult r = parseReturnTypeAnnotation(p);
    if (!r.present()) return leave(r);
    return_type = r.index();
    // Only diagnostics added since entry to this attempt count.
    if (speculative && p.diagnostics.length != diagnostics_at_entry) return leave(NodeResult::absent());
  }
  if (!at(p, tok::arrow)) {
    return leave(expected(p, "Expected '=>' after the arrow function parameters"));
  }
  // `(a)\n=> a` is reported at the `=>`.
  if (hasLineBreakBefore(current(p))) {
    return leave(reported(p, spanOf(current(p)), messages::line_break_before_arrow, hints::arrow_on_parameters_line));
  }
  // The body sets its own in_async; the head's is given back afterwards.
  return leave(parseArrowFunctionBody(p, parameters.index(), async, start, type_parameters, return_type, flags));
}

NodeResult tryParseParenthesizedArrowFunction(Parser& p, bool async, uint32_t start, uint8_t flags) {
  // The memo key combines the offset of the current token, the attempt kind and the two low flag
  // bits, so the same parenthesis under other flags or context is a separate key.
  uint64_t key = speculationKey(p, current(p).start, attempt_parenthesized_arrow, flags & 3);
  // A parenthesis already rejected under this key is not parsed again, which keeps nested
  // parentheses from multiplying attempts.
  if (hasFailedSpeculation(p, key)) return NodeResult::absent();
  Checkpoint checkpoint = takeCheckpoint(p);
  NodeResult arrow = parseParenthesizedArrowFunction(p, async, start, flags, true);
  // A failure is passed up as it stands, without restoring the checkpoint.
  if (arrow.failed()) return arrow;
  if (arrow.present()) {
    // A parsed arrow is kept when the caller allows return types, when it has none, or when a `:`
    // follows and the attempt added no diagnostics; every other outcome is rolled back to the
    // checkpoint and its key stored.
    bool accepted = (flags & allow_arrow_return_type) != 0 ||
                    fields::arrow_function::ret.get(nodeAt(p, arrow.index())) == node_none ||
                    (at(p, tok::colon) && p.diagnostics.length == checkpoint.diagnostic_count);
    if (accepted) return arrow;
  }
  restoreCheckpoint(p, checkpoint);
  // Failing to store the key is returned as a failure.
  if (ErrorCode e = rememberFailedSpeculation(key, p); e != ErrorCode::none) return NodeResult::failure(e);
  return NodeResult::absent();
}

NodeResult tryParseGenericArrowFunction(Parser& p, bool async, uint32_t start, uint8_t flags) {
  // Only tried when the token after the current one is identifier-like.
  if (!tokenHas(peekKind(p), k_identifier_like)) return NodeResult::absent();
  return tryParseParenthesizedArrowFunction(p, async, start, flags);
}

// Parses what follows an `async` word in operand position: with `(` it is an async arrow or a call
// of `async`, otherwise the caller has seen `name =>` and the word after `async` becomes the
// single parameter. start is the offset of the async word, so each node built here spans from it.
NodeResult parseAsyncArrowOrCall(Parser& p, const Token& async_word, StringRef async_name, uint8_t min_precedence,
                                 uint8_t flags) {
  const uint32_t start = async_word.start;
  if (at(p, tok::left_paren)) {
    // An arrow is attempted first only when min_precedence is below 3 and the lookahead verdict is
    // nonzero; verdict 1 also lets the attempt keep a return type.
    if (min_precedence < 3) {
      uint8_t verdict = isParenthesizedArrowStart(p);
      if (verdict != 0) {
        uint8_t attempt_flags = verdict == 1 ? static_cast<uint8_t>(flags | allow_arrow_return_type) : flags;
        NodeResult arrow = tryParseParenthesizedArrowFunction(p, true, start, attempt_flags);
        if (arrow.failed()) return arrow;
        if (arrow.present()) {
          if (ErrorCode e = reportEscapedAsync(p, async_word); e != ErrorCode::none) {
            return NodeResult::failure(e);
          }
          return arrow;
        }
      }
    }
    // The callee goes before its arguments; an arrow drops it again.
    Checkpoint checkpoint = takeCheckpoint(p);
    NodeResult callee = emit(p, draft::identifier_reference{.name = async_name}, spanOf(async_word));
    if (!callee.present()) return callee;
    ParenthesizedList list = parseParenthesizedList(p);
    if (list.error != ErrorCode::none) return NodeResult::failure(list.error);
    // No list leaves no expression here.
    if (list.present == 0) return NodeResult::absent();
    // `=>` right after the list, on the same line and at a precedence that admits an assignment,
    // makes an arrow; otherwise, as in `async (a, b)` or `async(a)(b)`, it is a call spanning from
    // the async word to the `)`.
    if (at(p, tok::arrow) && !hasLineBreakBefore(current(p)) && min_precedence <= precedence_assignment) {
      // The cover list cannot hold typed or defaulted parameters as such:
      // read them again as parameters.
      restoreCheckpoint(p, checkpoint);
      if (ErrorCode e = reportEscapedAsync(p, async_word); e != ErrorCode::none) return NodeResult::failure(e);
      // Read non-speculatively with return types allowed, so errors in the head stay reported, as
      // `async(x = (await) => 1) => 1` shows.
      return parseParenthesizedArrowFunction(p, true, start, flags | allow_arrow_return_type, false);
    }
    return emit(p, draft::call_expression{.callee = callee.index(), .arguments = list.elements},
                Span{start, list.close});
  }
  // `async x => ...`: the caller has seen the `=>` after the word.
  if (ErrorCode e = reportEscapedAsync(p, async_word); e != ErrorCode::none) return NodeResult::failure(e);
  const uint8_t saved_async = p.context_flags & in_async;
  setAsync(p, true);
  Token word = current(p);
  // The async bit is set while the parameter word is checked, so `await` is refused as in `async
  // await => 1`; `yield` is checked only inside a generator, reserved words in every context.
  bool check = tokenHas(word.kind, k_reserved) || word.kind == tok::kw_await ||
               (word.kind == tok::kw_yield && (p.context_flags & in_generator) != 0);
  ErrorCode e = check ? checkIdentifierReference(p, word.kind, word.start, word.end) : ErrorCode::none;
  StringRef name{};
  if (e == ErrorCode::none) e = identifierText(p, word, &name);
  // Stepped starts from the error so a failed check or text lookup skips next yet still reaches
  // the restore below.
  Stepped s{e, e == ErrorCode::none};
  if (e == ErrorCode::none) s = next(p);
  // Restored before any return, the early one included.
  setAsync(p, saved_async != 0);
  if (!s.ok()) return s.result();
  NodeResult parameter = emit(p, draft::identifier_reference{.name = name}, spanOf(word));
  if (!parameter.present()) return parameter;
  // parseArrowFromIdentifier converts this reference into the binding and builds the async arrow.
  return parseArrowFromIdentifier(p, parameter.index(), true, start, flags);
}

}  // namespace zelk
