// Function and constructor types with the lookahead that tells them from a
// parenthesised type, the predicate forms `this is T` and `asserts x is T`,
// and type parameter lists with their modifiers.
#include "zelk/parser/advance.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/patterns.h"
#include "zelk/parser/speculation.h"
#include "zelk/parser/ts_internal.h"

namespace zelk {
namespace {

// Encodes a yes/no answer as node index 1 or 0, so the lookahead predicates can share NodeResult
// and its failure channel; parseUnionLayers reads the answer from the index's low bit.
NodeResult answer(bool yes) { return NodeResult::node(yes ? 1 : 0); }

/// The token after the next one; `invalid` when either cannot be scanned.
Token peekSecond(Parser& p) {
  // The lookahead state is saved and then restored after both scans, so the current token and the
  // lexer position are unchanged afterwards, and callers may peek again without consuming
  // anything.
  LookaheadState saved = saveLookahead(p);
  ScanResult first = lookaheadToken(p.lexer);
  // When the first scan fails, its result is carried forward as the second, so the single error
  // check below covers both scans.
  ScanResult second = first.error == ErrorCode::none ? lookaheadToken(p.lexer) : first;
  restoreLookahead(p, saved);
  // Any scan error becomes a token of kind invalid, which matches none of the kinds callers test
  // for, so the lookahead answers no instead of failing.
  if (second.error != ErrorCode::none) {
    Token invalid{};
    invalid.kind = tok::invalid;
    return invalid;
  }
  return second.token;
}

/// The token two after the next one.
Token peekThird(Parser& p) {
  // Uses the same save and restore as peekSecond, but scans three times; each scan runs only if
  // the one before it succeeded, so r ends as either the third token or the first error.
  LookaheadState saved = saveLookahead(p);
  ScanResult r = lookaheadToken(p.lexer);
  if (r.error == ErrorCode::none) r = lookaheadToken(p.lexer);
  if (r.error == ErrorCode::none) r = lookaheadToken(p.lexer);
  restoreLookahead(p, saved);
  if (r.error != ErrorCode::none) {
    Token invalid{};
    invalid.kind = tok::invalid;
    return invalid;
  }
  return r.token;
}

/// A destructuring literal read as a top-level pattern (trial parse only);
/// absent when it is no pattern: `([(a)])` and `([1])` are parenthesised
/// tuples, not parameters. What the literal's own reading reports (a
/// reserved word as a name) leaves it a pattern, as the parameter list that
/// follows reports it again.
NodeResult parseTrialPattern(Parser& p, bool object) {
  // The bracketed text is first read as an expression literal; the conversion below then tries to
  // turn that literal into a binding pattern.
  LiteralList list = object ? parsePropertyDefinitionList(p) : parseArrayElementList(p);
  if (list.error != ErrorCode::none) return fail(list.error);
  if (list.present == 0) return NodeResult::absent();
  // Snapshots the diagnostic count after the literal is read, so only reports added by the
  // conversion are caught; reports from the literal's own reading do not count against it.
  const uint32_t diagnostics = p.diagnostics.length;
  PatternResult pattern =
      object ? convertObjectLiteralToPattern(p, node_none, false, list.range.start, list.range.count, list.span)
             : convertArrayLiteralToPattern(p, node_none, false, list.range.start, list.range.count, list.span);
  if (pattern.error != ErrorCode::none) return fail(pattern.error);
  // A new diagnostic from the conversion means the literal cannot be a pattern, as with `([1])`,
  // so the answer is absent rather than a failure.
  if (p.diagnostics.length != diagnostics) return NodeResult::absent();
  return NodeResult::node(pattern.node);
}

/// `(` followed by `{` or `[`: parses the pattern and looks at what follows,
/// then puts everything back.
NodeResult trialPatternParameter(Parser& p, bool object) {
  // Every exit below restores this checkpoint, so the trial consumes nothing and the caller still
  // stands at `(`.
  Checkpoint checkpoint = takeCheckpoint(p);
  // Steps past the `(` onto the `{` or `[`; a step that is not ok but has no error is answered as
  // "no function type" rather than as a failure.
  Stepped s = next(p);
  if (!s.ok()) {
    restoreCheckpoint(p, checkpoint);
    return s.error != ErrorCode::none ? fail(s.error) : answer(false);
  }
  bool yes = false;
  {
    NestingGuard guard(p);
    if (!guard.entered()) {
      // Too deep to guess: no function type here; a genuinely deep type is
      // met again by the reading that follows.
      restoreCheckpoint(p, checkpoint);
      return answer(false);
    }
    // `object` selects the `{` reading; the result is absent when the literal cannot be a pattern.
    NodeResult pattern = parseTrialPattern(p, object);
    if (pattern.failed()) {
      restoreCheckpoint(p, checkpoint);
      // A nesting overflow during the guess is treated like the guard above: the answer is no, and
      // the real parse meets the depth again. Other failures propagate.
      return pattern.error() == ErrorCode::nesting_too_deep ? answer(false) : pattern;
    }
    if (pattern.present()) {
      // After a pattern, `:` `,` `?` or `=` can only continue a parameter, so the parenthesis
      // opens a parameter list, as in `({a}: T) => R`.
      switch (currentKind(p)) {
        case tok::colon:
        case tok::comma:
        case tok::question:
        case tok::equal:
          yes = true;
          break;
        // A pattern closed by `)` is a parameter only if `=>` comes next: `([a]) => R` answers
        // yes, while `([a])` alone is a parenthesised tuple type.
        case tok::right_paren: {
          Stepped close = next(p);
          if (close.error != ErrorCode::none) {
            restoreCheckpoint(p, checkpoint);
            return fail(close.error);
          }
          yes = close.ok() && at(p, tok::arrow);
          break;
        }
        default:
          break;
      }
    }
  }
  // The checkpoint is restored even on a yes answer, because parseFunctionOrConstructorType
  // reparses from the `(`.
  restoreCheckpoint(p, checkpoint);
  return answer(yes);
}

// Builds text such as "'in' modifier must precede 'out' modifier"; joinText's error code is
// returned for the caller to propagate.
ErrorCode formatModifierOrderMessage(Parser& p, std::string_view a, std::string_view b, std::string_view* out) {
  return joinText(p, out, {"'", a, "' modifier must precede '", b, "' modifier"});
}

ErrorCode formatRepeatedModifierMessage(Parser& p, std::string_view a, std::string_view* out) {
  return joinText(p, out, {"'", a, "' modifier already seen"});
}

// Maps the order numbers used in parseTypeParameters (1 const, 2 in, 3 out) back to their
// spelling; it is only called with the highest order seen, which is at least 2 there.
std::string_view modifierText(uint8_t order) { return order == 1 ? "const" : order == 2 ? "in" : "out"; }

}  // namespace

// ---------------------------------------------------------------------------
// Function and constructor types

NodeResult isFunctionOrConstructorTypeStart(Parser& p) {
  // Settled without lookahead: `new`, `<` and `<<` (a generic signature's type parameters) always
  // start one; `abstract` counts only when `new` follows.
  switch (currentKind(p)) {
    case tok::kw_new:
    case tok::less_than:
    case tok::shift_left:
      return answer(true);
    case tok::kw_abstract:
      return answer(peekKind(p) == tok::kw_new);
    case tok::left_paren:
      break;
    default:
      return answer(false);
  }
  // From `(`, the next token decides: `()` needs `=>` after it, and `(...` is always a rest
  // parameter.
  Token first = peekToken(p);
  switch (first.kind) {
    case tok::right_paren:
      return answer(peekSecond(p).kind == tok::arrow);
    case tok::dot_dot_dot:
      return answer(true);
    case tok::left_brace:
    case tok::left_bracket:
      // `{` and `[` could open either a destructured parameter or a parenthesised object or tuple
      // type, so a trial parse decides.
      return trialPatternParameter(p, first.kind == tok::left_brace);
    default:
      break;
  }
  // Otherwise only an identifier-like word can begin a parameter; for example `(|A)` answers no
  // here.
  if (!tokenHas(first.kind, k_identifier_like)) return answer(false);
  // After `(name`, any of `:` `,` `?` `=` marks a parameter list, as in `(x: T) => R` or `(x, y)
  // => R`.
  switch (peekSecond(p).kind) {
    case tok::colon:
    case tok::comma:
    case tok::question:
    case tok::equal:
      return answer(true);
    case tok::right_paren:
      // For `(word)`, a reserved word other than `this` answers no at once; any other word needs
      // `=>` third, so `(x) => R` is yes and `(x)` is a parenthesised type.
      if (tokenHas(first.kind, k_reserved) && first.kind != tok::kw_this) return answer(false);
      return answer(peekThird(p).kind == tok::arrow);
    default:
      return answer(false);
  }
}

NodeResult parseFunctionOrConstructorType(Parser& p) {
  // The guard bounds recursion, since the return type may itself be a function type.
  NestingGuard guard(p);
  if (!guard.entered()) return fail(ErrorCode::nesting_too_deep);
  uint32_t start = current(p).start;
  bool abstract = at(p, tok::kw_abstract);
  if (abstract) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  }
  bool constructor = false;
  if (at(p, tok::kw_new)) {
    constructor = true;
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  }
  NodeIndex type_parameters = node_none;
  if (at(p, tok::less_than) || at(p, tok::shift_left)) {
    IndexResult list = parseTypeParameters(p);
    if (list.error != ErrorCode::none) return fail(list.error);
    type_parameters = list.index;
  }
  // The parameters are read with signature rules; an absent or failed result is returned
  // unchanged.
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::signature_params, 0);
  if (!parameters.present()) return parameters;
  if (!at(p, tok::arrow)) {
    return expected(p, "Expected '=>' in the function type", "Write a function type as '(params) => ReturnType'");
  }
  // The return annotation's span starts at the `=>`, so in `(a: A) => B` it covers `=> B`.
  uint32_t arrow = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // parseReturnType rather than parseType, so predicates such as `(x: unknown) => x is T` are
  // accepted as return types.
  NodeResult ret = parseReturnType(p);
  if (!ret.present()) return ret;
  uint32_t end = spanAt(p, ret.index()).end;
  // The annotation is emitted before the outer node because the outer node stores the annotation's
  // index.
  NodeResult annotation = emit(p, draft::ts_type_annotation{.type = ret.index()}, Span{arrow, end});
  if (!annotation.present()) return annotation;
  Span span{start, end};
  // Only the `new` form records `abstract`; the plain function type has no field for it.
  if (constructor) {
    return emit(
        p,
        draft::ts_constructor_type{
            .tparams = type_parameters, .params = parameters.index(), .ret = annotation.index(), .abstract = abstract},
        span);
  }
  return emit(
      p, draft::ts_function_type{.tparams = type_parameters, .params = parameters.index(), .ret = annotation.index()},
      span);
}

