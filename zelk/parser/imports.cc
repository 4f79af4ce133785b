// Import declarations: side-effect imports, default, namespace and named
// clauses, the `source` and `defer` phases, and for TypeScript `import type`
// and the hand-off of `import x = ...` to the alias parser. Specifiers are
// gathered on the list stack and copied to the extra list before `from`.
#include "zelk/parser/modules.h"

namespace zelk {
namespace {

constexpr std::string_view kDeferHint = "Use a namespace import, such as 'import defer * as ns from \"m\"'";

// Lets `import x from "m"` and `import from from "m"` take an identifier-like word as a binding,
// while a `from` right after it is left for the clause's end.
bool isIdentifierOtherThanFrom(TokenKind kind) { return tokenHas(kind, k_identifier_like) && kind != tok::kw_from; }

/// Whether a binding token needs the reserved-word checks at all; ambient
/// code reserves neither `await` nor `yield` for what it imports.
bool needsBindingCheck(const Parser& p, TokenKind kind) {
  if (kind == tok::identifier_token) return false;
  // Tokens that are not identifier-like, and reserved words, always go through the check so that
  // it can report them; a plain identifier token needs none.
  if (!tokenHas(kind, k_identifier_like) || tokenHas(kind, k_reserved)) return true;
  if ((p.type_context_flags & in_ambient_context) != 0) return false;
  // Of the contextual words, only `await` (in async code or a module) and `yield` (in a generator)
  // are checked; any other word passes.
  return (kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) ||
         (kind == tok::kw_yield && (p.context_flags & in_generator) != 0);
}

/// The name of a binding token; a private name drops its `#`.
ErrorCode bindingName(Parser& p, const Token& t, StringRef* out) {
  if (t.kind != tok::private_identifier_token) return identifierText(p, t, out);
  // Without escapes, the name is the source slice after `#`; with escapes it is decoded from that
  // same offset.
  if ((t.flags & has_escape) == 0) {
    *out = StringRef{t.start + 1, t.end};
    return ErrorCode::none;
  }
  return decodeEscapedIdentifier(p, t.start + 1, t.end, out);
}

NodeResult appendBinding(Parser& p, StringRef name, Span span) {
  return emit(p, draft::binding_identifier{.name = name}, span);
}

/// The binding of a default or namespace import: checked like a declared
/// name, built in any case, then passed.
NodeResult parseClauseBinding(Parser& p) {
  // The token is copied before the binding is built, because the step past it at the end replaces
  // the current token.
  Token t = current(p);
  if (needsBindingCheck(p, t.kind)) {
    if (ErrorCode e = checkBindingIdentifier(p, t.kind, t.start, t.end); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  StringRef name;
  if (ErrorCode e = bindingName(p, t, &name); e != ErrorCode::none) return NodeResult::failure(e);
  NodeResult binding = appendBinding(p, name, spanOf(t));
  if (!binding.present()) return binding;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return binding;
}

// Gives text such as "<description> is a reserved word and cannot be used as an imported binding",
// with the token's description at the front.
ErrorCode formatReservedImportMessage(Parser& p, const Token& t, std::string_view* out) {
  std::string_view description;
  if (ErrorCode e = describe(p, t, &description); e != ErrorCode::none) return e;
  return joinText(p, out, {description, " is a reserved word and cannot be used as an imported binding"});
}

// Runs the same cases as needsBindingCheck in the same order, but each case reports its own
// message. It reaches its caller only after needsBindingCheck has said yes.
ErrorCode checkImportBinding(Parser& p, const Token& t) {
  Span span = spanOf(t);
  if (!tokenHas(t.kind, k_identifier_like)) {
    return reportExpected(p, span, messages::expected_identifier, Hint{hints::expected_identifier});
  }
  if (tokenHas(t.kind, k_reserved)) {
    std::string_view message;
    if (ErrorCode e = formatReservedImportMessage(p, t, &message); e != ErrorCode::none) return e;
    return report(p, span, message);
  }
  if (t.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) {
    return report(
        p, span, "'await' is a reserved word in async functions and modules and cannot be used as an imported binding");
  }
  if (t.kind == tok::kw_yield && (p.context_flags & in_generator) != 0) {
    return report(p, span, "'yield' is a reserved word in generators and cannot be used as an imported binding");
  }
  return ErrorCode::none;
}

/// At `{`: the named imports through `}`, pushed on the list stack.
NodeResult pushNamedImports(Parser& p, uint32_t* end) {
  if (!at(p, tok::left_brace)) return expected(p, "Expected '{' to start the named imports");
  if (Stepped s = next(p); !s.ok()) return s.result();
  // A trailing comma is accepted: in `{ a, }` the comma is consumed and the loop stops at `}`. End
  // of file also stops the loop, so the `}` check below reports it.
  while (!at(p, tok::right_brace) && !at(p, tok::eof)) {
    uint32_t start = current(p).start;
    SpecifierNames names = parseSpecifierNames(p);
    if (names.present == 0) return absentOr(names.error);
    NodeIndex local = names.second;
    Span local_span = spanAt(p, local);
    // In `{ "a-b" }` the string stands alone and needs `as`. In `{ a as "b" }` the string is the
    // local name, which must be an identifier.
    if (kindAt(p, local) == NodeKind::string_literal) {
      ErrorCode e = names.first == node_none
                        ? report(p, local_span, "A string literal import name requires an 'as' clause",
                                 "Rename the import, such as 'import { \"a-b\" as ab } from \"m\"'")
                        : report(p, local_span, "The local name of an import must be an identifier");
      return absentOr(e);
    }
    // The check uses the token of the local name, so in `a as await` it is `await` that gets
    // checked.
    if (needsBindingCheck(p, names.second_token.kind)) {
      if (ErrorCode e = checkImportBinding(p, names.second_token); e != ErrorCode::none) return NodeResult::failure(e);
    }
    NodeIndex imported = local, binding = local;
    // With `as`, the node after `as` keeps its index but is rewritten as a binding identifier,
    // while the node before `as` is the imported name.
    if (names.first != node_none) {
      // `a as b`: the name after `as` becomes the binding in place.
      imported = names.first;
      nodeAt(p, local) = toNode(draft::binding_identifier{.name = nameText(p, local)});
    } else {
      // Without `as`, the one name node is the imported name, and a second node with the same text
      // and span becomes the binding.
      NodeResult appended = appendBinding(p, nameText(p, local), local_span);
      if (!appended.present()) return appended;
      binding = appended.index();
    }
    // The span runs from the specifier's first token, which may be a `type` modifier, to the end
    // of the local name.
    NodeResult specifier =
        emit(p, draft::import_specifier{.imported = imported, .local = binding, .type_only = names.type_only},
             Span{start, local_span.end});
    if (!specifier.present()) return specifier;
    if (ErrorCode e = pushScratch(p, list_stack, specifier.index()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::right_brace)) return expected(p, "Expected '}' to close the named imports");
  *end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The index 0 only marks success: the specifiers are on the list stack, and callers check
  // nothing but presence.
  return NodeResult::node(0);
}

/// At `*`: `* as name`, pushed on the list stack.
NodeResult pushNamespaceImport(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (!at(p, tok::kw_as)) {
    return expected(p, "Expected 'as' after '*' in the namespace import", "Write a namespace import as '* as name'");
  }
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult binding = parseClauseBinding(p);
  if (!binding.present()) return binding;
  NodeResult specifier =
      emit(p, draft::import_namespace_specifier{.local = binding.index()}, Span{start, spanAt(p, binding.index()).end});
  if (!specifier.present()) return specifier;
  if (ErrorCode e = pushScratch(p, list_stack, specifier.index()); e != ErrorCode::none) return NodeResult::failure(e);
  // The specifier is returned as well as pushed, so that the caller can read its end.
  return specifier;
}

// The end starts at the module string's end and is moved forward by the attributes and the
// semicolon when they are present.
NodeResult finishImportDeclaration(Parser& p, uint32_t start, ExtraRange specifiers, ImportPhaseWord phase,
                                   bool type_only) {
  if (!at(p, tok::string_token)) {
    return expected(p, messages::expected_module_specifier, hints::module_specifier);
  }
  uint32_t end = current(p).end;
  NodeResult source = parseStringLiteral(p);
  if (!source.present()) return source;
  AttributesResult attributes = parseImportAttributes(p, &end);
  if (attributes.present == 0) return absentOr(attributes.error);
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p,
              draft::import_declaration{.specifiers = specifiers,
                                        .source = source.index(),
                                        .attributes = attributes.range,
                                        .has_phase = phase.present,
                                        .phase = phase.phase,
                                        .type_only = type_only},
              Span{start, end});
}

}  // namespace

NodeResult parseImportDeclaration(Parser& p, uint32_t explicit_start, bool use_start) {
  // Without use_start, the declaration starts at the current `import` token.
  uint32_t start = use_start ? explicit_start : current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  // `import "m"` is a side-effect import: no specifiers, no phase, not type-only.
  if (at(p, tok::string_token)) return finishImportDeclaration(p, start, ExtraRange{0, 0}, ImportPhaseWord{}, false);

  TokenKind after = peekKind(p);
  bool type_only = false;
  // `import type {`, `import type *` and `import type X` are type-only. `import type from "m"` is
  // a default import named `type`, since its third token is a string. `import type from from "m"`
  // and `import type from = ...` are type-only.
  if (isTypeScript(p) && at(p, tok::kw_type)) {
    if (after == tok::left_brace || after == tok::star || isIdentifierOtherThanFrom(after)) {
      type_only = true;
    } else if (after == tok::kw_from) {
      TokenKind third = peekSecondToken(p).kind;
      type_only = third == tok::equal || third == tok::kw_from;
    }
    if (type_only) {
      // The `type` word is consumed only as a modifier, and the lookahead is taken again past it.
      if (Stepped s = next(p); !s.ok()) return s.result();
      after = peekKind(p);
    }
  }
  // `import x = ...` and `import type x = ...` go to the alias parser with the start and the
  // type-only flag.
  if (isTypeScript(p) && tokenHas(currentKind(p), k_identifier_like) && after == tok::equal) {
    return parseImportAlias(p, start, type_only);
  }

  ImportPhaseWord phase;
  if (!type_only) {
    TokenKind word = currentKind(p);
    if (word == tok::kw_source) {
      // `import source x from "m"` and `import source from from "m"` take the phase. `import
      // source from "m"` is a default import named `source`.
      if (isIdentifierOtherThanFrom(after) || (after == tok::kw_from && peekSecondToken(p).kind == tok::kw_from)) {
        phase = ImportPhaseWord{true, ImportPhase::source};
      }
    } else if (word == tok::kw_defer) {
      std::string_view message;
      // Only `defer *` is valid. Default and named forms are reported but still given the defer
      // phase, so parsing goes on as a deferred import.
      if (after == tok::star) {
        phase = ImportPhaseWord{true, ImportPhase::defer};
      } else if (isIdentifierOtherThanFrom(after) ||
                 (after == tok::kw_from && peekSecondToken(p).kind == tok::kw_from)) {
        message = "Default imports are not allowed in a deferred import";
      } else if (after == tok::left_brace) {
        message = "Named imports are not allowed in a deferred import";
      }
      if (!message.empty()) {
        if (ErrorCode e = report(p, spanOf(current(p)), message, kDeferHint); e != ErrorCode::none) {
          return NodeResult::failure(e);
        }
        phase = ImportPhaseWord{true, ImportPhase::defer};
      }
    }
    if (phase.present) {
      // The phase word is consumed only when it was taken as one; otherwise it stays current as a
      // default binding.
      if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    }
  }

  // The mark limits the copy below to the specifiers this declaration pushes.
  ScratchMark mark(p, list_stack);
  uint32_t default_start = 0;
  bool has_default = false;
  bool has_bindings = false;
  uint32_t clause_end = 0;
  if (at(p, tok::left_brace)) {
    if (NodeResult r = pushNamedImports(p, &clause_end); !r.present()) return r;
  } else if (at(p, tok::star)) {
    if (NodeResult r = pushNamespaceImport(p); !r.present()) {
      return r;
    } else {
      clause_end = spanAt(p, r.index()).end;
    }
  } else {
    // The default's start begins the span of the type-only diagnostic below.
    default_start = current(p).start;
    NodeResult binding = parseClauseBinding(p);
    if (!binding.present()) return binding;
    NodeResult specifier =
        emit(p, draft::import_default_specifier{.local = binding.index()}, spanAt(p, binding.index()));
    if (!specifier.present()) return specifier;
    if (ErrorCode e = pushScratch(p, list_stack, specifier.index()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    has_default = true;
    // After a default import, a comma must lead to either `{ ... }` or `* as name`.
    if (at(p, tok::comma)) {
      if (Stepped s = next(p); !s.ok()) return s.result();
      has_bindings = true;
      if (at(p, tok::left_brace)) {
        if (NodeResult r = pushNamedImports(p, &clause_end); !r.present()) return r;
      } else if (at(p, tok::star)) {
        if (NodeResult r = pushNamespaceImport(p); !r.present()) {
          return r;
        } else {
          clause_end = spanAt(p, r.index()).end;
        }
      } else {
        return expected(p, "Expected a namespace import or named imports after ','",
                        "Write '* as name' or '{ name }' after the default import");
      }
    }
  }
  // `import type A, { B } from "m"` is reported, but the declaration is still built.
  if (type_only && has_default && has_bindings) {
    if (ErrorCode e = report(p, Span{default_start, clause_end},
                             "A type-only import can specify a default import or named bindings, but not both",
                             "Split into two separate import declarations");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  // If the specifiers cannot be copied, this fails before `from` is checked.
  ListResult specifiers = copyToExtra(p, list_stack, mark);
  if (specifiers.failed()) return NodeResult::failure(specifiers.error);
  if (!at(p, tok::kw_from)) {
    return expected(p, "Expected 'from' after the import clause",
                    "Follow the import clause with 'from' and a module specifier");
  }
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  return finishImportDeclaration(p, start, specifiers.range, phase, type_only);
}

NodeResult parseImportStatement(Parser& p, StatementListKind list_kind) {
  // The result is passed through the module placement check for the kind of statement list it
  // appears in.
  return checkModuleItemPlacement(p, parseImportDeclaration(p, 0, false), list_kind);
}

}  // namespace zelk
