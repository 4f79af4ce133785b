// Brace and bracket types: object types and their members (shared with
// interface bodies and, for index signatures, class bodies), mapped types
// and tuple types.
#include "zelk/parser/advance.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/ts_internal.h"

namespace zelk {
namespace {

/// A call signature, or with `construct` a construct signature, from its
/// `<` or `(`.
NodeResult parseCallSignature(Parser& p, uint32_t start, bool construct) {
  // Type parameters are read only when `<` comes first. For a construct signature the caller has
  // already consumed `new`, and start points at it.
  NodeIndex type_parameters = node_none;
  if (at(p, tok::less_than)) {
    IndexResult list = parseTypeParameters(p);
    if (list.error != ErrorCode::none) return fail(list.error);
    type_parameters = list.index;
  }
  // The parameter list is parsed unconditionally, so parseFormalParameters is left to diagnose a
  // `<T>` with no `(` after it.
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::signature_params, 0);
  if (!parameters.present()) return parameters;
  NodeIndex ret = node_none;
  if (at(p, tok::colon)) {
    NodeResult r = parseReturnTypeAnnotation(p);
    if (!r.present()) return r;
    ret = r.index();
  }
  // The span ends at the last consumed token: the `)` or the end of the return type.
  Span span{start, p.previous_end};
  if (construct) {
    return emit(p, draft::ts_construct_signature{.tparams = type_parameters, .params = parameters.index(), .ret = ret},
                span);
  }
  return emit(p, draft::ts_call_signature{.tparams = type_parameters, .params = parameters.index(), .ret = ret}, span);
}

NodeResult parseTypeMember(Parser& p, uint32_t start, bool readonly) {
  SignatureKind signature = SignatureKind::method;
  // `get` and `set` are accessor keywords only when a name follows them. In `get?: T` or `get():
  // T` the keyword is itself the member's key.
  if (at(p, tok::kw_get) || at(p, tok::kw_set)) {
    TokenKind after = peekKind(p);
    if (after == tok::left_bracket || after == tok::string_token || tokenHas(after, k_identifier_like) ||
        tokenHas(after, k_numeric)) {
      signature = enumFromToken<SignatureKind>(currentKind(p));
      if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    }
  }
  NodeResult key;
  bool computed = false;
  uint32_t key_end = 0;
  TokenKind kind = currentKind(p);
  // For a computed key, key_end is the expression's end, just inside `]`. It bounds the
  // misplaced-readonly report below.
  if (kind == tok::left_bracket) {
    computed = true;
    if (Stepped s = next(p); !s.ok()) return s.result();
    key = parseExpression(p, precedence_assignment, allow_in | allow_arrow_return_type);
    if (!key.present()) return key;
    key_end = spanAt(p, key.index()).end;
    if (!at(p, tok::right_bracket)) return expected(p, messages::unclosed_computed_name);
    if (Stepped s = next(p); !s.ok()) return s.result();
  } else if (tokenHas(kind, k_identifier_like)) {
    key = parseIdentifierName(p);
  } else if (kind == tok::string_token) {
    key = parseStringLiteral(p);
  } else if (tokenHas(kind, k_numeric)) {
    key = parseNumericLiteral(p);
  } else {
    return expected(p, "Expected a type member name", hints::property_name);
  }
  if (!key.present()) return key;
  if (!computed) key_end = spanAt(p, key.index()).end;
  bool optional = false;
  if (at(p, tok::question)) {
    optional = true;
    // `get x?(): T` is reported as an optional accessor, but the optional flag is still recorded
    // on the node.
    if (signature != SignatureKind::method) {
      if (ErrorCode e = report(p, spanOf(current(p)), messages::optional_accessor, hints::remove_question);
          e != ErrorCode::none) {
        return fail(e);
      }
    }
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  // A method-kind member with no `(` or `<` after its key is a property: `a: T`, `a?: T`, or a
  // bare `a` with no annotation.
  if (signature == SignatureKind::method && !at(p, tok::left_paren) && !at(p, tok::less_than)) {
    NodeIndex annotation = node_none;
    if (at(p, tok::colon)) {
      NodeResult a = parseTypeAnnotation(p);
      if (!a.present()) return a;
      annotation = a.index();
    }
    return emit(
        p,
        draft::ts_property_signature{
            .key = key.index(), .ann = annotation, .computed = computed, .optional = optional, .readonly = readonly},
        Span{start, p.previous_end});
  }
  // Only properties keep readonly. On a method or accessor the modifier is reported over the span
  // from `readonly` (where start points) to the key's end, and it is not stored in the node.
  if (readonly) {
    if (ErrorCode e = report(p, Span{start, key_end}, messages::misplaced_readonly, hints::remove_readonly);
        e != ErrorCode::none) {
      return fail(e);
    }
  }
  NodeIndex type_parameters = node_none;
  if (at(p, tok::less_than) || at(p, tok::shift_left)) {
    IndexResult list = parseTypeParameters(p);
    if (list.error != ErrorCode::none) return fail(list.error);
    type_parameters = list.index;
  }
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::signature_params, 0);
  if (!parameters.present()) return parameters;
  NodeIndex ret = node_none;
  if (at(p, tok::colon)) {
    NodeResult r = parseReturnTypeAnnotation(p);
    if (!r.present()) return r;
    ret = r.index();
    // A set accessor's return annotation is reported but kept in the node.
    if (signature == SignatureKind::set) {
      if (ErrorCode e = report(p, spanAt(p, ret), "A 'set' accessor cannot have a return type annotation",
                               "Remove the return type annotation");
          e != ErrorCode::none) {
        return fail(e);
      }
    }
  }
  return emit(p,
              draft::ts_method_signature{.key = key.index(),
                                         .tparams = type_parameters,
                                         .params = parameters.index(),
                                         .ret = ret,
                                         .kind = signature,
                                         .computed = computed,
                                         .optional = optional},
              Span{start, p.previous_end});
}

/// One member at the current token, by the dispatch of the member list.
NodeResult parseOneTypeMember(Parser& p) {
  const Token& t = current(p);
  uint32_t start = t.start;
  switch (t.kind) {
    case tok::left_paren:
    case tok::less_than:
      return parseCallSignature(p, start, false);
    case tok::kw_readonly: {
      Token after = peekToken(p);
      TokenKind k = after.kind;
      // `readonly` is a modifier only when something that can start a member follows on the same
      // line. In `readonly: T` or `readonly?: T` it is the key, and `readonly⏎x` gives a property
      // named `readonly` followed by a member `x`.
      bool modifier = !hasLineBreakBefore(after) &&
                      (k == tok::left_bracket || k == tok::string_token || k == tok::left_brace || k == tok::star ||
                       k == tok::dot_dot_dot || tokenHas(k, k_identifier_like) || tokenHas(k, k_numeric));
      if (!modifier) return parseTypeMember(p, start, false);
      if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
      // After the modifier, `[` starts an index signature only if lookahead finds `name:` or
      // `name,`; otherwise it is a computed key.
      if (at(p, tok::left_bracket) && isIndexSignatureStart(p)) return parseIndexSignature(p, start, true, false);
      return parseTypeMember(p, start, true);
    }
    case tok::kw_new: {
      TokenKind after = peekKind(p);
      // `new` followed by anything but `(` or `<` names a member, as in `new: T`.
      if (after != tok::left_paren && after != tok::less_than) return parseTypeMember(p, start, false);
      if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
      return parseCallSignature(p, start, true);
    }
    case tok::left_bracket:
      if (isIndexSignatureStart(p)) return parseIndexSignature(p, start, false, false);
      return parseTypeMember(p, start, false);
    default:
      return parseTypeMember(p, start, false);
  }
}

/// From `{` through `}`: the member range; absent after a report.
struct MemberList {
  // Meaningful only when ok is true; every failure path sets it to an empty range.
  ExtraRange range;
  NodeResult result;  // absent or failure when the list failed
  bool ok;
};

MemberList parseTypeMembers(Parser& p) {
  // The current token is `{`, consumed here.
  if (Stepped s = next(p); !s.ok()) return MemberList{{0, 0}, s.result(), false};
  ScratchMark mark(p, member_stack);
  for (;;) {
    // `}` is tested first on each turn, so an empty `{}` and a trailing separator both close
    // cleanly.
    if (at(p, tok::right_brace)) {
      if (Stepped s = next(p); !s.ok()) return MemberList{{0, 0}, s.result(), false};
      ListResult list = copyToExtra(p, member_stack, mark);
      if (list.failed()) return MemberList{{0, 0}, fail(list.error), false};
      return MemberList{list.range, NodeResult::absent(), true};
    }
    // Testing eof before parsing a member ends an unclosed type with this report instead of a
    // member parse at the end of input.
    if (at(p, tok::eof)) {
      return MemberList{
          {0, 0},
          expected(p, "Expected '}' to close the object type", "Check that every '{' in the type has a matching '}'"),
          false};
    }
    NodeResult member = parseOneTypeMember(p);
    if (!member.present()) return MemberList{{0, 0}, member, false};
    if (ErrorCode e = pushScratch(p, member_stack, member.index()); e != ErrorCode::none) {
      return MemberList{{0, 0}, fail(e), false};
    }
    const Token& t = current(p);
    if (t.kind == tok::comma || t.kind == tok::semicolon) {
      // A `;` or `,` is absorbed into the member's span. The span is written directly into the
      // tree's span array because the node already exists.
      p.tree.nodes.spans[member.index()].end = t.end;
      if (Stepped s = next(p); !s.ok()) return MemberList{{0, 0}, s.result(), false};
    } else if (t.kind != tok::right_brace && !hasLineBreakBefore(t)) {
      return MemberList{{0, 0},
                        expected(p, "Expected ';', ',', or a line break between type members",
                                 "Separate the members with ';', or close the type with '}'"),
                        false};
    }
  }
}

/// `-`/`+`/nothing before `readonly` or `?` in a mapped type.
NodeResult parseMappedTypeModifier(Parser& p, MappedTypeModifier* modifier) {
  *modifier = MappedTypeModifier::none;
  // Success returns a present node 0 that stands for no node; callers test only presence.
  TokenKind k = currentKind(p);
  if (k == tok::question) {
    *modifier = MappedTypeModifier::bare;
    if (Stepped s = next(p); !s.ok()) return s.result();
    return NodeResult::node(0);
  }
  // With neither a sign nor `?`, the modifier stays none and nothing is consumed.
  if (k != tok::plus && k != tok::minus) return NodeResult::node(0);
  *modifier = enumFromToken<MappedTypeModifier>(k);
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (!at(p, tok::question)) {
    return expected(p, "Expected '?' after '+' or '-' in the mapped type", hints::mapped_type_sign);
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  return NodeResult::node(0);
}

// Both a rewritten `T?` (ts_optional_type) and a labelled `name?: T` count as optional.
bool isTupleOptional(const Parser& p, NodeIndex element) {
  NodeKind kind = kindAt(p, element);
  if (kind == NodeKind::ts_optional_type) return true;
  return kind == NodeKind::ts_named_tuple_member && fields::ts_named_tuple_member::optional.get(nodeAt(p, element));
}

/// One element of a tuple; after `...` a `T?` stays a nullable type, as
/// TypeScript reads it.
NodeResult parseTupleElement(Parser& p, bool rest) {
  bool labelled = false;
  // Labelling is decided before anything is consumed. `name:` is labelled; `name?` is labelled
  // only when `:` follows the `?`, so `T?` alone stays a type.
  if (tokenHas(currentKind(p), k_identifier_like)) {
    TokenKind after = peekKind(p);
    if (after == tok::question) {
      // `name?:` — the colon decides.
      LookaheadState saved = saveLookahead(p);
      ScanResult first = lookaheadToken(p.lexer);
      // Lookahead starts after the current token, so first is the `?` and second is the token
      // after it. A scan error in either makes the element unlabelled.
      ScanResult second = first.error == ErrorCode::none ? lookaheadToken(p.lexer) : first;
      restoreLookahead(p, saved);
      labelled = second.error == ErrorCode::none && second.token.kind == tok::colon;
    } else {
      labelled = after == tok::colon;
    }
  }
  if (!labelled) {
    NodeResult type = parseType(p);
    if (!type.present()) return type;
    NodeIndex t = type.index();
    // `T?` in a tuple is an optional element, not a nullable type: the node
    // is rewritten in place, so none is left unreferenced.
    Node& node = nodeAt(p, t);
    // Only a postfix nullable outside a rest is rewritten. `...T?` keeps its nullable type, and a
    // prefix `?T` is never rewritten.
    if (!rest && node.kind == NodeKind::ts_jsdoc_nullable_type && fields::ts_jsdoc_nullable_type::postfix.get(node)) {
      // The span is stored apart from the node and is untouched, so the optional type still covers
      // `T?` and keeps the same index.
      node = toNode(draft::ts_optional_type{.type = fields::ts_jsdoc_nullable_type::type.get(node)});
    }
    return type;
  }
  uint32_t start = current(p).start;
  // Any word labels an element, reserved words included.
  NodeResult label = parseIdentifierName(p);
  if (!label.present()) return label;
  bool optional = false;
  if (at(p, tok::question)) {
    optional = true;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::colon)) return expected(p, "Expected ':' after the tuple element name");
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult type = parseType(p);
  if (!type.present()) return type;
  return emit(p,
              draft::ts_named_tuple_member{.label = label.index(), .element_type = type.index(), .optional = optional},
              Span{start, spanAt(p, type.index()).end});
}

}  // namespace

