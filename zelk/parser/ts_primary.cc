// The bottom layer of the type grammar: keyword, literal and template
// literal types, type references and entity names, parenthesised types, and
// the word-led forms `keyof`/`unique`/`readonly`, `typeof`, `import(...)`
// and `infer`.
#include "zelk/parser/advance.h"
#include "zelk/parser/speculation.h"
#include "zelk/parser/ts_internal.h"

namespace zelk {
namespace {

/// Tokens that close an enclosing construct: a name check that fails on one
/// of these leaves it for the construct that owns it.
bool isClosingToken(TokenKind k) {
  // Returns true for `}`, `)`, `]`, `;` and end of input; callers test it only for tokens that are
  // not identifier-like, so that after a failed name check they return absent without consuming
  // the token.
  return k == tok::right_brace || k == tok::right_paren || k == tok::right_bracket || k == tok::semicolon ||
         k == tok::eof;
}

/// The name's text: the token's range, decoded when escaped, after `#` for
/// a private name.
ErrorCode nameText(Parser& p, const Token& t, StringRef* out) {
  // An unescaped private name needs no decoding: the text is the token's own source range minus
  // the leading `#`, e.g. `#x` at offsets 10..12 gives StringRef{11, 12}.
  if (t.kind == tok::private_identifier_token && (t.flags & has_escape) == 0) {
    *out = StringRef{t.start + 1, t.end};
    return ErrorCode::none;
  }
  // An escaped private name is decoded starting after the `#`, so the escape sequence is never
  // read as part of the sigil.
  if (t.kind == tok::private_identifier_token) return decodeEscapedIdentifier(p, t.start + 1, t.end, out);
  // Every other token, escaped or not, gets its text from identifierText.
  return identifierText(p, t, out);
}

NodeKind keywordTypeKind(TokenKind k) {
  switch (k) {
    case tok::kw_any:
      return NodeKind::ts_any_keyword;
    case tok::kw_unknown:
      return NodeKind::ts_unknown_keyword;
    case tok::kw_never:
      return NodeKind::ts_never_keyword;
    case tok::kw_void:
      return NodeKind::ts_void_keyword;
    case tok::null_literal:
      return NodeKind::ts_null_keyword;
    case tok::kw_undefined:
      return NodeKind::ts_undefined_keyword;
    case tok::kw_string:
      return NodeKind::ts_string_keyword;
    case tok::kw_number:
      return NodeKind::ts_number_keyword;
    case tok::kw_bigint:
      return NodeKind::ts_bigint_keyword;
    case tok::kw_boolean:
      return NodeKind::ts_boolean_keyword;
    case tok::kw_symbol:
      return NodeKind::ts_symbol_keyword;
    default:
      // Every token kind not listed maps to ts_object_keyword; dispatchPrimaryType calls this only
      // from a case whose sole unlisted kind is kw_object.
      return NodeKind::ts_object_keyword;
  }
}

/// A number written with a leading zero (a legacy octal, or a decimal with
/// leading zeros): TypeScript reads none as a literal type.
ErrorCode checkTypeNumber(Parser& p, const Token& t) {
  std::string_view raw(p.source + t.start, t.end - t.start);
  // Only raws of two or more characters that start with `0` followed by a digit go on. So `0`,
  // `0x1F`, `0.5`, `0n` and any string token (which starts with a quote) pass unreported.
  if (raw.size() < 2 || raw[0] != '0' || raw[1] < '0' || raw[1] > '9') return ErrorCode::none;
  // Any `8` or `9` anywhere in the raw means it cannot be a legacy octal: `09` and `0128` get the
  // decimal message, `012` falls through to the octal one.
  if (raw.find_first_of("89") != std::string_view::npos) {
    return report(p, spanOf(t), "Decimals with leading zeros are not allowed in a literal type",
                  "Remove the leading zeros");
  }
  return report(p, spanOf(t), "Octal literals are not allowed in a literal type", "Use the syntax '0o'");
}

// The start offset is read before the number check and before any advance, so the literal type's
// span begins at the literal's first character.
NodeResult parseLiteralType(Parser& p) {
  uint32_t start = current(p).start;
  if (ErrorCode e = checkTypeNumber(p, current(p)); e != ErrorCode::none) return fail(e);
  NodeResult literal;
  switch (currentKind(p)) {
    case tok::string_token:
      literal = parseStringLiteral(p);
      break;
    case tok::kw_true:
    case tok::kw_false:
      literal = parseBooleanLiteral(p);
      break;
    case tok::template_no_substitution:
      literal = parseNoSubstitutionTemplate(p, 0);
      break;
    default:
      // The default arm takes the numeric kinds that dispatchPrimaryType routes here: decimal,
      // hex, octal, binary and bigint.
      literal = parseNumericLiteral(p);
      break;
  }
  if (!literal.present()) return literal;
  return emit(p, draft::ts_literal_type{.literal = literal.index()}, Span{start, spanAt(p, literal.index()).end});
}

NodeResult parseSignedLiteralType(Parser& p) {
  Token sign = current(p);
  // Returns absent without consuming the sign when the next token is not numeric, so `-x` or a
  // lone `+` is not a literal type here.
  if (!tokenHas(peekKind(p), k_numeric)) return NodeResult::absent();
  // TypeScript and @babel/parser read only `-` there.
  if (sign.kind == tok::plus) {
    // When report returns none, parsing goes on and the unary node is built with the `+` operator
    // as written.
    if (ErrorCode e = report(p, spanOf(sign), "A literal type cannot start with '+'", "Remove the '+'");
        e != ErrorCode::none) {
      return fail(e);
    }
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The number is checked after the sign, so `-012` is reported just like an unsigned `012`.
  if (ErrorCode e = checkTypeNumber(p, current(p)); e != ErrorCode::none) return fail(e);
  NodeResult number = parseNumericLiteral(p);
  if (!number.present()) return number;
  // One span from the sign through the number is shared by the unary node and the literal type
  // node; e.g. `- 1` at 5..8 gives {5, 8}.
  Span span{sign.start, spanAt(p, number.index()).end};
  NodeResult unary =
      emit(p, draft::unary_expression{.argument = number.index(), .operator_ = enumFromToken<UnaryOperator>(sign.kind)},
           span);
  if (!unary.present()) return unary;
  return emit(p, draft::ts_literal_type{.literal = unary.index()}, span);
}

/// One text part of a template literal type (untagged: invalid escapes are
/// reported and leave no cooked text).
NodeResult emitTypeTemplateElement(Parser& p, const Token& part, uint32_t raw_start, uint32_t raw_end, bool tail) {
  // Without any escape, cooked is the same range as raw. With a valid escape, decodeStringLiteral
  // writes the decoded text into cooked.
  bool invalid = (part.flags & invalid_escape) != 0;
  StringRef raw{raw_start, raw_end};
  StringRef cooked = raw;
  if (invalid) {
    if (ErrorCode e =
            report(p, Span{raw_start, raw_end}, messages::untagged_invalid_escape, hints::untagged_invalid_escape);
        e != ErrorCode::none) {
      return fail(e);
    }
    // The empty range {0, 0} stands for missing cooked text, alongside the invalid_escape flag on
    // the node.
    cooked = StringRef{0, 0};
  } else if ((part.flags & has_escape) != 0) {
    if (ErrorCode e = decodeStringLiteral(p, raw_start, raw_end, &cooked); e != ErrorCode::none) return fail(e);
  }
  return emit(p, draft::template_element{.cooked = cooked, .raw = raw, .tail = tail, .invalid_escape = invalid},
              Span{raw_start, raw_end});
}

NodeResult parseTemplateLiteralType(Parser& p) {
  Token head = current(p);
  // Text parts go on member_stack and placeholder types on second_list_stack. The marks record
  // where each list starts, so copyToExtra takes only the entries pushed here.
  ScratchMark quasis_mark(p, member_stack);
  ScratchMark types_mark(p, second_list_stack);
  // The head's raw text skips the opening backtick and the trailing `${`. For `` `ab${ `` at 0..5
  // that is {1, 3}, which is `ab`.
  NodeResult element = emitTypeTemplateElement(p, head, head.start + 1, head.end - 2, false);
  if (!element.present()) return element;
  if (ErrorCode e = pushScratch(p, member_stack, element.index()); e != ErrorCode::none) return fail(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  uint32_t end;
  for (;;) {
    NodeResult type = parseType(p);
    if (!type.present()) return type;
    if (ErrorCode e = pushScratch(p, second_list_stack, type.index()); e != ErrorCode::none) return fail(e);
    if (!at(p, tok::right_brace)) {
      return expected(p, messages::unclosed_template_placeholder);
    }
    ScanResult part = scanTemplateContinuation(p.lexer, current(p).start);
    if (part.error != ErrorCode::none) {
      // Only out_of_memory ends the parse outright. Other lexer errors are reported and the type
      // comes back absent.
      if (part.error == ErrorCode::out_of_memory) return fail(part.error);
      if (ErrorCode e = reportLexerError(p, part.error); e != ErrorCode::none) return fail(e);
      return NodeResult::absent();
    }
    bool tail = part.token.kind == tok::template_tail;
    // A tail such as `}cd`` ` drops only the closing backtick (end - 1); a middle part `}cd${`
    // also drops `${` (end - 2). The start + 1 on the next line drops the `}` in both cases.
    uint32_t raw_end = tail ? part.token.end - 1 : part.token.end - 2;
    NodeResult quasi = emitTypeTemplateElement(p, part.token, part.token.start + 1, raw_end, tail);
    if (!quasi.present()) return quasi;
    if (ErrorCode e = pushScratch(p, member_stack, quasi.index()); e != ErrorCode::none) return fail(e);
    end = part.token.end;
    // The rescanned token takes the place of the brace token, so the parser resumes after the
    // template part.
    if (Stepped s = stepped(consumeRescannedToken(p, part.token)); !s.ok()) return s.result();
    // The loop always pushes one type and then one text part, so quasis always holds one more
    // entry than types.
    if (tail) break;
  }
  ListResult quasis = copyToExtra(p, member_stack, quasis_mark);
  if (quasis.failed()) return fail(quasis.error);
  ListResult types = copyToExtra(p, second_list_stack, types_mark);
  if (types.failed()) return fail(types.error);
  return emit(p, draft::ts_template_literal_type{.quasis = quasis.range, .types = types.range}, Span{head.start, end});
}

/// The first word of a type name: this_expression for `this`, else an
/// identifier_reference; advances. Any word names a type, reserved words
/// included; what strict code or a module reserves is the checks' to
/// report.
NodeResult parseTypeNameStart(Parser& p) {
  // `this` becomes a this_expression spanning the keyword. Every other token becomes an
  // identifier_reference whose text comes from nameText.
  Token t = current(p);
  if (t.kind == tok::kw_this) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    return appendNode(p, NodeKind::this_expression, spanOf(t));
  }
  StringRef name;
  if (ErrorCode e = nameText(p, t, &name); e != ErrorCode::none) return fail(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::identifier_reference{.name = name}, spanOf(t));
}

/// Type arguments after a name, taken only on the same line; a failed list
/// is remembered and leaves none.
IndexResult parseTrailingTypeArguments(Parser& p, bool across_lines) {
  const Token& t = current(p);
  // With across_lines false, a `<` after a line break starts no list. A `<<` token is accepted as
  // an opening as well and handed to parseTypeArguments.
  if ((t.kind != tok::less_than && t.kind != tok::shift_left) || (!across_lines && hasLineBreakBefore(t))) {
    return IndexResult{node_none, ErrorCode::none};
  }
  uint32_t start = t.start;
  // The memo key includes the `<`'s start offset and the attempt kind, so each `<` is remembered
  // on its own.
  uint64_t key = speculationKey(p, start, attempt_type_arguments, 3);
  IndexResult list = parseTypeArguments(p);
  // No node and no error means the list did not parse. The failure is remembered, and list.error
  // becomes whatever remembering returns.
  if (list.error == ErrorCode::none && list.index == node_none) list.error = rememberFailedSpeculation(key, p);
  if (list.error == ErrorCode::nesting_too_deep) {
    // Remembered so that an enclosing attempt that gives up at the limit is
    // not repeated from every `<` inside it (`a < b < c < ...`); outside an
    // attempt the parse ends here anyway.
    if (ErrorCode e = rememberFailedSpeculation(key, p); e != ErrorCode::none) list.error = e;
  }
  // Without a list the index is node_none, and callers then end their span at the name.
  return list;
}

// Only identifier-like tokens may start a reference. After the name comes an optional dotted rest
// and same-line type arguments; e.g. `A.B<C>` spans from `A` through `>`.
NodeResult parseTypeReference(Parser& p) {
  if (!tokenHas(currentKind(p), k_identifier_like)) {
    return expected(p, messages::expected_identifier, hints::type_name_start);
  }
  NodeResult name = parseTypeNameStart(p);
  if (!name.present()) return name;
  if (at(p, tok::dot)) {
    name = parseQualifiedNameRest(p, name.index());
    if (!name.present()) return name;
  }
  IndexResult list = parseTrailingTypeArguments(p, false);
  if (list.error != ErrorCode::none) return fail(list.error);
  uint32_t end = spanAt(p, list.index != node_none ? list.index : name.index()).end;
  return emit(p, draft::ts_type_reference{.name = name.index(), .targs = list.index},
              Span{spanAt(p, name.index()).start, end});
}

// The span runs from `(` through `)`. Only the inner type is kept, and the node marks the
// parentheses.
NodeResult parseParenthesizedType(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult type = parseType(p);
  if (!type.present()) return type;
  if (!at(p, tok::right_paren)) {
    return expected(p, "Expected ')' to close the parenthesized type",
                    "Check that every '(' in the type has a matching ')'");
  }
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::ts_parenthesized_type{.type = type.index()}, Span{start, end});
}

NodeResult dispatchPrimaryType(Parser& p) {
  const Token& t = current(p);
  switch (t.kind) {
    case tok::string_token:
    case tok::template_no_substitution:
    case tok::numeric_decimal:
    case tok::numeric_hex:
    case tok::numeric_octal:
    case tok::numeric_binary:
    case tok::numeric_bigint:
    case tok::kw_true:
    case tok::kw_false:
      return parseLiteralType(p);
    case tok::plus:
    case tok::minus:
      return parseSignedLiteralType(p);
    case tok::template_head:
      return parseTemplateLiteralType(p);
    default:
      break;
  }
  // An escaped token that is not identifier-like is no type at all, and comes back absent without
  // being consumed.
  if ((t.flags & has_escape) != 0) {
    if (!tokenHas(t.kind, k_identifier_like)) return NodeResult::absent();
    // An escaped word names a type as its letters spell it, but not a word
    // that plainly is a keyword type or another form (TypeScript reads these
    // as the keyword, and refuses its escape).
    if (nextTokenIsDot(p) ? beginsTypeOperator(t.kind) : isTypeKeywordWord(t.kind)) {
      if (ErrorCode e = reportEscapedKeyword(p, spanOf(t)); e != ErrorCode::none) return fail(e);
    }
    return parseTypeReference(p);
  }
  switch (t.kind) {
    case tok::left_brace:
      // A `{` chooses between a mapped type and a type literal by isMappedTypeStart's lookahead.
      return isMappedTypeStart(p) ? parseMappedType(p) : parseTypeLiteral(p);
    case tok::question:
      return parsePrefixNullableType(p);
    case tok::left_paren:
      return parseParenthesizedType(p);
    case tok::left_bracket:
      return parseTupleType(p);
    case tok::bang:
      return parsePrefixNonNullableType(p);
    case tok::kw_readonly:
    case tok::kw_keyof:
    case tok::kw_unique:
      return parseTypeOperator(p);
    case tok::kw_infer:
      return parseInferType(p);
    case tok::kw_asserts:
      // `asserts` not followed by a predicate is an ordinary type name.
      if (!isAssertsPredicateStart(p)) return parseTypeReference(p);
      return parseAssertsPredicate(p);
    case tok::kw_any:
    case tok::kw_unknown:
    case tok::kw_never:
    case tok::kw_void:
    case tok::null_literal:
    case tok::kw_undefined:
    case tok::kw_string:
    case tok::kw_number:
    case tok::kw_bigint:
    case tok::kw_boolean:
    case tok::kw_symbol:
    case tok::kw_object: {
      // `void` and `null` take no dot: TypeScript reads them as the keyword.
      if (t.kind != tok::kw_void && t.kind != tok::null_literal && nextTokenIsDot(p)) return parseTypeReference(p);
      Token keyword = t;
      if (Stepped s = next(p); !s.ok()) return s.result();
      // Keyword types are bare nodes: a kind and the keyword's span, with no fields.
      return appendNode(p, keywordTypeKind(keyword.kind), spanOf(keyword));
    }
    case tok::kw_import:
      return parseImportType(p);
    case tok::kw_this:
      return parseThisType(p);
    case tok::kw_typeof:
      return parseTypeQuery(p);
    default:
      break;
  }
  // `new` begins a constructor type, as TypeScript reads it anywhere.
  if (t.kind == tok::kw_new) return NodeResult::absent();
  // `function` names a type alone: TypeScript reads no dot or type
  // arguments after it.
  if (t.kind == tok::kw_function) {
    // A `.`, `<` or `<<` on the same line after `function` is reported. Parsing then goes on to
    // the identifier-like test below.
    if (const Token after = peekToken(p);
        (after.kind == tok::dot || after.kind == tok::less_than || after.kind == tok::shift_left) &&
        !hasLineBreakBefore(after)) {
      if (ErrorCode e = report(p, spanOf(t), "'function' names a type only alone",
                               "TypeScript reads no dot or type arguments after it");
          e != ErrorCode::none) {
        return fail(e);
      }
    }
  }
  if (tokenHas(t.kind, k_identifier_like)) return parseTypeReference(p);
  return NodeResult::absent();
}

}  // namespace

bool needsBindingCheck(const Parser& p, TokenKind kind) {
  // Plain identifiers never need the check. Non-words and reserved words always do. Of the rest,
  // only `await` and `yield` can, and never in ambient code.
  if (kind == tok::identifier_token) return false;
  if (!tokenHas(kind, k_identifier_like) || tokenHas(kind, k_reserved)) return true;
  if (kind != tok::kw_await && kind != tok::kw_yield) return false;
  if ((p.type_context_flags & in_ambient_context) != 0) return false;
  // `await` follows awaitReserved; `yield` needs the check only inside a generator.
  return kind == tok::kw_await ? awaitReserved(p) : (p.context_flags & in_generator) != 0;
}

NodeResult parseTypeBindingName(Parser& p) {
  Token t = current(p);
  // Only when the check returns none does a non-word closing token come back absent; otherwise the
  // name is read and the token consumed.
  if (needsTsNameCheck(p, t.kind)) {
    if (ErrorCode e = checkTsName(p, t.kind, t.start, t.end); e != ErrorCode::none) return fail(e);
    // A closing token is left to the construct it closes.
    if (!tokenHas(t.kind, k_identifier_like) && isClosingToken(t.kind)) return NodeResult::absent();
  }
  StringRef name;
  if (ErrorCode e = nameText(p, t, &name); e != ErrorCode::none) return fail(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::binding_identifier{.name = name}, spanOf(t));
}

NodeResult parsePrimaryType(Parser& p) {
  // Each primary type enters one nesting level, including those reached again through
  // parenthesised, operator and template types. At the limit it fails with nesting_too_deep, which
  // parseTrailingTypeArguments and parseInferType treat as a failed attempt.
  NestingGuard guard(p);
  if (!guard.entered()) return fail(ErrorCode::nesting_too_deep);
  return dispatchPrimaryType(p);
}

bool nextTokenIsDot(Parser& p) {
  // A fast path before the full peek. It skips plain spaces from the lexer position, and a
  // printable ASCII character other than `-`, `.`, `/`, `<` and `\` there means no dot.
  uint32_t i = p.lexer.position;
  while (i < p.source_length && p.source[i] == ' ') ++i;
  if (i < p.source_length) {
    unsigned char c = static_cast<unsigned char>(p.source[i]);
    if (c >= 0x21 && c <= 0x7E && c != '-' && c != '.' && c != '/' && c != '<' && c != '\\') return false;
  }
  // Those five characters, end of input, other whitespace, control bytes and non-ASCII bytes all
  // fall through to peekToken, which decides.
  return peekToken(p).kind == tok::dot;
}

NodeResult parseEntityName(Parser& p) {
  Token t = current(p);
  NodeResult name;
  if (t.kind == tok::kw_this) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    name = appendNode(p, NodeKind::this_expression, spanOf(t));
  } else {
    // TypeScript reads `implements` there as a clause of its own.
    if (t.kind == tok::kw_implements && (t.flags & has_escape) == 0) {
      if (ErrorCode e =
              report(p, spanOf(t), "'implements' begins a clause of its own here", "Name what is extended otherwise");
          e != ErrorCode::none) {
        return fail(e);
      }
    }
    // What a class implements or an interface extends is named as TypeScript
    // names types: a module's `await` is the checks' to report.
    if (needsTsNameCheck(p, t.kind)) {
      // The final false argument sets this check apart from the one in parseTypeBindingName; as
      // there, a non-word closing token comes back absent once the check returns none.
      if (ErrorCode e = checkTsName(p, t.kind, t.start, t.end, false); e != ErrorCode::none) return fail(e);
      if (!tokenHas(t.kind, k_identifier_like) && isClosingToken(t.kind)) return NodeResult::absent();
    }
    StringRef text;
    if (ErrorCode e = nameText(p, t, &text); e != ErrorCode::none) return fail(e);
    if (Stepped s = next(p); !s.ok()) return s.result();
    name = emit(p, draft::identifier_reference{.name = text}, spanOf(t));
  }
  // Dotted parts nest to the left: `a.b.c` becomes member(member(a, b), c), and every span starts
  // at `a`.
  while (name.present() && at(p, tok::dot)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult property = parseNameAfterDot(p);
    if (!property.present()) return property;
    name = emit(p, draft::member_expression{.object = name.index(), .property = property.index()},
                Span{spanAt(p, name.index()).start, spanAt(p, property.index()).end});
  }
  return name;
}

