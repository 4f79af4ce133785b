// The pieces of module syntax that imports and exports share: module export
// names, the one or two names of a braced specifier (with TypeScript's
// per-specifier `type`), the import-attributes clause, and the placement
// check of module items.
#include "zelk/parser/modules.h"

namespace zelk {
namespace {

// True for string literals and for every identifier-like kind, keywords included, which are the
// two forms a module export name can take. The type-specifier parser uses it on peeked tokens to
// decide whether a name follows `as`.
bool isNameOrString(TokenKind kind) { return tokenHas(kind, k_identifier_like) || kind == tok::string_token; }

// Every early exit in the specifier parsers goes through here. It returns both names as node_none,
// an empty token, not type-only, present 0, and the error of the failed node result.
SpecifierNames namesFailed(NodeResult r) { return SpecifierNames{node_none, node_none, Token{}, false, 0, r.error()}; }

AttributesResult attributesFailed(ErrorCode e) { return AttributesResult{ExtraRange{0, 0}, 0, e}; }

/// After a malformed attribute list: skips to the `}` that closes it (inner
/// braces nest) and consumes it, so the declaration can end normally.
AttributesResult skipAttributeList(Parser& p, uint32_t* end) {
  // Depth starts at 1 for the `{` already consumed before the skip. For `{ a: {b} }` the inner `{`
  // raises depth to 2, its `}` lowers it to 1, and the outer `}` lowers it to 0, then it is
  // recorded in *end and consumed.
  uint32_t depth = 1;
  while (!at(p, tok::eof)) {
    if (at(p, tok::left_brace)) {
      ++depth;
    } else if (at(p, tok::right_brace) && --depth == 0) {
      *end = current(p).end;
      // The closing brace is consumed here and the loop is left, so the step at the bottom does
      // not run a second time for it.
      if (Stepped s = next(p); !s.ok()) return attributesFailed(s.error);
      break;
    }
    // Every other token, nested braces included, is stepped past. A lexer error ends the skip with
    // an absent result.
    if (Stepped s = next(p); !s.ok()) return attributesFailed(s.error);
  }
  // Reached after the closing brace and also at end of file, where *end is left unchanged. The
  // result is present with an empty range, so the declaration keeps no attributes and only the
  // earlier diagnostic remains.
  return AttributesResult{ExtraRange{0, 0}, 1, ErrorCode::none};
}

// For each module item kind, this holds one message for a program parsed as a script and one for
// any list below the top level.
struct ItemMessages {
  NodeKind kind;
  std::string_view outside_module;
  std::string_view below_top_level;
};

// Only these four node kinds are looked up by checkModuleItemPlacement; any other kind is not
// found here and passes through unchanged.
constexpr ItemMessages kItemMessages[] = {
    {NodeKind::import_declaration, "Cannot use an import declaration outside a module",
     "An import declaration can only be used at the top level of a module"},
    {NodeKind::export_named_declaration, "Cannot use an export declaration outside a module",
     "An export declaration can only be used at the top level of a module"},
    {NodeKind::export_default_declaration, "Cannot use 'export default' outside a module",
     "A default export must be at the top level of a file or module declaration"},
    {NodeKind::export_all_declaration, "Cannot use 'export *' outside a module",
     "An 'export *' declaration can only be used at the top level of a module"},
};

/// A specifier that starts with the word `type` in TypeScript: a type-only
/// marker or the name `type` itself. The node of the word is built only
/// where it is a name, so a marker leaves no node behind.
SpecifierNames parseTypeSpecifierNames(Parser& p) {
  // The `type` token is copied before `next` moves past it, so the lambda can still build a name
  // node from its text and span. It is called only in the branches where `type` turns out to be a
  // name.
  Token type_token = current(p);
  auto typeName = [&p, &type_token] {
    StringRef name;
    if (ErrorCode e = identifierText(p, type_token, &name); e != ErrorCode::none) return NodeResult::failure(e);
    return emit(p, draft::identifier_name{.name = name}, spanOf(type_token));
  };
  if (Stepped s = next(p); !s.ok()) return namesFailed(s.result());
  TokenKind after = currentKind(p);
  // After `type as`, three readings are told apart by peeking one and two tokens ahead without
  // moving. For `type as as x` the peeks give `as` and then `x`.
  if (after == tok::kw_as) {
    Token as_token = current(p);
    Token next_token = peekToken(p);
    if (next_token.kind == tok::kw_as) {
      if (isNameOrString(peekSecondToken(p).kind)) {
        // `type as as X`: a type-only specifier of the name `as`.
        NodeResult as_name = parseIdentifierName(p);
        if (!as_name.present()) return namesFailed(as_name);
        if (Stepped s = advancePastKeyword(p); !s.ok()) return namesFailed(s.result());
        Token x = current(p);
        NodeResult second = parseModuleExportName(p);
        if (!second.present()) return namesFailed(second);
        return SpecifierNames{as_name.index(), second.index(), x, true, 1, ErrorCode::none};
      }
      // `type as as`: `type` renamed to `as`.
      NodeResult first = typeName();
      if (!first.present()) return namesFailed(first);
      if (Stepped s = advancePastKeyword(p); !s.ok()) return namesFailed(s.result());
      Token x = current(p);
      // This reads an identifier name, not a module export name, because the current token is the
      // keyword `as`.
      NodeResult second = parseIdentifierName(p);
      if (!second.present()) return namesFailed(second);
      return SpecifierNames{first.index(), second.index(), x, false, 1, ErrorCode::none};
    }
    // `type as x` where x is neither `as` nor anything else: `type` is a plain name here, so
    // type_only stays false.
    if (isNameOrString(next_token.kind)) {
      // `type as X`: `type` renamed to X.
      NodeResult first = typeName();
      if (!first.present()) return namesFailed(first);
      if (Stepped s = advancePastKeyword(p); !s.ok()) return namesFailed(s.result());
      Token x = current(p);
      NodeResult second = parseModuleExportName(p);
      if (!second.present()) return namesFailed(second);
      return SpecifierNames{first.index(), second.index(), x, false, 1, ErrorCode::none};
    }
    // `type as`: a type-only specifier of the name `as`.
    NodeResult second = parseIdentifierName(p);
    if (!second.present()) return namesFailed(second);
    return SpecifierNames{node_none, second.index(), as_token, true, 1, ErrorCode::none};
  }
  // `type x` or `type x as y`: here `type` is a marker, and x may also be a string literal.
  if (isNameOrString(after)) {
    Token n_token = current(p);
    NodeResult n = parseModuleExportName(p);
    if (!n.present()) return namesFailed(n);
    if (!at(p, tok::kw_as)) return SpecifierNames{node_none, n.index(), n_token, true, 1, ErrorCode::none};
    if (Stepped s = advancePastKeyword(p); !s.ok()) return namesFailed(s.result());
    Token y = current(p);
    NodeResult second = parseModuleExportName(p);
    if (!second.present()) return namesFailed(second);
    return SpecifierNames{n.index(), second.index(), y, true, 1, ErrorCode::none};
  }
  // `type` is followed by `}`, `,` or another non-name, so `type` is itself the single name and is
  // not type-only.
  NodeResult first = typeName();
  if (!first.present()) return namesFailed(first);
  return SpecifierNames{node_none, first.index(), type_token, false, 1, ErrorCode::none};
}

}  // namespace

// The lexer position is read before the saved lookahead is restored. That way a failed scan yields
// a zero-width invalid token at the place where scanning stopped, and the parser itself does not
// move.
Token peekSecondToken(Parser& p) {
  LookaheadState saved = saveLookahead(p);
  ScanResult first = lookaheadToken(p.lexer);
  // When the first scan fails, its error is reused and the second scan is skipped.
  ScanResult second = first.error == ErrorCode::none ? lookaheadToken(p.lexer) : first;
  uint32_t position = p.lexer.position;
  restoreLookahead(p, saved);
  if (second.error != ErrorCode::none) {
    Token invalid{};
    invalid.kind = tok::invalid;
    invalid.start = invalid.end = position;
    return invalid;
  }
  return second.token;
}

NodeResult parseModuleExportName(Parser& p) {
  const Token& t = current(p);
  if (t.kind == tok::string_token) {
    if ((t.flags & lone_surrogate) != 0) {
      return reported(p, spanOf(t), "An export name cannot contain a lone Unicode surrogate");
    }
    return parseStringLiteral(p);
  }
  // Keywords count as identifier-like, so `default` or `let` are accepted here. No reserved-word
  // check is made in this function.
  if (!tokenHas(t.kind, k_identifier_like)) return expected(p, "Expected an identifier or string literal");
  return parseIdentifierName(p);
}

SpecifierNames parseSpecifierNames(Parser& p) {
  Token first_token = current(p);
  // Only TypeScript gives a leading `type` special meaning. In JavaScript, `{ type x }` reads
  // `type` as the single name and leaves `x` unconsumed.
  if (isTypeScript(p) && first_token.kind == tok::kw_type) return parseTypeSpecifierNames(p);
  NodeResult f = parseModuleExportName(p);
  if (!f.present()) return namesFailed(f);
  NodeIndex first = f.index();
  // For a single name such as `{a}`, first is node_none, and both the second name and its token
  // come from `a`.
  if (!at(p, tok::kw_as)) return SpecifierNames{node_none, first, first_token, false, 1, ErrorCode::none};
  if (Stepped s = advancePastKeyword(p); !s.ok()) return namesFailed(s.result());
  Token second_token = current(p);
  NodeResult second = parseModuleExportName(p);
  if (!second.present()) return namesFailed(second);
  return SpecifierNames{first, second.index(), second_token, false, 1, ErrorCode::none};
}

AttributesResult parseImportAttributes(Parser& p, uint32_t* end) {
  const Token& keyword = current(p);
  // `with` is accepted anywhere. `assert` counts only when no line break comes before it, so
  // `"m"\nassert {` ends the import and the `{` is then rejected as a statement end.
  bool clause = keyword.kind == tok::kw_with || (keyword.kind == tok::kw_assert && !hasLineBreakBefore(keyword));
  // With no clause, the result is present with an empty range and *end is left untouched.
  if (!clause) return AttributesResult{ExtraRange{0, 0}, 1, ErrorCode::none};
  *end = keyword.end;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return attributesFailed(s.error);
  // The unexpected token is left in place, which is why `with type;` also draws an "Expected ';'"
  // diagnostic at `type`.
  if (!at(p, tok::left_brace)) {
    if (ErrorCode e = reportExpectedHere(p, "Expected '{' to start the import attributes"); e != ErrorCode::none) {
      return attributesFailed(e);
    }
    return AttributesResult{ExtraRange{0, 0}, 1, ErrorCode::none};
  }
  if (Stepped s = next(p); !s.ok()) return attributesFailed(s.error);
  // The mark lets copyToExtra take only the attributes pushed while parsing this clause.
  ScratchMark mark(p, list_stack);
  // After a comma the loop condition checks for `}` again, which is how a trailing comma in `{
  // "type": "json", }` is accepted.
  while (!at(p, tok::right_brace) && !at(p, tok::eof)) {
    uint32_t start = current(p).start;
    NodeResult key = NodeResult::absent();
    if (at(p, tok::string_token)) {
      key = parseStringLiteral(p);
    } else if (tokenHas(currentKind(p), k_identifier_like)) {
      key = parseIdentifierName(p);
    } else {
      if (ErrorCode e = reportExpectedHere(p, "Expected an identifier or string literal for the attribute key");
          e != ErrorCode::none) {
        return attributesFailed(e);
      }
      return skipAttributeList(p, end);
    }
    // An absent key that did not fail is returned as absent with a value-initialized error code.
    if (!key.present()) return key.failed() ? attributesFailed(key.error()) : AttributesResult{{0, 0}, 0, {}};
    if (!at(p, tok::colon)) {
      if (ErrorCode e = reportExpectedHere(p, "Expected ':' after the import attribute key"); e != ErrorCode::none) {
        return attributesFailed(e);
      }
      return skipAttributeList(p, end);
    }
    if (Stepped s = next(p); !s.ok()) return attributesFailed(s.error);
    if (!at(p, tok::string_token)) {
      if (ErrorCode e = report(p, spanOf(current(p)), "Import attribute values must be string literal expressions");
          e != ErrorCode::none) {
        return attributesFailed(e);
      }
      return skipAttributeList(p, end);
    }
    NodeResult value = parseStringLiteral(p);
    if (!value.present()) return value.failed() ? attributesFailed(value.error()) : AttributesResult{{0, 0}, 0, {}};
    // The attribute spans from the start of its key to the end of its value.
    NodeResult attribute = emit(p, draft::import_attribute{.key = key.index(), .value = value.index()},
                                Span{start, spanAt(p, value.index()).end});
    if (!attribute.present()) return attributesFailed(attribute.error());
    if (ErrorCode e = pushScratch(p, list_stack, attribute.index()); e != ErrorCode::none) return attributesFailed(e);
    // Without a comma the list must end here. The check below then requires `}`.
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return attributesFailed(s.error);
  }
  // For `{ type: "json" x }` this reports at `x` (@38-39), skips through the `}`, and keeps the
  // declaration with empty attributes.
  if (!at(p, tok::right_brace)) {
    if (ErrorCode e = reportExpectedHere(p, "Expected '}' to close the import attributes"); e != ErrorCode::none) {
      return attributesFailed(e);
    }
    return skipAttributeList(p, end);
  }
  *end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return attributesFailed(s.error);
  // Copying moves the pushed attribute indices into extra storage and returns their range for the
  // declaration.
  ListResult list = copyToExtra(p, list_stack, mark);
  if (list.failed()) return attributesFailed(list.error);
  return AttributesResult{list.range, 1, ErrorCode::none};
}

NodeResult checkModuleItemPlacement(Parser& p, NodeResult result, StatementListKind list_kind) {
  // Absent and failed results pass through unchanged.
  if (!result.present()) return result;
  NodeKind kind = kindAt(p, result.index());
  for (const ItemMessages& m : kItemMessages) {
    if (m.kind != kind) continue;
    std::string_view message;
    // The low two bits select the kind of list. A program list is accepted only when the source is
    // a module, a TypeScript module block always accepts, and every other list, such as a function
    // body or block, gets the below-top-level message.
    switch (list_kind & 3) {
      case list_program:
        if (isModule(p)) return result;
        message = m.outside_module;
        break;
      case list_ts_module_block:
        return result;
      default:
        message = m.below_top_level;
        break;
    }
    // The node is kept after the report. Only a failing report turns the result into a failure.
    if (ErrorCode e = report(p, spanAt(p, result.index()), message); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    return result;
  }
  return result;
}

}  // namespace zelk
