// `var`, `let`, `const`, `using` and `await using` declarations, from the
// keyword through the terminator, and the declarator binding that `for`
// heads share. Destructuring targets are parsed as literals and converted.
#include "zelk/parser/declarations.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/patterns.h"

namespace zelk {
namespace {

using Builder = ErrorCode (*)(Parser&, std::string_view, std::string_view*);

// The builder writes the message into `message`; if building fails, that code returns before
// anything is reported, otherwise the result of report is returned.
ErrorCode reportBuilt(Parser& p, Span span, Builder build, std::string_view keyword, std::string_view hint) {
  std::string_view message;
  if (ErrorCode e = build(p, keyword, &message); e != ErrorCode::none) return e;
  return report(p, span, message, hint);
}

// The await_using flag overrides the keyword, and a keyword kind with no VariableKind counterpart
// falls back to var.
VariableKind kindOfKeyword(TokenKind keyword, bool await_using) {
  if (await_using) return VariableKind::await_using;
  return tokenHasEnum<VariableKind>(keyword) ? enumFromToken<VariableKind>(keyword) : VariableKind::var;
}

/// A declarator without an initializer where one is required.
ErrorCode reportMissingInitializer(Parser& p, VariableKind kind, Span binding_span, bool pattern) {
  // Checked first, so a destructuring `const` gets the destructuring message rather than the const
  // one.
  if (pattern) {
    return report(p, binding_span, "A destructuring declaration must have an initializer",
                  hints::destructuring_initializer);
  }
  if (kind == VariableKind::const_) {
    return report(p, binding_span, "'const' declarations must be initialized", hints::const_initializer);
  }
  // All using kinds share one message, built from the kind's spelling.
  if (isUsingKind(kind)) {
    return reportBuilt(p, binding_span, formatDeclarationInitMessage, spelling(kind), hints::using_initializer);
  }
  // var and let need no initializer, so nothing is reported.
  return ErrorCode::none;
}

}  // namespace

// Unwraps defaults through each assignment_pattern's left side, so a destructuring target with a
// default still counts as a pattern.
bool isPatternBinding(const Parser& p, NodeIndex binding) {
  while (kindAt(p, binding) == NodeKind::assignment_pattern) {
    binding = fields::assignment_pattern::left.get(nodeAt(p, binding));
  }
  NodeKind kind = kindAt(p, binding);
  return kind == NodeKind::array_pattern || kind == NodeKind::object_pattern;
}

// Identifier-like tokens become a binding_identifier, and `{` or `[` are parsed as an object or
// array literal and then converted to a pattern; anything else reports an expected-binding
// diagnostic.
NodeResult parseDeclarationBinding(Parser& p) {
  Token t = current(p);
  if (tokenHas(t.kind, k_identifier_like)) {
    // Plain identifier tokens skip the check; reserved words, `await` in async code or modules,
    // and `yield` in generators go through checkBindingIdentifier.
    bool check = t.kind != tok::identifier_token &&
                 (tokenHas(t.kind, k_reserved) ||
                  (t.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) ||
                  (t.kind == tok::kw_yield && (p.context_flags & in_generator) != 0));
    if (check) {
      if (ErrorCode e = checkBindingIdentifier(p, t.kind, t.start, t.end); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    StringRef name;
    if (ErrorCode e = identifierText(p, t, &name); e != ErrorCode::none) return NodeResult::failure(e);
    // `t` is a copy, so its span stays usable after advancing.
    if (Stepped s = next(p); !s.ok()) return s.result();
    return emit(p, draft::binding_identifier{.name = name}, spanOf(t));
  }
  if (t.kind == tok::left_brace || t.kind == tok::left_bracket) {
    bool object = t.kind == tok::left_brace;
    LiteralList list = object ? parsePropertyDefinitionList(p) : parseArrayElementList(p);
    // No list means either a failure or a diagnostic already reported; absentOr passes either one
    // on.
    if (list.present == 0) return absentOr(list.error);
    PatternResult pattern =
        object ? convertObjectLiteralToPattern(p, node_none, false, list.range.start, list.range.count, list.span)
               : convertArrayLiteralToPattern(p, node_none, false, list.range.start, list.range.count, list.span);
    if (pattern.error != ErrorCode::none) return NodeResult::failure(pattern.error);
    return NodeResult::node(pattern.node);
  }
  return expected(p, messages::expected_binding);
}

// Catch parameters follow the same binding rules as declarators.
NodeResult parseCatchPattern(Parser& p) { return parseDeclarationBinding(p); }

// Forwards with declare set to false.
NodeResult parseVariableDeclaration(Parser& p, bool await_using, uint32_t explicit_start, bool use_start) {
  return parseVariableDeclaration(p, await_using, false, explicit_start, use_start);
}

// Pushes one variable_declarator per comma-separated binding onto list_stack, and the caller owns
// the scratch mark. On success, end is the last declarator's end; on failure, present is 0 and
// error may be none when a diagnostic was already reported.
Declarators pushDeclarators(Parser& p, const DeclaratorRules& rules) {
  auto failed = [](ErrorCode e) { return Declarators{0, 0, e}; };
  auto absent = [&failed](NodeResult r) { return failed(r.error()); };
  uint32_t end = 0;
  for (;;) {
    uint32_t declarator_start = current(p).start;
    NodeResult target = NodeResult::absent();
    {
      // The guard covers only the binding, since destructuring can nest deeply, and it is released
      // before the annotation and initializer are parsed.
      NestingGuard guard(p);
      if (!guard.entered()) return failed(ErrorCode::nesting_too_deep);
      target = parseDeclarationBinding(p);
    }
    if (!target.present()) return absent(target);
    bool definite = false, annotated = false;
    if (isTypeScript(p)) {
      // A `!` after a line break is not a definite assertion, so it is left current.
      if (at(p, tok::bang) && !hasLineBreakBefore(current(p))) {
        definite = true;
        if (Stepped s = next(p); !s.ok()) return absent(s.result());
      }
      if (at(p, tok::colon)) {
        // The binding is appended again with its annotation, so the declarator must use the
        // returned index.
        target = parseBindingTypeAnnotation(p, target.index());
        if (!target.present()) return absent(target);
        annotated = true;
      }
    }
    NodeIndex binding = target.index();
    Span binding_span = spanAt(p, binding);
    bool pattern = isPatternBinding(p, binding);
    // Parsing goes on after this diagnostic unless reporting itself fails.
    if (pattern && isUsingKind(rules.kind)) {
      if (ErrorCode e = reportBuilt(p, binding_span, formatBindingPatternDeclarationMessage, spelling(rules.kind), {});
          e != ErrorCode::none) {
        return failed(e);
      }
    }
    NodeIndex init = node_none;
    if (at(p, tok::equal)) {
      if (Stepped s = next(p); !s.ok()) return absent(s.result());
      // Assignment precedence stops at the comma, so in `let a = 1, b` the comma separates
      // declarators instead of acting as an operator.
      NodeResult value = parseExpression(p, precedence_assignment, rules.init_flags);
      if (!value.present()) return absent(value);
      init = value.index();
    } else if (rules.require_initializer) {
      if (ErrorCode e = reportMissingInitializer(p, rules.kind, binding_span, pattern); e != ErrorCode::none) {
        return failed(e);
      }
    }
    // Only the first applicable rule reports: `let x!: T;` passes, `let x! = 1` is flagged for its
    // initializer, and `let x!;` is flagged for its missing type.
    if (definite) {
      ErrorCode e = ErrorCode::none;
      if (rules.for_head) {
        e = report(p, binding_span, "A declaration in a 'for' loop head cannot have a definite assignment assertion",
                   "Remove the '!'");
      } else if (init != node_none) {
        e = report(p, binding_span, messages::definite_with_initializer, hints::remove_definite);
      } else if (!annotated) {
        e = report(p, binding_span, messages::definite_without_type, hints::definite_type);
      }
      if (e != ErrorCode::none) return failed(e);
    }
    end = init != node_none ? spanAt(p, init).end : binding_span.end;
    NodeResult declarator = emit(p, draft::variable_declarator{.id = binding, .init = init, .definite = definite},
                                 Span{declarator_start, end});
    if (!declarator.present()) return absent(declarator);
    if (ErrorCode e = pushScratch(p, list_stack, declarator.index()); e != ErrorCode::none) return failed(e);
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return absent(s.result());
  }
  return Declarators{end, 1, ErrorCode::none};
}

// When has_start is false, the declaration starts at the keyword; callers that already consumed
// modifiers pass their own start.
NodeResult parseVariableDeclaration(Parser& p, bool await_using, bool declare, uint32_t start, bool has_start) {
  // Read on entry: a function in an initializer runs statements of its own,
  // and each clears the flag on its way out.
  bool single_statement = (p.context_flags & in_single_statement) != 0;
  // `keyword` refers to the current token, so its start and kind are read before
  // advancePastKeyword moves on.
  const Token& keyword = current(p);
  if (!has_start) start = keyword.start;
  VariableKind kind = kindOfKeyword(keyword.kind, await_using);
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  bool ambient = (p.type_context_flags & in_ambient_context) != 0;
  // Marks where this declaration's declarators begin on list_stack; copyToExtra moves everything
  // pushed since the mark.
  ScratchMark mark(p, list_stack);
  Declarators pushed = pushDeclarators(p, DeclaratorRules{kind, expression_flags_default, !ambient});
  if (pushed.present == 0) return absentOr(pushed.error);
  uint32_t end = pushed.end;
  // The terminator extends `end`, so the block-only diagnostic below covers the whole declaration.
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  // In a single-statement position, such as an unbraced `if` body, only `var` is allowed.
  if (single_statement && kind != VariableKind::var) {
    if (ErrorCode e =
            reportBuilt(p, Span{start, end}, formatBlockOnlyDeclarationMessage, spelling(kind), hints::wrap_in_block);
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  ListResult declarators = copyToExtra(p, list_stack, mark);
  if (declarators.failed()) return NodeResult::failure(declarators.error);
  return emit(p, draft::variable_declaration{.declarators = declarators.range, .kind = kind, .declare = declare},
              Span{start, end});
}

// With keyword "let" this yields "'let' declarations can only be declared inside a block".
ErrorCode formatBlockOnlyDeclarationMessage(Parser& p, std::string_view keyword, std::string_view* out) {
  return joinText(p, out, {"'", keyword, "' declarations can only be declared inside a block"});
}

ErrorCode formatDeclarationInitMessage(Parser& p, std::string_view keyword, std::string_view* out) {
  return joinText(p, out, {"'", keyword, "' declarations must be initialized"});
}

ErrorCode formatBindingPatternDeclarationMessage(Parser& p, std::string_view keyword, std::string_view* out) {
  return joinText(p, out, {"'", keyword, "' declarations may not have binding patterns"});
}

}  // namespace zelk
