// Suffixes after an operand: member and element access, calls, tagged
// templates and optional chains, plus the reduced left-hand-side parser of
// decorators and `extends`. Every chain is folded in a loop (here or in the
// expression climb), so `a.b.c...` and `f()()...` never deepen the stack;
// only arguments and element expressions recurse.
#include "zelk/parser/left_hand_side.h"

namespace zelk {
namespace {

// Used by both places that refuse a template inside an optional chain. Each gives a different
// hint: a template directly after `?.`, and a template after a later link.
constexpr std::string_view kTemplateInChain = "Tagged template expressions are not permitted in an optional chain";

NodeResult parsePrivateIdentifier(Parser& p) {
  Token t = current(p);
  // The token includes `#`. This copy starts one character later, so identifierText reads only the
  // name, while the node keeps the full token's span. For `a.#b`, the name is read from offset 3
  // and the node spans 2 to 4.
  Token bare = t;
  bare.start += 1;  // the name without '#'
  StringRef name;
  if (ErrorCode e = identifierText(p, bare, &name); e != ErrorCode::none) return NodeResult::failure(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::private_identifier{.name = name}, spanOf(t));
}

/// A member node with the property just built.
NodeResult emitMember(Parser& p, NodeIndex object, NodeIndex property, bool optional) {
  // Runs from the object's start to the property's end; `a.b` spans 0 to 3.
  Span span{spanAt(p, object).start, spanAt(p, property).end};
  return emit(p, draft::member_expression{.object = object, .property = property, .optional = optional}, span);
}

}  // namespace

NodeResult parseLeftHandSideOperand(Parser& p) {
  TokenKind kind = currentKind(p);
  switch (kind) {
    case tok::left_paren: {
      // No arrow function here: a `=>` after `)` ends the left-hand side.
      ParenthesizedList list = parseParenthesizedList(p);
      // The error is checked first, so a failure is never mistaken for an absent list.
      if (list.error != ErrorCode::none) return NodeResult::failure(list.error);
      if (list.present == 0) return NodeResult::absent();
      return finishParenthesizedList(p, list);
    }
    case tok::less_than:
      // In JSX the element is the operand. In TSX it is parsed, reported and still returned, so
      // parsing continues past it. In any other language, `<` falls through to the primary parser.
      if (p.tree.language == Language::jsx) return parseJsxElementExpression(p);
      if (p.tree.language == Language::tsx) {
        NodeResult element = parseJsxElementExpression(p);
        if (!element.present()) return element;
        if (ErrorCode e = report(p, spanAt(p, element.index()),
                                 "JSX expressions must be parenthesized in this position in TypeScript",
                                 "Wrap the JSX expression in parentheses");
            e != ErrorCode::none) {
          return NodeResult::failure(e);
        }
        return element;
      }
      break;
    // `async` is always emitted as a reference first. Only when `function` follows on the same
    // line does it become a function expression, whose start is the word, so its span covers
    // `async`. With a line break, the operand is just `async` and parsing stops at `function`.
    case tok::kw_async: {
      Token word = current(p);
      StringRef name;
      if (ErrorCode e = identifierText(p, word, &name); e != ErrorCode::none) return NodeResult::failure(e);
      if (Stepped s = next(p); !s.ok()) return s.result();
      NodeResult identifier = emit(p, draft::identifier_reference{.name = name}, spanOf(word));
      if (!identifier.present()) return identifier;
      if (at(p, tok::kw_function) && !hasLineBreakBefore(current(p))) {
        return parseFunctionExpression(p, true, word.start);
      }
      return identifier;
    }
    case tok::private_identifier_token: {
      NodeResult name = parsePrivateIdentifier(p);
      if (!name.present()) return name;
      // A private name on its own is reported but returned, so the operand still exists and
      // parsing continues.
      if (ErrorCode e = report(p, spanAt(p, name.index()), messages::private_name_outside_member, hints::private_name);
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
      return name;
    }
    default:
      break;
  }
  return parsePrimaryExpression(p);
}

ErrorCode reportUnclosed(Parser& p, std::string_view message, std::string_view hint, Span open) {
  auto* label = p.tree.arena.allocArray<DiagnosticLabel>(1);
  if (label == nullptr) return ErrorCode::out_of_memory;
  *label = DiagnosticLabel{"opened here", open};
  // The main span is the token found in place of the closer, and the label marks the opener. For
  // `f(a` the result is @3-3, labelled at 1-2.
  return reportExpected(p, spanOf(current(p)), message, Hint{hint, label, 1, 0});
}

// Reached only for tokens that are not identifier-like; anything other than a private name is an
// error.
NodeResult parseMemberName(Parser& p) {
  if (at(p, tok::private_identifier_token)) return parsePrivateIdentifier(p);
  return expected(p, "Expected a property name after '.'", "Use an identifier or a private name such as '#name'");
}

NodeResult parseMemberAccess(Parser& p, NodeIndex object) {
  if (Stepped s = next(p); !s.ok()) return s.result();
  // Keywords are identifier-like, so `a.if` and `a.class` are plain member names.
  NodeResult property = tokenHas(currentKind(p), k_identifier_like) ? parseIdentifierName(p) : parseMemberName(p);
  if (!property.present()) return property;
  return emitMember(p, object, property.index(), false);
}

NodeResult parseElementAccess(Parser& p, NodeIndex object, bool optional) {
  Span open = spanOf(current(p));
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The lowest precedence lets commas in: `a[b, c]` has a sequence as its property.
  NodeResult property = parseExpression(p, precedence_lowest, expression_flags_default);
  if (!property.present()) return property;
  if (!at(p, tok::right_bracket)) {
    // Reports at the token found instead of `]`. It yields absent when the report succeeds, and
    // failure otherwise.
    return absentOr(reportUnclosed(p, "Expected ']' to close the element access", {}, open));
  }
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(
      p,
      draft::member_expression{.object = object, .property = property.index(), .computed = true, .optional = optional},
      Span{spanAt(p, object).start, end});
}

namespace {

// Calls are frequent: their argument list is parsed inline.
[[gnu::always_inline]] inline NodeResult parseArgumentList(Parser& p, std::string_view unclosed, ExtraRange* arguments,
                                                           uint32_t* end) {
  Span open = spanOf(current(p));
  // Steps over `(`. A trailing comma, as in `f(a,)`, works because the loop head sees `)` after
  // the comma. `f(,)` fails in parseExpression.
  if (Stepped s = nextInline(p); !s.ok()) return s.result();
  ScratchMark mark(p, list_stack);
  while (!at(p, tok::right_paren) && !at(p, tok::eof)) {
    NodeResult argument = at(p, tok::dot_dot_dot) ? parseSpreadElement(p)
                                                  : parseExpression(p, precedence_assignment, expression_flags_default);
    if (!argument.present()) return argument;
    if (ErrorCode e = pushScratch(p, list_stack, argument.index()); e != ErrorCode::none) return fail(e);
    // Any token other than a comma ends the loop. The `)` check after it then reports something
    // like `f(a b)` at `b`.
    if (!at(p, tok::comma)) break;
    if (Stepped s = nextInline(p); !s.ok()) return s.result();
  }
  ListResult list = copyToExtra(p, list_stack, mark);
  if (list.failed()) return fail(list.error);
  if (!at(p, tok::right_paren)) return absentOr(reportUnclosed(p, unclosed, "Separate the arguments with ','", open));
  *arguments = list.range;
  *end = current(p).end;
  if (Stepped s = nextInline(p); !s.ok()) return s.result();
  // The node index 0 only signals success; the range and the end position come back through the
  // out-parameters.
  return NodeResult::node(0);
}

}  // namespace

// Out-of-line wrapper with the same contract as the inline parser.
NodeResult parseArguments(Parser& p, std::string_view unclosed, ExtraRange* arguments, uint32_t* end) {
  return parseArgumentList(p, unclosed, arguments, end);
}

NodeResult parseCallArguments(Parser& p, NodeIndex callee, bool optional, NodeIndex type_arguments) {
  ExtraRange arguments{0, 0};
  uint32_t end = 0;
  // Only presence is checked, since the result carries no node on success.
  if (NodeResult r = parseArgumentList(p, "Expected ')' to close the call arguments", &arguments, &end); !r.present()) {
    return r;
  }
  return emit(
      p,
      draft::call_expression{.callee = callee, .targs = type_arguments, .arguments = arguments, .optional = optional},
      Span{spanAt(p, callee).start, end});
}

NodeResult parseTaggedTemplateExpression(Parser& p, NodeIndex tag, NodeIndex type_arguments) {
  // A template without substitutions and a template with them are parsed by separate functions.
  NodeResult quasi =
      at(p, tok::template_no_substitution) ? parseNoSubstitutionTemplate(p, 1) : parseTemplateLiteral(p, 1);
  if (!quasi.present()) return quasi;
  return emit(p, draft::tagged_template_expression{.tag = tag, .targs = type_arguments, .quasi = quasi.index()},
              Span{spanAt(p, tag).start, spanAt(p, quasi.index()).end});
}

// Expects `?.` to be consumed already. Every link built here is marked optional.
NodeResult parseOptionalChain(Parser& p, NodeIndex object) {
  TokenKind kind = currentKind(p);
  if (tokenHas(kind, k_identifier_like)) {
    NodeResult name = parseIdentifierName(p);
    if (!name.present()) return name;
    return emitMember(p, object, name.index(), true);
  }
  if (kind == tok::private_identifier_token) {
    NodeResult name = parseMemberName(p);
    if (!name.present()) return name;
    return emitMember(p, object, name.index(), true);
  }
  if (isTypeScript(p) && (kind == tok::less_than || kind == tok::shift_left)) {
    NodeResult arguments = tryParseTypeArgumentsInExpression(p, 1);
    // A failure stops the chain. node_none means the `<` does not start type arguments, so kind is
    // read again and the checks below apply to whatever follows.
    if (arguments.failed()) return arguments;
    if (arguments.index() != node_none) return parseCallArguments(p, object, true, arguments.index());
    kind = currentKind(p);
  } else if (kind == tok::left_paren) {
    return parseCallArguments(p, object, true, node_none);
  } else if (kind == tok::left_bracket) {
    return parseElementAccess(p, object, true);
  }
  if (kind == tok::template_no_substitution || kind == tok::template_head) {
    return reported(p, spanOf(current(p)), kTemplateInChain, "Remove the '?.' before the template");
  }
  return expected(p, "Expected a property name, '[', or '(' after '?.'", "Write 'a?.b', 'a?.[key]', or 'a?.()'");
}

NodeResult parseCallSuffixes(Parser& p, NodeIndex object) {
  // The chain starts where the object before the first `?.` starts.
  uint32_t start = spanAt(p, object).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The first link after `?.` is optional; links added by `.`, `[` or `(` in the loop below are
  // not.
  NodeResult link = parseOptionalChain(p, object);
  if (!link.present()) return link;
  // Every link folds onto the one before; only the chain_expression around
  // the outermost link marks the whole chain.
  for (;;) {
    NodeIndex left = link.index();
    const Token& t = current(p);
    switch (t.kind) {
      case tok::template_no_substitution:
      case tok::template_head:
        // The template stays current: the caller makes it a tagged template
        // whose tag is the closed chain.
        if (ErrorCode e = report(p, spanOf(t), kTemplateInChain, "Wrap the optional chain in parentheses");
            e != ErrorCode::none) {
          return NodeResult::failure(e);
        }
        // The report does not stop parsing: `a?.b`x`` yields the closed chain.
        // parseLeftHandSideExpression then sees the template and makes the chain its tag.
        goto close;
      case tok::question_dot:
        if (Stepped s = next(p); !s.ok()) return s.result();
        // A later `?.` adds another optional link within the same chain, so `a?.b?.c` has a single
        // chain node.
        link = parseOptionalChain(p, left);
        break;
      case tok::left_paren:
        link = parseCallArguments(p, left, false, node_none);
        break;
      case tok::left_bracket:
        link = parseElementAccess(p, left, false);
        break;
      case tok::dot:
        link = parseMemberAccess(p, left);
        break;
      case tok::less_than:
      case tok::shift_left: {
        if (!isTypeScript(p)) goto close;
        NodeResult arguments = tryParseTypeArgumentsInExpression(p, 1);
        if (arguments.failed()) return arguments;
        if (arguments.index() == node_none) goto close;
        link = parseCallArguments(p, left, false, arguments.index());
        break;
      }
      case tok::bang:
        // A `!` on a new line is not a non-null assertion and ends the chain.
        if (!isTypeScript(p) || hasLineBreakBefore(t)) goto close;
        link = parseNonNullExpression(p, left);
        break;
      default:
        goto close;
    }
    if (!link.present()) return link;
  }
close:
  // The span runs from the first object's start to the last link's end; for `a?.b.c()` that is 0
  // to 8.
  return emit(p, draft::chain_expression{.chain = link.index()}, Span{start, spanAt(p, link.index()).end});
}

NodeResult parseLeftHandSideExpression(Parser& p, uint8_t decorator_mode) {
  // The guard counts this call's depth for the time it runs. A depth over the limit fails with
  // nesting_too_deep.
  NestingGuard guard(p);
  if (!guard.entered()) return NodeResult::failure(ErrorCode::nesting_too_deep);
  NodeResult result = parseLeftHandSideOperand(p);
  if (!result.present()) return result;
  for (;;) {
    NodeIndex left = result.index();
    const Token& t = current(p);
    switch (t.kind) {
      case tok::template_no_substitution:
      case tok::template_head:
        result = parseTaggedTemplateExpression(p, left, node_none);
        break;
      case tok::question_dot:
        // Hands over the rest of the chain. The chain node returned becomes the left side, so a
        // following template or suffix wraps the whole chain.
        result = parseCallSuffixes(p, left);
        break;
      case tok::left_paren:
        result = parseCallArguments(p, left, false, node_none);
        break;
      case tok::left_bracket:
        // `@dec [x]() {}`: the brackets start the class member.
        if (decorator_mode != 0) return result;
        result = parseElementAccess(p, left, false);
        break;
      case tok::dot:
        result = parseMemberAccess(p, left);
        break;
      case tok::less_than:
      case tok::shift_left: {
        if (!isTypeScript(p)) return result;
        // Absent means the `<` does not begin type arguments, and the expression is returned as it
        // stands.
        NodeResult instantiated = parseInstantiationExpression(p, left);
        if (instantiated.failed()) return instantiated;
        if (!instantiated.present()) return result;
        result = instantiated;
        break;
      }
      case tok::bang:
        if (!isTypeScript(p) || hasLineBreakBefore(t)) return result;
        result = parseNonNullExpression(p, left);
        break;
      default:
        return result;
    }
    if (!result.present()) return result;
  }
}

}  // namespace zelk