// ---------------------------------------------------------------------------
// Object types

NodeResult parseTypeLiteral(Parser& p) {
  // The current token is `{`, which parseTypeMembers consumes; the span ends at the closing `}`.
  uint32_t start = current(p).start;
  MemberList members = parseTypeMembers(p);
  if (!members.ok) return members.result;
  return emit(p, draft::ts_type_literal{.members = members.range}, Span{start, p.previous_end});
}

bool isIndexSignatureStart(Parser& p) {
  // The current token is `[`. Lookahead state is saved and restored, so whatever the answer, the
  // caller sees no token consumed.
  LookaheadState saved = saveLookahead(p);
  ScanResult name = lookaheadToken(p.lexer);
  bool yes = false;
  if (name.error == ErrorCode::none && tokenHas(name.token.kind, k_identifier_like)) {
    ScanResult after = lookaheadToken(p.lexer);
    // A comma also counts, so `[a, b]: T` is parsed as an index signature and then reported for
    // having more than one parameter.
    yes = after.error == ErrorCode::none && (after.token.kind == tok::colon || after.token.kind == tok::comma);
  }
  restoreLookahead(p, saved);
  return yes;
}

NodeResult parseIndexSignature(Parser& p, uint32_t start, bool readonly, bool is_static) {
  static constexpr std::string_view kShapeHint = "Write an index signature as '[key: KeyType]: ValueType'";
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The `[` is consumed first; the name after it is read as a binding.
  NodeResult name = parseTypeBindingName(p);
  if (!name.present()) return name;
  if (!at(p, tok::colon)) {
    return reported(p, spanOf(current(p)), "An index signature parameter must have a type annotation",
                    "Add a type after the name, such as '[key: string]'");
  }
  NodeResult parameter = parseBindingTypeAnnotation(p, name.index());
  if (!parameter.present()) return parameter;
  if (at(p, tok::comma)) {
    return reported(p, spanOf(current(p)), "An index signature must have exactly one parameter", kShapeHint);
  }
  // The lone parameter is copied from a local slot into the extra array, so the node stores it as
  // a range of count 1.
  uint32_t slot = parameter.index();
  ListResult list = copyToExtra(p.tree, &slot, 0, 1);
  if (list.failed()) return fail(list.error);
  if (!at(p, tok::right_bracket)) return expected(p, "Expected ']' to close the index signature parameter", kShapeHint);
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (!at(p, tok::colon)) {
    return reported(p, spanOf(current(p)), "An index signature must have a type annotation",
                    "Add a value type, such as '[key: string]: number'");
  }
  NodeResult annotation = parseTypeAnnotation(p);
  if (!annotation.present()) return annotation;
  return emit(p,
              draft::ts_index_signature{
                  .parameters = list.range, .ann = annotation.index(), .readonly = readonly, .static_ = is_static},
              Span{start, spanAt(p, annotation.index()).end});
}