// ---------------------------------------------------------------------------
// Word-led forms

NodeResult parseTypeOperator(Parser& p) {
  Token word = current(p);
  TypeOperator op = enumFromToken<TypeOperator>(word.kind);
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The operand is a primary type plus its postfix forms, so in `keyof T[]` the operand is `T[]`.
  NodeResult operand = parsePrimaryType(p);
  if (!operand.present()) return operand;
  operand = parsePostfixTypes(p, operand.index());
  if (!operand.present()) return operand;
  return emit(p, draft::ts_type_operator{.type = operand.index(), .operator_ = op},
              Span{word.start, spanAt(p, operand.index()).end});
}

NodeResult parseTypeQuery(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // `typeof import("m")` wraps the whole import type as the query's expression_name and takes no
  // type arguments of its own here.
  if (at(p, tok::kw_import)) {
    NodeResult import_type = parseImportType(p);
    if (!import_type.present()) return import_type;
    return emit(p, draft::ts_type_query{.expression_name = import_type.index()},
                Span{start, spanAt(p, import_type.index()).end});
  }
  if (!tokenHas(currentKind(p), k_identifier_like)) {
    return expected(p, messages::expected_identifier, hints::type_name_start);
  }
  NodeResult name = parseTypeNameStart(p);
  if (!name.present()) return name;
  if (at(p, tok::dot)) {
    name = parseQualifiedNameRest(p, name.index());
    if (!name.present()) return name;
  }
  // As with type references, only type arguments on the same line belong to the query.
  IndexResult list = parseTrailingTypeArguments(p, false);
  if (list.error != ErrorCode::none) return fail(list.error);
  uint32_t end = spanAt(p, list.index != node_none ? list.index : name.index()).end;
  return emit(p, draft::ts_type_query{.expression_name = name.index(), .targs = list.index}, Span{start, end});
}

