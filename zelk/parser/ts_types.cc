// The layers of the type grammar that combine types (function-type start,
// conditional, union, intersection, postfix and prefix forms), the entries
// that wrap a type in an annotation, and the `<` and `>` handling shared by
// type argument and type parameter lists.
#include "zelk/parser/advance.h"
#include "zelk/parser/speculation.h"
#include "zelk/parser/ts_internal.h"

namespace zelk {
namespace {

/// The failure exit of every grammar level: messages::expected_type at the
/// current token, then nothing. Failures pass through without a report.
NodeResult expectedType(Parser& p, NodeResult r) {
  // Failures pass through unreported; an absent result gets one report at the current token and
  // stays absent.
  if (r.failed()) return r;
  if (ErrorCode e = reportExpectedHere(p, messages::expected_type); e != ErrorCode::none) return fail(e);
  return NodeResult::absent();
}

/// A primary type and its postfix forms; absent without a report.
NodeResult readMember(Parser& p) {
  // Postfix forms bind to the primary type, so `A & B[]` intersects A with `B[]`.
  NodeResult primary = parsePrimaryType(p);
  if (!primary.present()) return primary;
  return parsePostfixTypes(p, primary.index());
}

/// Reads `first & B & ...` (first already read) into a ts_intersection_type
/// spanning from `start`.
NodeResult finishIntersection(Parser& p, uint32_t start, NodeIndex first) {
  // The first member is pushed before the loop so the list keeps source order; `start` may be a
  // leading `&`, which then begins the span.
  ScratchMark mark(p, member_stack);
  if (ErrorCode e = pushScratch(p, member_stack, first); e != ErrorCode::none) return fail(e);
  NodeIndex last = first;
  while (at(p, tok::ampersand)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult member = readMember(p);
    if (!member.present()) return member;
    last = member.index();
    if (ErrorCode e = pushScratch(p, member_stack, last); e != ErrorCode::none) return fail(e);
  }
  ListResult list = copyToExtra(p, member_stack, mark);
  if (list.failed()) return fail(list.error);
  // `A & B & C` yields one intersection of three members rather than nested pairs.
  return emit(p, draft::ts_intersection_type{.types = list.range}, Span{start, spanAt(p, last).end});
}

/// An intersection layer: a member, with an optional leading `&`.
NodeResult readIntersection(Parser& p) {
  uint32_t start = current(p).start;
  // A leading `&`, as in `& A`, makes an intersection node even when it has only one member.
  bool led = at(p, tok::ampersand);
  if (led) {
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  NodeResult member = readMember(p);
  if (!member.present()) return member;
  if (!led && !at(p, tok::ampersand)) return member;
  return finishIntersection(p, start, member.index());
}

/// Steps 2 to 7 of the grammar: function type, union, intersection.
/// Absent after the caller's report is due (the function-type path has
/// `reported` set: no further report).
NodeResult parseUnionLayers(Parser& p, bool* reported) {
  *reported = false;
  // Only these tokens can open a function or constructor type, so the lookahead runs only for
  // them.
  TokenKind kind = currentKind(p);
  if (kind == tok::left_paren || kind == tok::less_than || kind == tok::shift_left || kind == tok::kw_abstract ||
      kind == tok::kw_new) {
    NodeResult start = isFunctionOrConstructorTypeStart(p);
    if (start.failed()) return start;
    // The low bit of the answer's index is the yes from isFunctionOrConstructorTypeStart.
    if ((start.index() & 1) != 0) {
      *reported = true;
      return parseFunctionOrConstructorType(p);
    }
  }
  uint32_t start = current(p).start;
  // A leading `|`, as in `| A`, makes a union even with one member; intersection binds tighter, so
  // `A | B & C` is a union of A and `B & C`.
  bool led = at(p, tok::pipe);
  if (led) {
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  NodeResult first = readIntersection(p);
  if (!first.present()) return first;
  if (!led && !at(p, tok::pipe)) return first;
  // Scratch space is taken only once a union is certain; a lone member was already returned
  // unwrapped.
  ScratchMark mark(p, member_stack);
  if (ErrorCode e = pushScratch(p, member_stack, first.index()); e != ErrorCode::none) return fail(e);
  NodeIndex last = first.index();
  while (at(p, tok::pipe)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult member = readIntersection(p);
    if (!member.present()) return member;
    last = member.index();
    if (ErrorCode e = pushScratch(p, member_stack, last); e != ErrorCode::none) return fail(e);
  }
  ListResult list = copyToExtra(p, member_stack, mark);
  if (list.failed()) return fail(list.error);
  return emit(p, draft::ts_union_type{.types = list.range}, Span{start, spanAt(p, last).end});
}

/// `check extends E ? T : F` from the `extends`.
NodeResult parseConditionalRest(Parser& p, NodeIndex check) {
  NestingGuard guard(p);
  // Conditional types recurse through parseType in each branch, so depth is bounded here.
  if (!guard.entered()) return fail(ErrorCode::nesting_too_deep);
  Stepped s = advancePastKeyword(p);
  if (!s.ok()) return expectedType(p, s.result());
  // The bit is visible to every reader of the extends clause; parseNonConditionalType keeps that
  // clause from taking a conditional tail of its own.
  p.type_context_flags |= in_conditional_extends;
  NodeResult extends_type = parseNonConditionalType(p);
  // The bit is cleared here rather than restored; the enclosing parseType's ConditionalBitScope
  // puts back the caller's value when it returns.
  p.type_context_flags &= static_cast<uint8_t>(~in_conditional_extends);
  if (!extends_type.present()) return expectedType(p, extends_type);
  static constexpr std::string_view kHint = "Write a conditional type as 'T extends U ? X : Y'";
  if (!at(p, tok::question)) {
    if (ErrorCode e = reportExpectedHere(p, "Expected '?' in the conditional type", kHint); e != ErrorCode::none) {
      return fail(e);
    }
    return expectedType(p, NodeResult::absent());
  }
  if (Stepped q = next(p); !q.ok()) return expectedType(p, q.result());
  NodeResult true_type = parseType(p);
  if (!true_type.present()) return expectedType(p, true_type);
  // The true branch must pass the reserved-word check for listed types.
  if (ErrorCode e = checkListedType(p, true_type.index()); e != ErrorCode::none) return fail(e);
  if (!at(p, tok::colon)) {
    if (ErrorCode e = reportExpectedHere(p, "Expected ':' in the conditional type", kHint); e != ErrorCode::none) {
      return fail(e);
    }
    return expectedType(p, NodeResult::absent());
  }
  if (Stepped c = next(p); !c.ok()) return expectedType(p, c.result());
  NodeResult false_type = parseType(p);
  if (!false_type.present()) return expectedType(p, false_type);
  // The node spans from the start of the check type to the end of the false type, covering all of
  // `T extends U ? X : Y`.
  return emit(p,
              draft::ts_conditional_type{.check_type = check,
                                         .extends_type = extends_type.index(),
                                         .true_type = true_type.index(),
                                         .false_type = false_type.index()},
              Span{spanAt(p, check).start, spanAt(p, false_type.index()).end});
}

/// Restores the conditional-extends bit on every way out.
class ConditionalBitScope {
 public:
  // Saves only the in_conditional_extends bit; the destructor restores that bit and leaves every
  // other flag as it is at exit.
  explicit ConditionalBitScope(Parser& p) : p_(p), saved_(p.type_context_flags & in_conditional_extends) {}
  ConditionalBitScope(const ConditionalBitScope&) = delete;
  ConditionalBitScope& operator=(const ConditionalBitScope&) = delete;
  ~ConditionalBitScope() {
    p_.type_context_flags = static_cast<uint8_t>((p_.type_context_flags & ~in_conditional_extends) | saved_);
  }

 private:
  Parser& p_;
  uint8_t saved_;
};

/// The quick answer for "is the next token `is`?": false when the byte after
/// spaces cannot begin `is` nor anything that hides what follows.
bool nextTokenCannotBeIs(const Parser& p) {
  // Scans raw source from the lexer position, skipping only spaces; at end of source it answers
  // false, so the full lookahead runs.
  uint32_t i = p.lexer.position;
  while (i < p.source_length && p.source[i] == ' ') ++i;
  if (i >= p.source_length) return false;
  unsigned char c = static_cast<unsigned char>(p.source[i]);
  // A printable ASCII byte other than `i` rules out `is`; `/` (a comment) and `\` (an escaped
  // word), as well as `-` and `<`, are excluded because they may hide the next token. Tabs, line
  // ends and non-ASCII bytes also answer false.
  return c >= 0x21 && c <= 0x7E && c != '-' && c != '/' && c != '<' && c != '\\' && c != 'i';
}

}  // namespace

// ---------------------------------------------------------------------------
// The grammar

NodeResult parseType(Parser& p) {
  TypeScope type_scope(p);
  // Each full type starts with the conditional-extends bit cleared, and the scope restores the
  // caller's bit on every return.
  ConditionalBitScope scope(p);
  p.type_context_flags &= static_cast<uint8_t>(~in_conditional_extends);
  bool reported = false;
  NodeResult check = parseUnionLayers(p, &reported);
  // On the function-type path the reader has already reported, so a second report is not added.
  if (!check.present()) return reported ? check : expectedType(p, check);
  // An `extends` on a new line does not continue a conditional type.
  if (at(p, tok::kw_extends) && !hasLineBreakBefore(current(p))) {
    return parseConditionalRest(p, check.index());
  }
  return check;
}

NodeResult parseNonConditionalType(Parser& p) {
  bool reported = false;
  NodeResult type = parseUnionLayers(p, &reported);
  // Like parseType but without a conditional tail or bit handling; it is used for a conditional's
  // extends clause.
  if (!type.present() && !reported) return expectedType(p, type);
  return type;
}

NodeResult parsePostfixTypes(Parser& p, NodeIndex type) {
  // `infer U` and a predicate with a type take no postfix form: TypeScript
  // reads `infer U[]` as `infer U` and a stray `[`, and `this is T[]` as a
  // predicate of `T[]`; `asserts x[]` is an array of `asserts x`.
  if (kindAt(p, type) == NodeKind::ts_infer_type ||
      (kindAt(p, type) == NodeKind::ts_type_predicate &&
       fields::ts_type_predicate::type.get(nodeAt(p, type)) != node_none)) {
    return NodeResult::node(type);
  }
  for (;;) {
    const Token& t = current(p);
    // Postfix forms must stay on the type's line: with `T` then a line break then `[]`, the type
    // ends at `T`.
    if (hasLineBreakBefore(t)) return NodeResult::node(type);
    NodeResult r;
    switch (t.kind) {
      case tok::question: {
        // `T?` is a postfix nullable only if the next token cannot start a type; in `T extends U ?
        // X : Y` the `?` after U is left for the conditional.
        if (canStartType(peekKind(p))) return NodeResult::node(type);
        uint32_t end = t.end;
        if (Stepped s = next(p); !s.ok()) return s.result();
        r = emit(p, draft::ts_jsdoc_nullable_type{.type = type, .postfix = true}, Span{spanAt(p, type).start, end});
        break;
      }
      case tok::bang: {
        uint32_t end = t.end;
        if (Stepped s = next(p); !s.ok()) return s.result();
        r = emit(p, draft::ts_jsdoc_non_nullable_type{.type = type, .postfix = true}, Span{spanAt(p, type).start, end});
        break;
      }
      case tok::left_bracket:
        r = parseArrayOrIndexedAccessType(p, type);
        break;
      default:
        return NodeResult::node(type);
    }
    if (!r.present()) return r;
    // Folds to the left: `T[][]` is an array of `T[]`, and `T[K][]` is an array of an indexed
    // access.
    type = r.index();
  }
}

NodeResult parseArrayOrIndexedAccessType(Parser& p, NodeIndex object) {
  NestingGuard guard(p);
  if (!guard.entered()) return fail(ErrorCode::nesting_too_deep);
  uint32_t start = spanAt(p, object).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // `T[]` is an array type; anything else inside the brackets makes an indexed access `T[K]`.
  if (at(p, tok::right_bracket)) {
    uint32_t end = current(p).end;
    if (Stepped s = next(p); !s.ok()) return s.result();
    return emit(p, draft::ts_array_type{.element_type = object}, Span{start, end});
  }
  NodeResult index = parseType(p);
  if (!index.present()) return index;
  if (ErrorCode e = checkListedType(p, index.index()); e != ErrorCode::none) return fail(e);
  if (!at(p, tok::right_bracket)) {
    return expected(p, "Expected ']' to close the indexed access type",
                    "Check that every '[' in the type has a matching ']'");
  }
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::ts_indexed_access_type{.object_type = object, .index_type = index.index()}, Span{start, end});
}

NodeResult parsePrefixNonNullableType(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // Prefix `!` takes only a primary type, without postfix forms.
  NodeResult operand = parsePrimaryType(p);
  if (!operand.present()) return operand;
  return emit(p, draft::ts_jsdoc_non_nullable_type{.type = operand.index()},
              Span{start, spanAt(p, operand.index()).end});
}

NodeResult parsePrefixNullableType(Parser& p) {
  Span question = spanOf(current(p));
  if (Stepped s = next(p); !s.ok()) return s.result();
  // A lone `?` with nothing type-like after it becomes the unknown-type node spanning just the
  // `?`.
  if (!canStartType(currentKind(p))) return appendNode(p, NodeKind::ts_jsdoc_unknown_type, question);
  // Prefix `?` takes a full type, so `?A | B` is nullable of the whole union.
  NodeResult type = parseType(p);
  if (!type.present()) return type;
  return emit(p, draft::ts_jsdoc_nullable_type{.type = type.index()},
              Span{question.start, spanAt(p, type.index()).end});
}

// ---------------------------------------------------------------------------
// Annotations

NodeResult parseTypeAnnotation(Parser& p) {
  // Called at the `:`; the annotation spans from the colon to the end of the type.
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult type = parseType(p);
  if (!type.present()) return type;
  return emit(p, draft::ts_type_annotation{.type = type.index()}, Span{start, spanAt(p, type.index()).end});
}

NodeResult parseReturnTypeAnnotation(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult type = parseReturnType(p);
  if (!type.present()) return type;
  return emit(p, draft::ts_type_annotation{.type = type.index()}, Span{start, spanAt(p, type.index()).end});
}

NodeResult parseReturnType(Parser& p) {
  const Token& t = current(p);
  // `x is T` first: `asserts is T` is a predicate of a parameter named
  // asserts, as TypeScript reads it.
  if (tokenHas(t.kind, k_identifier_like) && t.kind != tok::kw_this && (t.flags & has_escape) == 0 &&
      !nextTokenCannotBeIs(p)) {
    Token after = peekToken(p);
    // `x is T` needs an unescaped `is` on the same line; otherwise the word is read as an ordinary
    // type below.
    if (after.kind == tok::kw_is && (after.flags & (has_escape | line_break_before)) == 0) {
      uint32_t start = t.start;
      // It names a parameter: no reserved word, nor a word the function's
      // code reserves.
      if (needsTsNameCheck(p, t.kind)) {
        if (ErrorCode e = checkTsName(p, t.kind, t.start, t.end, false); e != ErrorCode::none) return fail(e);
      }
      NodeResult name = parseIdentifierName(p);
      if (!name.present()) return name;
      return finishTypePredicate(p, start, name.index(), false);
    }
  }
  // Postfix forms apply only when no `is` clause was read: parsePostfixTypes returns a typed
  // predicate unchanged.
  if (t.kind == tok::kw_asserts && (t.flags & has_escape) == 0 && isAssertsPredicateStart(p)) {
    NodeResult predicate = parseAssertsPredicate(p);
    if (!predicate.present()) return predicate;
    return parsePostfixTypes(p, predicate.index());
  }
  return parseType(p);
}

NodeResult parseBindingTypeAnnotation(Parser& p, NodeIndex binding) {
  // binding must be the most recent node: its record is copied, the node array is cut back to its
  // index, and the record is appended again after the annotation, so the binding follows its
  // annotation in node order.
  Node record = nodeAt(p, binding);
  Span span = spanAt(p, binding);
  p.tree.nodes.count = binding;
  NodeResult annotation = parseTypeAnnotation(p);
  if (!annotation.present()) return annotation;
  bool annotated = true;
  switch (record.kind) {
    case NodeKind::binding_identifier:
      fields::binding_identifier::ann.set(record, annotation.index());
      break;
    case NodeKind::assignment_pattern:
      fields::assignment_pattern::ann.set(record, annotation.index());
      break;
    case NodeKind::array_pattern:
      fields::array_pattern::ann.set(record, annotation.index());
      break;
    case NodeKind::object_pattern:
      fields::object_pattern::ann.set(record, annotation.index());
      break;
    default:
      annotated = false;
      break;
  }
  // The binding's span grows to the annotation's end only for the four kinds that store an
  // annotation; other kinds are appended again with their span unchanged.
  if (annotated) {
    uint32_t end = spanAt(p, annotation.index()).end;
    if (end > span.end) span.end = end;
  }
  return appendNode(p, record, span);
}

// ---------------------------------------------------------------------------
// `<` and `>`

NodeResult consumeLessThan(Parser& p) {
  Token t = current(p);
  if (t.kind == tok::less_than) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    return NodeResult::node(t.start);
  }
  if (t.kind != tok::shift_left) return NodeResult::absent();
  // Splits `<<`: the lexer moves back to just after the first `<`, flags are cleared, and a
  // one-byte `<` is consumed, so the second `<` is scanned next, as when a type argument list
  // starts with a generic function type.
  p.lexer.position = t.start + 1;
  p.lexer.pending_flags = 0;
  Token first{t.start, t.start + 1, tok::less_than, 0, {0, 0, 0}};
  if (Stepped s = stepped(consumeRescannedToken(p, first)); !s.ok()) return s.result();
  return NodeResult::node(t.start);
}

Stepped consumeGreaterThan(Parser& p, uint32_t* end) {
  Token t = current(p);
  if (t.kind == tok::greater_than) {
    *end = t.end;
    return next(p);
  }
  *end = t.start + 1;
  p.lexer.position = t.start + 1;
  p.lexer.pending_flags = 0;
  Token first{t.start, t.start + 1, tok::greater_than, 0, {0, 0, 0}};
  return stepped(consumeRescannedToken(p, first));
}

ErrorCode rememberFailedTypeArguments(Parser& p, uint32_t start) {
  // Uses the same key shape as tryParseTypeArguments, so both record the same speculation.
  return rememberFailedSpeculation(speculationKey(p, start, attempt_type_arguments, 3), p);
}

ErrorCode checkListedType(Parser& p, NodeIndex type, bool constraint) {
  const std::string_view first = firstNameOfType(p.tree, type);
  // The type's first name decides; if the test rejects it, the reserved word is reported and the
  // type is still kept.
  if (constraint ? constraintMayBegin(first) : listedTypeMayBegin(first)) return ErrorCode::none;
  std::string_view message;
  if (ErrorCode e = joinText(p, &message, {"A type cannot begin with '", first, "' here"}); e != ErrorCode::none) {
    return e;
  }
  return report(p, spanAt(p, type), message, "TypeScript reads no type there that begins with a reserved word");
}

IndexResult parseTypeArguments(Parser& p) {
  NodeResult less = consumeLessThan(p);
  if (!less.present()) return IndexResult{node_none, less.error()};
  uint32_t start = less.index();
  ScratchMark mark(p, member_stack);
  for (bool first = true;; first = false) {
    TokenKind kind = currentKind(p);
    if (kind == tok::eof || isGreaterThanFamily(kind)) {
      // An empty `<>` is reported but still closed, giving an empty argument list node.
      if (first) {
        if (ErrorCode e =
                report(p, spanOf(current(p)), messages::empty_type_arguments, hints::remove_empty_type_arguments);
            e != ErrorCode::none) {
          return IndexResult{node_none, e};
        }
      }
      break;
    }
    // Each argument is a full type, conditionals included, and must pass the reserved-word check
    // for listed types.
    NodeResult type = parseType(p);
    if (!type.present()) return IndexResult{node_none, type.error()};
    if (ErrorCode e = checkListedType(p, type.index()); e != ErrorCode::none) return IndexResult{node_none, e};
    if (ErrorCode e = pushScratch(p, member_stack, type.index()); e != ErrorCode::none)
      return IndexResult{node_none, e};
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return IndexResult{node_none, s.error};
  }
  if (!isGreaterThanFamily(currentKind(p))) {
    ErrorCode e = reportExpectedHere(p, "Expected '>' to close the type argument list", hints::unclosed_type_angle);
    return IndexResult{node_none, e};
  }
  uint32_t end = 0;
  if (Stepped s = consumeGreaterThan(p, &end); !s.ok()) return IndexResult{node_none, s.error};
  ListResult list = copyToExtra(p, member_stack, mark);
  if (list.failed()) return IndexResult{node_none, list.error};
  NodeResult node = emit(p, draft::ts_type_argument_list{.types = list.range}, Span{start, end});
  return IndexResult{node.present() ? node.index() : node_none, node.error()};
}

NodeResult tryParseTypeArguments(Parser& p) {
  uint32_t start = current(p).start;
  // The key is computed before parsing, because parsing moves the current token. A list that comes
  // back with no node and no error is recorded as a failed speculation at this start.
  uint64_t key = speculationKey(p, start, attempt_type_arguments, 3);
  IndexResult list = parseTypeArguments(p);
  if (list.error != ErrorCode::none) return fail(list.error);
  if (list.index == node_none) {
    if (ErrorCode e = rememberFailedSpeculation(key, p); e != ErrorCode::none) return fail(e);
  }
  return NodeResult::node(list.index);
}

}  // namespace zelk