// ---------------------------------------------------------------------------
// Mapped types

bool isMappedTypeStart(Parser& p) {
  // Lookahead from `{` accepts an optional `+` or `-` that must be followed by `readonly`, or a
  // bare `readonly`, then `[`, a non-reserved name and `in`. A scan error reads as tok::invalid
  // and so answers no.
  LookaheadState saved = saveLookahead(p);
  auto scan = [&p]() {
    ScanResult r = lookaheadToken(p.lexer);
    return r.error == ErrorCode::none ? r.token.kind : tok::invalid;
  };
  TokenKind k = scan();
  bool yes = false;
  if (k == tok::plus || k == tok::minus) {
    // A `+` or `-` not followed by `readonly` sets k to invalid, which cannot match `[` below.
    k = scan() == tok::kw_readonly ? scan() : tok::invalid;
  } else if (k == tok::kw_readonly) {
    k = scan();
  }
  // A reserved word names no key: TypeScript reads `{ [this in K]: T }` as
  // an object type with a key in brackets.
  if (k == tok::left_bracket) {
    const TokenKind key = scan();
    if (tokenHas(key, k_identifier_like) && !tokenHas(key, k_reserved)) yes = scan() == tok::kw_in;
  }
  restoreLookahead(p, saved);
  return yes;
}

