// Array and object literals and the spread element. The list parsers return
// the members without the enclosing node, so that binding positions can
// parse a destructuring pattern as a literal and convert it in place. A
// shorthand with a default (`{a = 1}`) is legal only in a pattern: it is
// counted here and taken off the count when the literal is converted.
#include "zelk/parser/left_hand_side.h"

namespace zelk {
namespace {

// Value-initialised, so the list's present flag is 0 and its range and span are empty;
// parseArrayExpression and parseObjectExpression test only that flag and pass the carried error to
// absentOr.
LiteralList noList(ErrorCode e) {
  LiteralList list{};
  list.error = e;
  return list;
}

// Passes a member's failure or absence on unchanged, so a list parser can return early from inside
// its loop.
LiteralList noList(NodeResult r) { return noList(r.error()); }

/// "Unterminated ... literal" over the literal so far, labelled at its bracket.
ErrorCode reportUnterminated(Parser& p, uint32_t open, uint32_t end, std::string_view message, std::string_view hint) {
  // The label is allocated in the tree's arena before anything is reported. If that allocation
  // fails, out_of_memory is returned and no diagnostic is recorded. The label covers only the
  // opening bracket (open to open + 1), while the main span runs from the bracket to the end of
  // the last member parsed.
  auto* label = p.tree.arena.allocArray<DiagnosticLabel>(1);
  if (label == nullptr) return ErrorCode::out_of_memory;
  *label = DiagnosticLabel{"opened here", Span{open, open + 1}};
  return reportDiagnostic(p, Span{open, end}, message, Hint{hint, label, 1, 0});
}

/// Tokens after `async`, `get` or `set` that make the word a prefix.
bool startsPropertyKey(TokenKind kind) {
  // Decides whether a word is a prefix or the key itself. In `{get [k]() {}}` the `[` makes `get`
  // a prefix, and in `{async *m() {}}` the `*` does. In `{get: 1}` or `{set() {}}` the next token
  // is not in this set, so the word is the key.
  return kind == tok::left_bracket || kind == tok::star || kind == tok::string_token ||
         tokenHas(kind, k_identifier_like) || tokenHas(kind, k_numeric);
}

/// The reserved-word check of a shorthand whose key is a word.
ErrorCode checkShorthandName(Parser& p, const Token& key) {
  // Plain identifiers, strings and numbers need no check. A keyword key is checked only when it is
  // always reserved, or when it is `await` inside an async function or module, or `yield` inside a
  // generator. Any other keyword, such as `{await}` in a plain script, passes as a name.
  if (key.kind == tok::identifier_token || !tokenHas(key.kind, k_identifier_like)) return ErrorCode::none;
  bool check = tokenHas(key.kind, k_reserved) ||
               (key.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) ||
               (key.kind == tok::kw_yield && (p.context_flags & in_generator) != 0);
  if (!check) return ErrorCode::none;
  return checkIdentifierReference(p, key.kind, key.start, key.end);
}

// The span starts at the property's first token, including any prefix word. It ends at the value,
// so a shorthand property ends where its key does.
NodeResult emitProperty(Parser& p, uint32_t start, NodeIndex key, NodeIndex value, bool shorthand, bool computed) {
  return emit(p,
              draft::object_property{
                  .key = key, .value = value, .kind = PropertyKind::init, .shorthand = shorthand, .computed = computed},
              Span{start, spanAt(p, value).end});
}

/// The identifier_reference a shorthand stands for: the key's name and span.
NodeResult emitShorthandReference(Parser& p, NodeIndex key) {
  // Emits a second node rather than reusing the key. The key stays an identifier_name, while the
  // value becomes a reference carrying the same name over the same span.
  return emit(p, draft::identifier_reference{.name = fields::identifier_name::name.get(nodeAt(p, key))},
              spanAt(p, key));
}

NodeResult parseComputedKey(Parser& p) {
  // Steps over `[`.
  if (Stepped s = next(p); !s.ok()) return s.result();
  // `{[(a)] = b}`: the key's own assignments must not leave their
  // parenthesised target behind for the pattern conversion to refuse.
  NodeIndex saved_target = p.paren_target;
  uint8_t saved_target_set = p.paren_target_set;
  // Parsed at assignment precedence, so `[a, b]` stops at the comma and then fails the `]` check
  // below.
  NodeResult key = parseExpression(p, precedence_assignment, expression_flags_default);
  // The restore comes before the presence check, so the saved state comes back even when the key
  // fails.
  p.paren_target = saved_target;
  p.paren_target_set = saved_target_set;
  if (!key.present()) return key;
  if (!at(p, tok::right_bracket)) return expected(p, messages::unclosed_computed_name);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return key;
}

NodeResult parseProperty(Parser& p) {
  // Both the start and the key token are taken before any prefix word, so the property's span
  // covers `async`, `get`, `set` or `*`.
  uint32_t start = current(p).start;
  bool async = false, generator = false, computed = false;
  PropertyKind accessor = PropertyKind::init;
  NodeResult key = NodeResult::absent();
  Token key_token = current(p);

  TokenKind kind = currentKind(p);
  if (kind == tok::kw_async || kind == tok::kw_get || kind == tok::kw_set) {
    Token word = current(p);
    if (Stepped s = next(p); !s.ok()) return s.result();
    const Token& after = current(p);
    // A line break after `async` keeps `async` as the key, but `get` and `set` stay prefixes
    // across line breaks.
    bool prefix = startsPropertyKey(after.kind) && (kind != tok::kw_async || !hasLineBreakBefore(after));
    if (prefix) {
      // Escapes are refused only when the word acts as a prefix; an escaped word used as the key
      // is left alone.
      if ((word.flags & has_escape) != 0) {
        if (ErrorCode e = reportEscapedKeyword(p, spanOf(word)); e != ErrorCode::none) return NodeResult::failure(e);
      }
      if (kind == tok::kw_async) {
        async = true;
        if (at(p, tok::star)) {
          generator = true;
          if (Stepped s = next(p); !s.ok()) return s.result();
        }
      } else {
        // Maps the `get` or `set` token to the matching accessor kind.
        accessor = enumFromToken<PropertyKind>(kind);
      }
    } else {
      // The word is the key itself: `{async}`, `{get: 1}`, `{set() {}}`.
      StringRef name;
      // Builds the key from the word already consumed. key_token is set to the word so that the
      // shorthand name check later sees its keyword kind.
      if (ErrorCode e = identifierText(p, word, &name); e != ErrorCode::none) return NodeResult::failure(e);
      key = emit(p, draft::identifier_name{.name = name}, spanOf(word));
      if (!key.present()) return key;
      key_token = word;
    }
  } else if (kind == tok::star) {
    generator = true;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }

  // The key is still absent either when no word came first, or when a prefix word (or `*`) has
  // just been consumed.
  if (!key.present()) {
    key_token = current(p);
    kind = key_token.kind;
    if (kind == tok::left_bracket) {
      key = parseComputedKey(p);
      computed = true;
    } else if (tokenHas(kind, k_identifier_like)) {
      key = parseIdentifierName(p);
    } else if (kind == tok::string_token) {
      key = parseStringLiteral(p);
    } else if (tokenHas(kind, k_numeric)) {
      key = parseNumericLiteral(p);
    } else {
      return expected(p, "Expected a property name", hints::property_name);
    }
    // A key that failed or is absent ends the property here. The same check also covers a computed
    // key that failed its `]` check.
    if (!key.present()) return key;
  }
  NodeIndex k = key.index();

  kind = currentKind(p);
  // In TypeScript, a `<` after the key starts the type parameters of a method.
  if (kind == tok::left_paren || (kind == tok::less_than && isTypeScript(p))) {
    return parseObjectMethod(p, start, k, accessor, computed, async, generator);
  }
  // A prefix that is not followed by parameters is an error, as in `{get x: 1}` or `{*x}`.
  if (async || generator || accessor != PropertyKind::init) {
    return expected(p, messages::expected_method_parameters);
  }
  if (kind == tok::colon) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult value = parseExpression(p, precedence_assignment, expression_flags_default);
    if (!value.present()) return value;
    return emitProperty(p, start, k, value.index(), false, computed);
  }
  // True for a word key. It is false for string and number keys, and it is not consulted for
  // computed keys, which are refused before it matters.
  bool named = kindAt(p, k) == NodeKind::identifier_name;
  if (kind == tok::equal) {
    if (computed) {
      return reported(p, spanAt(p, k), "A computed property cannot have a default value without ':'",
                      "Write the default after the value, such as '[key]: value = 1'");
    }
    if (!named) {
      return reported(p, spanAt(p, k), "Only an identifier property can have a default value without ':'",
                      "Write the default after the value, such as 'key: value = 1'");
    }
    // The same name check as a plain shorthand: `({if = 1} = o)` binds `if`.
    if (ErrorCode e = checkShorthandName(p, key_token); e != ErrorCode::none) return NodeResult::failure(e);
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult value = parseExpression(p, precedence_assignment, expression_flags_default);
    if (!value.present()) return value;
    // The target is a reference built from the key. In `{a = 1}` the property is then key `a` with
    // the value `a = 1`.
    NodeResult target = emitShorthandReference(p, k);
    if (!target.present()) return target;
    // The assignment spans from the key's start to the default's end; in `{a = 1}` that is `a =
    // 1`.
    NodeResult assignment =
        emit(p,
             draft::assignment_expression{
                 .target = target.index(), .value = value.index(), .operator_ = AssignmentOperator::equal},
             Span{spanAt(p, k).start, spanAt(p, value.index()).end});
    if (!assignment.present()) return assignment;
    NodeResult property = emitProperty(p, start, k, assignment.index(), true, false);
    // The count goes up only once the property node exists. Converting the literal to a pattern
    // takes it back down, so a count left over means the default was used outside a pattern.
    if (property.present()) ++p.pending_shorthand_defaults;
    return property;
  }
  if (computed) {
    return reported(p, spanAt(p, k), "A computed property must have a value",
                    "Add ':' and a value after the computed name");
  }
  // The reserved-word check runs before the named test. A keyword shorthand such as `{if}` is
  // therefore reported as a reserved word, not as a non-identifier.
  if (ErrorCode e = checkShorthandName(p, key_token); e != ErrorCode::none) return NodeResult::failure(e);
  if (!named) {
    return reported(p, spanAt(p, k), "A shorthand property name must be an identifier",
                    "Add ':' and a value after the name");
  }
  NodeResult value = emitShorthandReference(p, k);
  if (!value.present()) return value;
  return emitProperty(p, start, k, value.index(), true, false);
}

}  // namespace