namespace {

/// `with` and `assert` there are keywords: written with an escape, reported.
ErrorCode reportEscapedOptionsKey(Parser& p, NodeIndex options) {
  // Called only once importTypeOptionsFit has accepted the options, so the first property and its
  // identifier key are taken as present. Only that first key is checked.
  const ExtraRange outer = fields::object_expression::properties.get(nodeAt(p, options));
  const NodeIndex key = fields::object_property::key.get(nodeAt(p, p.tree.extra.data[outer.start]));
  const Span span = spanAt(p, key);
  const StringRef name = fields::identifier_name::name.get(nodeAt(p, key));
  if (span.end - span.start == name.end - name.start) return ErrorCode::none;
  return reportEscapedKeyword(p, span);
}

}  // namespace

NodeResult parseImportType(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  if (!at(p, tok::left_paren)) {
    return expected(p, "Expected '(' after 'import' in the import type",
                    "Write an import type as 'import(\"m\").Name'");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult argument = parseStringLiteral(p);
  if (!argument.present()) return argument;
  NodeIndex options = node_none;
  if (at(p, tok::comma)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!at(p, tok::right_paren)) {
      // Anything after the comma is read as one assignment-level expression. A trailing comma with
      // nothing after it, as in `import("m",)`, leaves options as node_none.
      NodeResult expression = parseExpression(p, precedence_assignment, allow_in | allow_arrow_return_type);
      if (!expression.present()) return expression;
      options = expression.index();
      // A misshapen options object is reported but still kept on the node.
      if (!importTypeOptionsFit(p.tree, options)) {
        if (ErrorCode e = report(p, spanAt(p, options), "Expected the import type's options as '{ with: { ... } }'",
                                 "Write each attribute as a name or a string and its value");
            e != ErrorCode::none) {
          return fail(e);
        }
      } else if (ErrorCode e = reportEscapedOptionsKey(p, options); e != ErrorCode::none) {
        return fail(e);
      }
      // One trailing comma after the options is skipped before the `)` check.
      if (at(p, tok::comma)) {
        if (Stepped s = next(p); !s.ok()) return s.result();
      }
    }
  }
  if (!at(p, tok::right_paren)) {
    return expected(p, "Expected ')' to close the import type",
                    "Check that every '(' in the import type has a matching ')'");
  }
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeIndex qualifier = node_none;
  if (at(p, tok::dot)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult name = parseNameAfterDot(p);
    if (!name.present()) return name;
    name = parseQualifiedNameRest(p, name.index());
    if (!name.present()) return name;
    qualifier = name.index();
    end = spanAt(p, qualifier).end;
  }
  // Unlike references and queries, an import type takes type arguments even after a line break.
  IndexResult list = parseTrailingTypeArguments(p, true);
  if (list.error != ErrorCode::none) return fail(list.error);
  if (list.index != node_none) end = spanAt(p, list.index).end;
  return emit(p,
              draft::ts_import_type{
                  .argument = argument.index(), .options = options, .qualifier = qualifier, .targs = list.index},
              Span{start, end});
}