NodeResult parseMappedType(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  MappedTypeModifier readonly = MappedTypeModifier::none;
  if (at(p, tok::plus) || at(p, tok::minus)) {
    // The sign becomes the modifier. The `readonly` after it is consumed below together with the
    // bare form.
    readonly = enumFromToken<MappedTypeModifier>(currentKind(p));
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!at(p, tok::kw_readonly))
      return expected(p, "Expected 'readonly' after '+' or '-' in the mapped type", hints::mapped_type_sign);
  } else if (at(p, tok::kw_readonly)) {
    readonly = MappedTypeModifier::bare;
  }
  if (readonly != MappedTypeModifier::none) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::left_bracket))
    return expected(p, "Expected '[' in the mapped type", "Write a mapped type as '{ [K in T]: V }'");
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult key = parseTypeBindingName(p);
  if (!key.present()) return key;
  if (!at(p, tok::kw_in)) {
    return expected(p, "Expected 'in' after the mapped type parameter name", "Write the key as '[K in Keys]'");
  }
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  // The constraint is the type after `in`. An `as` after it introduces an optional name type.
  NodeResult constraint = parseType(p);
  if (!constraint.present()) return constraint;
  NodeIndex name_type = node_none;
  if (at(p, tok::kw_as)) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    NodeResult type = parseType(p);
    if (!type.present()) return type;
    name_type = type.index();
  }
  if (!at(p, tok::right_bracket)) {
    return expected(p, "Expected ']' to close the mapped type parameter",
                    "Check that every '[' in the mapped type has a matching ']'");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  MappedTypeModifier optional = MappedTypeModifier::none;
  // The `?` modifier follows `]`, as in `{ [K in T]-?: V }`; a failure of parseMappedTypeModifier
  // is returned as it stands.
  if (NodeResult m = parseMappedTypeModifier(p, &optional); !m.present()) return m;
  NodeIndex value = node_none;
  // The value type is optional, so `{ [K in T] }` leaves value_type as node_none.
  if (at(p, tok::colon)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult type = parseType(p);
    if (!type.present()) return type;
    value = type.index();
  }
  // At most one `;` or `,` may follow before `}`; a mapped type holds only this one member.
  if (at(p, tok::semicolon) || at(p, tok::comma)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::right_brace)) {
    return expected(p, "Expected '}' to close the mapped type",
                    "Check that every '{' in the mapped type has a matching '}'");
  }
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p,
              draft::ts_mapped_type{.key = key.index(),
                                    .constraint = constraint.index(),
                                    .name_type = name_type,
                                    .value_type = value,
                                    .optional = optional,
                                    .readonly = readonly},
              Span{start, end});
}