// The span starts at `...`. The argument is parsed at assignment precedence, so `...a, b` stops at
// the comma.
NodeResult parseSpreadElement(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult argument = parseExpression(p, precedence_assignment, expression_flags_default);
  if (!argument.present()) return argument;
  return emit(p, draft::spread_element{.argument = argument.index()}, Span{start, spanAt(p, argument.index()).end});
}

LiteralList parseArrayElementList(Parser& p) {
  uint32_t open = current(p).start;
  // Until an element is parsed, an unterminated literal spans only its `[`; for `[1, 2` the
  // diagnostic spans from `[` to the end of `2`.
  uint32_t end_so_far = open + 1;
  if (Stepped s = next(p); !s.ok()) return noList(s.error);
  // copyToExtra below takes the entries pushed since this mark. A nested literal inside an element
  // copies its own entries out before this loop pushes that element.
  ScratchMark mark(p, member_stack);
  for (;;) {
    TokenKind kind = currentKind(p);
    if (kind == tok::right_bracket) break;
    if (kind == tok::eof) {
      return noList(
          reportUnterminated(p, open, end_so_far, "Unterminated array literal", "Add ']' to close the array"));
    }
    // Trace for `[, a,, b]`: the stored entries are node_none, a, node_none, b. In `[a,]`, by
    // contrast, the comma after `a` is consumed as a separator and the loop then meets `]`, so no
    // hole is added.
    if (kind == tok::comma) {
      // A comma where an element could start is a hole.
      if (ErrorCode e = pushScratch(p, member_stack, node_none); e != ErrorCode::none) return noList(e);
      if (Stepped s = next(p); !s.ok()) return noList(s.error);
      continue;
    }
    NodeResult element = kind == tok::dot_dot_dot ? parseSpreadElement(p)
                                                  : parseExpression(p, precedence_assignment, expression_flags_default);
    if (!element.present()) return noList(element);
    if (ErrorCode e = pushScratch(p, member_stack, element.index()); e != ErrorCode::none) return noList(e);
    // Tracks the end of the literal so far, for the unterminated diagnostic.
    end_so_far = spanAt(p, element.index()).end;
    // Uses continue so that the loop head's `]` check ends the loop.
    if (at(p, tok::right_bracket)) continue;
    if (!at(p, tok::comma)) {
      return noList(reportExpectedHere(p, "Expected ',' or ']' in the array", "Separate the elements with ','"));
    }
    if (Stepped s = next(p); !s.ok()) return noList(s.error);
  }
  // The `]` end is read before next() moves past it.
  uint32_t close = current(p).end;
  ListResult elements = copyToExtra(p, member_stack, mark);
  if (elements.failed()) return noList(elements.error);
  if (Stepped s = next(p); !s.ok()) return noList(s.error);
  // present is set to 1, with the range in extra and a span from `[` through `]`.
  return LiteralList{elements.range, Span{open, close}, 1, ErrorCode::none};
}