// ---------------------------------------------------------------------------
// Predicates

NodeResult parseThisType(Parser& p) {
  // Called at `this`; the keyword is consumed and emitted as a this-type before deciding whether a
  // predicate follows.
  Token t = current(p);
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult self = appendNode(p, NodeKind::ts_this_type, spanOf(t));
  if (!self.present()) return self;
  const Token& after = current(p);
  // `this is T` becomes a predicate only when `is` is on the same line and written without
  // escapes; otherwise the bare this-type is returned and `is` is left for the caller.
  if (after.kind == tok::kw_is && (after.flags & (line_break_before | has_escape)) == 0) {
    return finishTypePredicate(p, t.start, self.index(), false);
  }
  return self;
}

bool isAssertsPredicateStart(Parser& p) {
  // `asserts` opens a predicate only when an identifier-like word follows it on the same line;
  // otherwise it is read as an ordinary type name.
  Token after = peekToken(p);
  return tokenHas(after.kind, k_identifier_like) && !hasLineBreakBefore(after);
}

NodeResult parseAssertsPredicate(Parser& p) {
  uint32_t start = current(p).start;
  // Consumes `asserts`; `start` keeps its offset, so the predicate spans from the keyword.
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult name;
  if (at(p, tok::kw_this)) {
    Token t = current(p);
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    name = appendNode(p, NodeKind::ts_this_type, spanOf(t));
  } else {
    // It names a parameter: any word but a reserved one (TypeScript reads
    // it as a type's names are read).
    const Token& t = current(p);
    // Only a word outside the identifier set, or a reserved one, is checked; if the check raises
    // no error, parseIdentifierName still reads the word.
    if (!tokenHas(t.kind, k_identifier_like) || tokenHas(t.kind, k_reserved)) {
      if (ErrorCode e = checkIdentifierReference(p, t.kind, t.start, t.end); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    name = parseIdentifierName(p);
  }
  if (!name.present()) return name;
  // With asserts set, the `is T` part is optional, so `asserts x` alone is a complete predicate.
  return finishTypePredicate(p, start, name.index(), true);
}

NodeResult finishTypePredicate(Parser& p, uint32_t start, NodeIndex name, bool asserts) {
  NodeIndex annotation = node_none;
  // Without `is`, the predicate ends at its name and its type stays node_none.
  uint32_t end = spanAt(p, name).end;
  // An escaped `is` is not taken as the keyword, so the predicate stays typeless and the word is
  // left for the caller.
  if (at(p, tok::kw_is) && (current(p).flags & has_escape) == 0) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult type = parseType(p);
    if (!type.present()) return type;
    NodeIndex inner = type.index();
    // Unless parentheses are kept, parenthesised wrappers are peeled only to find the span: for `x
    // is ((T))` the annotation spans `T`, while its type field still points at the outer
    // parenthesised node.
    if (p.keep_parentheses == 0) {
      while (kindAt(p, inner) == NodeKind::ts_parenthesized_type) {
        inner = fields::ts_parenthesized_type::type.get(nodeAt(p, inner));
      }
    }
    NodeResult wrapped = emit(p, draft::ts_type_annotation{.type = type.index()}, spanAt(p, inner));
    if (!wrapped.present()) return wrapped;
    annotation = wrapped.index();
    // The predicate ends where the innermost type ends, so the closing parentheses of `x is (T)`
    // fall outside its span.
    end = spanAt(p, inner).end;
  }
  return emit(p, draft::ts_type_predicate{.parameter_name = name, .type = annotation, .asserts = asserts},
              Span{start, end});
}

// ---------------------------------------------------------------------------
// Type parameters

IndexResult parseTypeParameters(Parser& p) {
  // consumeLessThan splits a `<<` token; the index it returns is the offset of `<`, not a node.
  NodeResult less = consumeLessThan(p);
  if (!less.present()) return IndexResult{node_none, less.error()};
  uint32_t start = less.index();
  // Parameters collect on member_stack above this mark and are copied into one extra-data list
  // once the `>` is consumed.
  ScratchMark mark(p, member_stack);
  auto abandon = [](ErrorCode e) { return IndexResult{node_none, e}; };
  for (bool first = true;; first = false) {
    TokenKind closing = currentKind(p);
    // An immediate `>` or end of input reports an empty list but still goes on to the closing
    // check, so `<>` yields an empty list node.
    if (closing == tok::eof || isGreaterThanFamily(closing)) {
      if (first) {
        if (ErrorCode e = report(p, spanOf(current(p)), "Type parameter list cannot be empty",
                                 hints::remove_empty_type_arguments);
            e != ErrorCode::none) {
          return abandon(e);
        }
      }
      break;
    }
    uint32_t parameter_start = current(p).start;
    // seen uses bits 1 to 3 for const, in and out; highest holds the largest order number met so
    // far, to catch modifiers out of order.
    uint8_t seen = 0;     // bit per order number
    uint8_t highest = 0;  // highest order number seen
    for (;;) {
      Token t = current(p);
      // The order numbers encode the required sequence const, in, out; any other token ends the
      // modifier loop.
      uint8_t order = t.kind == tok::kw_const ? 1 : t.kind == tok::kw_in ? 2 : t.kind == tok::kw_out ? 3 : 0;
      if (order == 0) break;
      // A modifier's name follows it on its line.
      if (const Token next = peekToken(p); !tokenHas(next.kind, k_identifier_like) ||
                                           (next.flags & line_break_before) != 0) {
        break;
      }
      std::string_view message;
      // A repeat, as in `<in in T>`, is reported as repeated and not also as out of order.
      if ((seen & (1u << order)) != 0) {
        if (ErrorCode e = formatRepeatedModifierMessage(p, tokenSpelling(t.kind), &message); e != ErrorCode::none) {
          return abandon(e);
        }
        if (ErrorCode e = report(p, spanOf(t), message, "Remove the repeated modifier"); e != ErrorCode::none) {
          return abandon(e);
        }
      } else if (order < highest) {
        if (ErrorCode e = formatModifierOrderMessage(p, tokenSpelling(t.kind), modifierText(highest), &message);
            e != ErrorCode::none) {
          return abandon(e);
        }
        if (ErrorCode e = report(p, spanOf(t), message); e != ErrorCode::none) return abandon(e);
      }
      // A report does not stop the read: the modifier is still recorded and consumed, and parsing
      // goes on.
      seen = static_cast<uint8_t>(seen | (1u << order));
      if (order > highest) highest = order;
      if (Stepped s = advancePastKeyword(p); !s.ok()) return abandon(s.error);
    }
    // TypeScript reads a modifier's word before `extends` as a modifier, and
    // `extends` as the name: on one line, or across a line end after `static`.
    if (const Token t = current(p); readsAsModifier(t.kind)) {
      if (const Token next = peekToken(p);
          next.kind == tok::kw_extends && (t.kind == tok::kw_static || (next.flags & line_break_before) == 0)) {
        if (ErrorCode e = report(p, spanOf(t), "A type parameter named by a modifier cannot have a constraint",
                                 "Rename the type parameter");
            e != ErrorCode::none) {
          return abandon(e);
        }
      }
    }
    NodeResult name = parseTypeBindingName(p);
    if (!name.present()) return abandon(name.error());
    uint32_t end = spanAt(p, name.index()).end;
    NodeIndex constraint = node_none;
    NodeIndex default_type = node_none;
    // The constraint uses the constraint rules of checkListedType, which differ from those for a
    // listed type.
    if (at(p, tok::kw_extends)) {
      if (Stepped s = advancePastKeyword(p); !s.ok()) return abandon(s.error);
      NodeResult type = parseType(p);
      if (!type.present()) return abandon(type.error());
      if (ErrorCode e = checkListedType(p, type.index(), true); e != ErrorCode::none) return abandon(e);
      constraint = type.index();
      end = spanAt(p, constraint).end;
    }
    if (at(p, tok::equal)) {
      if (Stepped s = next(p); !s.ok()) return abandon(s.error);
      NodeResult type = parseType(p);
      if (!type.present()) return abandon(type.error());
      default_type = type.index();
      end = spanAt(p, default_type).end;
    }
    // The flags come from the seen bits, so a repeated modifier sets its flag only once.
    NodeResult parameter = emit(p,
                                draft::ts_type_parameter{.name = name.index(),
                                                         .constraint = constraint,
                                                         .default_ = default_type,
                                                         .in = (seen & (1u << 2)) != 0,
                                                         .out = (seen & (1u << 3)) != 0,
                                                         .const_ = (seen & (1u << 1)) != 0},
                                Span{parameter_start, end});
    if (!parameter.present()) return abandon(parameter.error());
    if (ErrorCode e = pushScratch(p, member_stack, parameter.index()); e != ErrorCode::none) return abandon(e);
    // After a trailing comma, as in `<T,>`, the next iteration breaks at `>` without the
    // empty-list report, because first is then false.
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return abandon(s.error);
  }
  // Reached for input such as `<T extends U` followed by end of input, or by any other token that
  // is not a comma or a `>`-family token.
  if (!isGreaterThanFamily(currentKind(p))) {
    return abandon(reportExpectedHere(p, "Expected '>' to close the type parameter list", hints::unclosed_type_angle));
  }
  uint32_t end = 0;
  // consumeGreaterThan splits `>>`-family tokens, so in `<T = A<B>>` the inner list takes one `>`
  // and this list the next.
  if (Stepped s = consumeGreaterThan(p, &end); !s.ok()) return abandon(s.error);
  ListResult list = copyToExtra(p, member_stack, mark);
  if (list.failed()) return abandon(list.error);
  NodeResult node = emit(p, draft::ts_type_parameter_list{.type_parameters = list.range}, Span{start, end});
  // A failed emit gives node_none together with its error.
  return IndexResult{node.present() ? node.index() : node_none, node.error()};
}

}  // namespace zelk