// ---------------------------------------------------------------------------
// Tuple types

NodeResult parseTupleType(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  ScratchMark mark(p, member_stack);
  // `]` is tested before each element, so a trailing comma as in `[A, B,]` is accepted.
  while (!at(p, tok::right_bracket) && !at(p, tok::eof)) {
    NodeResult element;
    if (at(p, tok::dot_dot_dot)) {
      uint32_t rest = current(p).start;
      if (Stepped s = next(p); !s.ok()) return s.result();
      NodeResult inner = parseTupleElement(p, true);
      if (!inner.present()) return inner;
      // The rest node spans from `...` through the inner element, and a labelled `...name: T` is
      // wrapped the same way.
      element = emit(p, draft::ts_rest_type{.type = inner.index()}, Span{rest, spanAt(p, inner.index()).end});
    } else {
      element = parseTupleElement(p, false);
      if (element.present()) {
        // The reserved-word check runs only on elements outside a rest.
        if (ErrorCode e = checkListedType(p, element.index()); e != ErrorCode::none) return fail(e);
      }
    }
    if (!element.present()) return element;
    if (ErrorCode e = pushScratch(p, member_stack, element.index()); e != ErrorCode::none) return fail(e);
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::right_bracket)) {
    return expected(p, "Expected ']' to close the tuple type", "Check that every '[' in the tuple has a matching ']'");
  }
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  ListResult list = copyToExtra(p, member_stack, mark);
  if (list.failed()) return fail(list.error);
  // Ordering is checked once the list is complete. Rest elements are skipped, so `[A?, ...B[]]`
  // passes while `[A?, B]` reports `B`. Only the first offender is reported, and the tuple node is
  // still built.
  bool optional_seen = false;
  for (uint32_t i = 0; i < list.range.count; ++i) {
    NodeIndex element = p.tree.extra.data[list.range.start + i];
    if (kindAt(p, element) == NodeKind::ts_rest_type) continue;
    if (isTupleOptional(p, element)) {
      optional_seen = true;
    } else if (optional_seen) {
      if (ErrorCode e = report(p, spanAt(p, element), "A required element cannot follow an optional element",
                               "Mark the element optional, or move it before the optional elements");
          e != ErrorCode::none) {
        return fail(e);
      }
      break;
    }
  }
  return emit(p, draft::ts_tuple_type{.element_types = list.range}, Span{start, end});
}

}  // namespace zelk