// Follows the same loop as the array list, but has no holes. A leading comma, as in `{,}`, reaches
// parseProperty and fails as a missing property name.
LiteralList parsePropertyDefinitionList(Parser& p) {
  uint32_t open = current(p).start;
  uint32_t end_so_far = open + 1;
  if (Stepped s = next(p); !s.ok()) return noList(s.error);
  ScratchMark mark(p, member_stack);
  for (;;) {
    TokenKind kind = currentKind(p);
    if (kind == tok::right_brace) break;
    if (kind == tok::eof) {
      return noList(
          reportUnterminated(p, open, end_so_far, "Unterminated object literal", "Add '}' to close the object"));
    }
    // `...` starts a spread; anything else is handed to parseProperty, which reports a token that
    // cannot start a key.
    NodeResult member = kind == tok::dot_dot_dot ? parseSpreadElement(p) : parseProperty(p);
    if (!member.present()) return noList(member);
    if (ErrorCode e = pushScratch(p, member_stack, member.index()); e != ErrorCode::none) return noList(e);
    end_so_far = spanAt(p, member.index()).end;
    if (at(p, tok::right_brace)) continue;
    if (!at(p, tok::comma)) {
      return noList(reportExpectedHere(p, "Expected ',' or '}' in the object", "Separate the properties with ','"));
    }
    if (Stepped s = next(p); !s.ok()) return noList(s.error);
  }
  uint32_t close = current(p).end;
  ListResult members = copyToExtra(p, member_stack, mark);
  if (members.failed()) return noList(members.error);
  if (Stepped s = next(p); !s.ok()) return noList(s.error);
  return LiteralList{members.range, Span{open, close}, 1, ErrorCode::none};
}

// The node's span is the list's span, from the opening bracket through the closing one.
NodeResult parseArrayExpression(Parser& p) {
  LiteralList list = parseArrayElementList(p);
  if (list.present == 0) return absentOr(list.error);
  return emit(p, draft::array_expression{.elements = list.range}, list.span);
}

NodeResult parseObjectExpression(Parser& p) {
  LiteralList list = parsePropertyDefinitionList(p);
  if (list.present == 0) return absentOr(list.error);
  return emit(p, draft::object_expression{.properties = list.range}, list.span);
}

}  // namespace zelk
