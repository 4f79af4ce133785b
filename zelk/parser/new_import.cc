// Operands that begin with `new` or `import`: constructor calls, `new.target`,
// dynamic imports with their phases, and `import.meta`. Suffixes after the
// result belong to the caller; only the callee of `new` takes member
// suffixes here, because the first `(` after it is the constructor's.
#include "zelk/parser/left_hand_side.h"

namespace zelk {
namespace {

/// Whether the current token's source text is exactly `word` (so a form
/// written with escapes does not match).
bool currentTextIs(const Parser& p, std::string_view word) {
  const Token& t = current(p);
  return std::string_view(p.source + t.start, t.end - t.start) == word;
}

/// Reports the current token with a message built from its description.
NodeResult reportMetaProperty(Parser& p, ErrorCode (*format)(Parser&, std::string_view, std::string_view*),
                              std::string_view hint) {
  std::string_view description, message;
  if (ErrorCode e = describe(p, current(p), &description); e != ErrorCode::none) return NodeResult::failure(e);
  if (ErrorCode e = format(p, description, &message); e != ErrorCode::none) return NodeResult::failure(e);
  return reported(p, spanOf(current(p)), message, hint);
}

NodeResult reportEscapedIfAny(Parser& p) {
  const Token& t = current(p);
  if ((t.flags & has_escape) != 0) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(t)); e != ErrorCode::none) return NodeResult::failure(e);
  }
  return NodeResult::node(0);
}

/// The `meta_property` of `new.target` or `import.meta`, the current token
/// being the property name. The keyword's own name node is built only here,
/// so that `new C` and `import(x)` leave no node that nothing references.
NodeResult finishMetaProperty(Parser& p, const Token& keyword) {
  StringRef name;
  if (ErrorCode e = identifierText(p, keyword, &name); e != ErrorCode::none) return NodeResult::failure(e);
  NodeResult meta = emit(p, draft::identifier_name{.name = name}, spanOf(keyword));
  if (!meta.present()) return meta;
  NodeResult property = parseIdentifierName(p);
  if (!property.present()) return property;
  return emit(p, draft::meta_property{.meta = meta.index(), .property = property.index()},
              Span{keyword.start, spanAt(p, property.index()).end});
}

/// `import.meta` as the callee of `new` (`new import.meta.X()`): the word
/// `import` here can only start the meta-property.
NodeResult parseImportMetaCallee(Parser& p) {
  if (peekKind(p) != tok::dot) return parseIdentifierReferenceToken(p);
  if (NodeResult r = reportEscapedIfAny(p); !r.present()) return r;
  Token keyword = current(p);
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (Stepped s = next(p); !s.ok()) return s.result();  // the dot
  if (!currentTextIs(p, "meta")) {
    return reportMetaProperty(p, formatImportMetaPropertyMessage, "Use 'import.meta'");
  }
  return finishMetaProperty(p, keyword);
}

/// The callee operand of `new`: the left-hand-side operands, except that
/// `new` nests and `import` is only `import.meta`.
NodeResult parseNewCallee(Parser& p) {
  switch (currentKind(p)) {
    case tok::kw_new:
      return parseNewExpression(p);
    case tok::kw_import:
      return parseImportMetaCallee(p);
    default:
      return parseLeftHandSideOperand(p);
  }
}

}  // namespace

ErrorCode formatNewMetaPropertyMessage(Parser& p, std::string_view text, std::string_view* out) {
  return joinText(p, out, {text, " is not a valid meta-property for keyword 'new'"});
}

ErrorCode formatImportMetaPropertyMessage(Parser& p, std::string_view text, std::string_view* out) {
  return joinText(p, out, {text, " is not a valid meta-property for keyword 'import'"});
}