// `infer U extends X` reads X as a constraint only by speculation, since the `extends` may instead
// begin a conditional type.
NodeResult parseInferType(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult name = parseTypeBindingName(p);
  if (!name.present()) return name;
  Span name_span = spanAt(p, name.index());
  uint32_t end = name_span.end;
  NodeIndex constraint = node_none;
  if (at(p, tok::kw_extends)) {
    const uint8_t entry_bits = p.type_context_flags;
    const bool in_extends = (entry_bits & in_conditional_extends) != 0;
    uint64_t key = speculationKey(p, current(p).start, attempt_infer_constraint, 3);
    // Inside a conditional's extends clause the constraint is always tried. Elsewhere an attempt
    // that already failed at this `extends` is skipped.
    if (in_extends || !hasFailedSpeculation(p, key)) {
      Checkpoint checkpoint = takeCheckpoint(p);
      Stepped s = advancePastKeyword(p);
      if (s.error != ErrorCode::none) return fail(s.error);
      if (s.ok()) {
        // The constraint is read with in_conditional_extends set, and the entry flags are put back
        // once a type is read.
        p.type_context_flags |= in_conditional_extends;
        NodeResult type = parseNonConditionalType(p);
        if (type.error() == ErrorCode::nesting_too_deep) {
          // Too deep for a guess: the attempt fails; a genuinely deep
          // type is met again, and reported, by the reading that follows.
          restoreCheckpoint(p, checkpoint);
          if (ErrorCode e = rememberFailedSpeculation(key, p); e != ErrorCode::none) return fail(e);
        } else if (type.failed()) {
          return type;
        } else if (!type.present()) {
          restoreCheckpoint(p, checkpoint);
        } else {
          p.type_context_flags = entry_bits;
          // Outside an extends clause, a `?` after the constraint means the `extends` began a
          // conditional type (`infer U extends string ? 1 : 2`). The attempt is undone and
          // remembered.
          if (!in_extends && at(p, tok::question)) {
            restoreCheckpoint(p, checkpoint);
            if (ErrorCode e = rememberFailedSpeculation(key, p); e != ErrorCode::none) return fail(e);
          } else {
            constraint = type.index();
            end = spanAt(p, constraint).end;
          }
        }
      } else {
        restoreCheckpoint(p, checkpoint);
      }
    }
  }
  // The type parameter spans from the name through the constraint (or just the name); the infer
  // node starts at `infer` and shares that end.
  NodeResult parameter =
      emit(p, draft::ts_type_parameter{.name = name.index(), .constraint = constraint}, Span{name_span.start, end});
  if (!parameter.present()) return parameter;
  return emit(p, draft::ts_infer_type{.type_parameter = parameter.index()}, Span{start, end});
}

}  // namespace zelk