NodeResult parseNewExpression(Parser& p) {
  NestingGuard guard(p);
  if (!guard.entered()) return NodeResult::failure(ErrorCode::nesting_too_deep);
  Token keyword = current(p);
  uint32_t start = keyword.start;
  if (NodeResult r = reportEscapedIfAny(p); !r.present()) return r;
  if (Stepped s = next(p); !s.ok()) return s.result();

  if (at(p, tok::dot)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!currentTextIs(p, "target")) return reportMetaProperty(p, formatNewMetaPropertyMessage, "Use 'new.target'");
    return finishMetaProperty(p, keyword);
  }

  NodeResult callee = parseNewCallee(p);
  if (!callee.present()) return callee;
  NodeIndex type_arguments = node_none;
  for (;;) {
    NodeIndex left = callee.index();
    const Token& t = current(p);
    switch (t.kind) {
      case tok::template_no_substitution:
      case tok::template_head:
        callee = parseTaggedTemplateExpression(p, left, type_arguments);
        type_arguments = node_none;
        break;
      case tok::left_bracket:
        callee = parseElementAccess(p, left, false);
        break;
      case tok::dot:
        callee = parseMemberAccess(p, left);
        break;
      case tok::less_than:
      case tok::shift_left: {
        if (!isTypeScript(p)) goto arguments;
        NodeResult list = tryParseTypeArgumentsInExpression(p, 0);
        if (list.failed()) return list;
        if (list.index() == node_none) goto arguments;
        type_arguments = list.index();
        if (at(p, tok::template_no_substitution) || at(p, tok::template_head)) continue;
        goto arguments;
      }
      case tok::bang:
        if (!isTypeScript(p) || hasLineBreakBefore(t)) goto arguments;
        callee = parseNonNullExpression(p, left);
        break;
      case tok::question_dot:
        return reported(p, spanOf(t), "Optional chaining is not allowed in a 'new' expression", hints::use_dot);
      default:
        goto arguments;
    }
    if (!callee.present()) return callee;
  }

arguments:
  NodeIndex target = callee.index();
  if (kindAt(p, target) == NodeKind::super) {
    return reported(p, spanAt(p, target), "'super' cannot be the target of a 'new' expression",
                    "Call 'super()' instead");
  }
  if (!at(p, tok::left_paren)) {
    // `new C`: no argument list at all, unlike the empty one of `new C()`.
    uint32_t end = type_arguments != node_none ? spanAt(p, type_arguments).end : spanAt(p, target).end;
    return emit(p, draft::new_expression{.callee = target, .targs = type_arguments, .arguments = ExtraRange{0, 0}},
                Span{start, end});
  }
  ExtraRange arguments{0, 0};
  uint32_t end = 0;
  if (NodeResult r = parseArguments(p, "Expected ')' to close the constructor arguments", &arguments, &end);
      !r.present()) {
    return r;
  }
  return emit(p, draft::new_expression{.callee = target, .targs = type_arguments, .arguments = arguments},
              Span{start, end});
}

NodeResult parseImportExpression(Parser& p) {
  if (NodeResult r = reportEscapedIfAny(p); !r.present()) return r;
  Token keyword = current(p);
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (at(p, tok::left_paren)) return parseImportCall(p, keyword.start, ImportPhaseWord{});
  if (!at(p, tok::dot)) {
    return reported(p, spanOf(current(p)), "This use of 'import' is invalid",
                    "Use 'import.meta', or call 'import()' with parentheses");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  TokenKind kind = currentKind(p);
  if (kind == tok::kw_source || kind == tok::kw_defer) {
    if (NodeResult r = reportEscapedIfAny(p); !r.present()) return r;
    if (Stepped s = next(p); !s.ok()) return s.result();
    return parseImportCall(p, keyword.start, ImportPhaseWord{true, enumFromToken<ImportPhase>(kind)});
  }
  if (currentTextIs(p, "meta")) return finishMetaProperty(p, keyword);
  return reportMetaProperty(p, formatImportMetaPropertyMessage,
                            "Use 'import.meta', 'import.source()', or 'import.defer()'");
}

NodeResult parseImportCall(Parser& p, uint32_t start, ImportPhaseWord phase) {
  if (!at(p, tok::left_paren)) return expected(p, "Expected '(' after 'import'");
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult source = parseExpression(p, precedence_assignment, expression_flags_default);
  if (!source.present()) return source;
  NodeIndex options = node_none;
  if (at(p, tok::comma)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!at(p, tok::right_paren)) {
      NodeResult parsed = parseExpression(p, precedence_assignment, expression_flags_default);
      if (!parsed.present()) return parsed;
      options = parsed.index();
      if (at(p, tok::comma)) {
        if (Stepped s = next(p); !s.ok()) return s.result();
      }
    }
  }
  if (!at(p, tok::right_paren)) return expected(p, "Expected ')' to close the 'import()' call");
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p,
              draft::import_expression{
                  .source = source.index(), .options = options, .has_phase = phase.present, .phase = phase.phase},
              Span{start, end});
}

}  // namespace zelk
