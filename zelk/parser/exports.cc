// Export statements: the routing after `export`, exported declarations,
// `export default`, `export *`, export lists with and without `from`, and
// TypeScript's `export = x` and `export as namespace N`. Export lists are
// gathered on the list stack, with the kind of each specifier's first token
// beside them on the second list stack for the checks made without `from`.
#include "zelk/parser/classes.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/modules.h"

namespace zelk {
namespace {

// Every export form with nothing recognisable after 'export' ends in this diagnostic.
NodeResult reportExpectedExportDeclaration(Parser& p) { return expected(p, "Expected a declaration after 'export'"); }

NodeResult expectedModuleSpecifier(Parser& p) {
  return expected(p, messages::expected_module_specifier, hints::module_specifier);
}

/// A TypeScript declaration after `export`: one of its contextual words, or
/// `const enum`.
bool startsTsDeclaration(Parser& p) {
  // 'const' counts as a TypeScript declaration only when 'enum' follows it. The other contextual
  // words are confirmed by isTsDeclarationStart.
  switch (currentKind(p)) {
    case tok::kw_const:
      return peekKind(p) == tok::kw_enum;
    case tok::kw_enum:
    case tok::kw_interface:
    case tok::kw_namespace:
    case tok::kw_module:
    case tok::kw_global:
    case tok::kw_declare:
    case tok::kw_type:
    case tok::kw_abstract:
      return isTsDeclarationStart(p);
    default:
      return false;
  }
}

// The declaration form and the list form share this node. The declaration form passes empty
// specifiers, no source and no attributes, while the list form passes no declaration.
NodeResult emitExportNamed(Parser& p, NodeIndex declaration, ExtraRange specifiers, NodeIndex source,
                           ExtraRange attributes, bool type_only, Span span) {
  return emit(p,
              draft::export_named_declaration{.declaration = declaration,
                                              .specifiers = specifiers,
                                              .source = source,
                                              .attributes = attributes,
                                              .type_only = type_only},
              span);
}

// start is the offset of 'export'. In TypeScript, the type-level declarations are tried first, and
// type_only comes from the declaration itself. Everything else is chosen by the current token.
// Either way, the export node spans from 'export' to the declaration's end. For 'export const x =
// 1' in TypeScript, 'const' is not followed by 'enum', so the switch parses it as a variable
// declaration.
NodeResult parseExportDeclaration(Parser& p, uint32_t start) {
  NodeResult declaration = NodeResult::absent();
  bool type_only = false;
  if (isTypeScript(p) && startsTsDeclaration(p)) {
    declaration = parseTsDeclaration(p);
    if (declaration.present()) type_only = declaresTypeOnly(nodeAt(p, declaration.index()));
  } else {
    switch (currentKind(p)) {
      case tok::at: {
        // The class starts at its first '@', so the class span includes its decorators.
        uint32_t class_start = current(p).start;
        DecoratorList decorators = parseDecorators(p, ExtraRange{0, 0});
        // An absent decorator list ends the statement, with the error if there was one.
        if (decorators.present == 0) return absentOr(decorators.error);
        ClassOptions options{};
        declaration = parseClass(p, options, class_start, true, decorators.range);
        break;
      }
      case tok::kw_async: {
        // The function's start is taken before 'async' is passed, so the function span begins at
        // 'async'.
        uint32_t async_start = current(p).start;
        if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
        declaration = parseFunction(p, FunctionOptions{.async = true}, async_start, true);
        break;
      }
      case tok::kw_function:
        declaration = parseFunction(p, FunctionOptions{}, 0, false);
        break;
      case tok::kw_var:
      case tok::kw_let:
      case tok::kw_const:
        declaration = parseVariableDeclaration(p, false, 0, false);
        break;
      case tok::kw_class: {
        ClassOptions options{};
        declaration = parseClass(p, options, 0, false, ExtraRange{0, 0});
        break;
      }
      case tok::kw_import:
        // 'export import' is accepted only in TypeScript.
        if (!isTypeScript(p)) return reportExpectedExportDeclaration(p);
        declaration = parseImportDeclaration(p, 0, false);
        break;
      case tok::kw_static:
      case tok::kw_public:
      case tok::kw_private: {
        Token after = peekToken(p);
        // A modifier before 'import' is accepted only in TypeScript, only when 'import' follows it
        // directly, and only when no line break comes between them; any other modifier use is
        // reported as a missing declaration.
        if (!isTypeScript(p) || after.kind != tok::kw_import || hasLineBreakBefore(after)) {
          return reportExpectedExportDeclaration(p);
        }
        uint32_t modifier_start = current(p).start;
        if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
        declaration = parseImportDeclaration(p, modifier_start, true);
        break;
      }
      default:
        return reportExpectedExportDeclaration(p);
    }
  }
  if (!declaration.present()) return declaration;
  NodeIndex node = declaration.index();
  // Both 'import' routes give an import declaration, which is reported as having modifiers. The
  // node is still wrapped in the export, so the tree stays complete.
  if (kindAt(p, node) == NodeKind::import_declaration) {
    if (ErrorCode e = report(p, spanAt(p, node), "An import declaration cannot have modifiers",
                             "Re-export with 'export { name } from \"m\"' instead");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  return emitExportNamed(p, node, ExtraRange{0, 0}, node_none, ExtraRange{0, 0}, type_only,
                         Span{start, spanAt(p, node).end});
}

// start is the offset of 'export'; 'default' is passed first. Declaration forms end at their own
// span end and take no semicolon. Only the expression form consumes a statement semicolon, which
// may extend its end.
NodeResult parseExportDefault(Parser& p, uint32_t start) {
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  const Token& t = current(p);
  uint32_t inner_start = t.start;
  NodeResult declaration = NodeResult::absent();
  uint32_t end = 0;
  bool is_declaration = true;
  if (t.kind == tok::at) {
    DecoratorList decorators = parseDecorators(p, ExtraRange{0, 0});
    if (decorators.present == 0) return absentOr(decorators.error);
    ClassOptions options{0, 1, 0, 0};
    declaration = parseClass(p, options, inner_start, true, decorators.range);
  } else if (t.kind == tok::kw_async && !hasLineBreakBefore(t) && [&] {
               Token after = peekToken(p);
               return after.kind == tok::kw_function && !hasLineBreakBefore(after);
             }()) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    declaration = parseFunction(p, FunctionOptions{.async = true, .default_export = true}, inner_start, true);
  } else if (t.kind == tok::kw_function) {
    declaration = parseFunction(p, FunctionOptions{.default_export = true}, 0, false);
  } else if (t.kind == tok::kw_class) {
    ClassOptions options{0, 1, 0, 0};
    declaration = parseClass(p, options, 0, false, ExtraRange{0, 0});
  } else if (isTypeScript(p) && t.kind == tok::kw_interface) {
    declaration = parseTsInterfaceDeclaration(p, false, inner_start);
  } else if (isTypeScript(p) && t.kind == tok::kw_abstract && [&] {
               Token after = peekToken(p);
               return after.kind == tok::kw_class && !hasLineBreakBefore(after);
             }()) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    // The start offset is packed into the low 32 bits of the argument, with bit 32 set.
    declaration = parseClassExpression(p, ClassOptions{0, 1, 0, 1}, uint64_t{inner_start} | (uint64_t{1} << 32));
  } else {
    is_declaration = false;
    declaration = parseExpression(p, precedence_assignment, expression_flags_default);
    if (!declaration.present()) return declaration;
    end = spanAt(p, declaration.index()).end;
    // The semicolon step may move end past the expression, and a failure there ends the statement.
    if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  }
  if (!declaration.present()) return declaration;
  if (is_declaration) end = spanAt(p, declaration.index()).end;
  return emit(p, draft::export_default_declaration{.declaration = declaration.index()}, Span{start, end});
}

// '*' is passed, then an optional 'as' name, which may be a string. 'from' and a string specifier
// are required. end starts at the specifier's end, and the attributes and the semicolon may each
// extend it. type_only is set for 'export type *'.
NodeResult parseExportAll(Parser& p, uint32_t start, bool type_only) {
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeIndex exported = node_none;
  if (at(p, tok::kw_as)) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    NodeResult name = parseModuleExportName(p);
    if (!name.present()) return name;
    exported = name.index();
  }
  if (!at(p, tok::kw_from)) {
    return expected(p, "Expected 'from' after 'export *'", "Write the re-export as 'export * from \"m\"'");
  }
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  if (!at(p, tok::string_token)) return expectedModuleSpecifier(p);
  uint32_t end = current(p).end;
  NodeResult source = parseStringLiteral(p);
  if (!source.present()) return source;
  AttributesResult attributes = parseImportAttributes(p, &end);
  if (attributes.present == 0) return absentOr(attributes.error);
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(
      p,
      draft::export_all_declaration{
          .exported_name = exported, .source = source.index(), .attributes = attributes.range, .type_only = type_only},
      Span{start, end});
}

// The hint is joined from parts, with the export's name in the middle.
ErrorCode formatExportFromHint(Parser& p, std::string_view name, std::string_view* out) {
  return joinText(p, out, {"Add a 'from' clause, such as 'export { ", name, " } from \"m\"'"});
}

/// The checks of a local export list (no `from`): string locals and
/// reserved words are reported; names become references.
ErrorCode checkLocalExports(Parser& p, ExtraRange specifiers, uint32_t kinds_start) {
  // Specifier i lines up with kind kinds_start + i, because each loop pass in parseExportNamed
  // pushes one kind and then, unless it returns early, exactly one specifier.
  for (uint32_t i = 0; i < specifiers.count; ++i) {
    NodeIndex specifier = p.tree.extra.data[specifiers.start + i];
    NodeIndex local = fields::export_specifier::local.get(nodeAt(p, specifier));
    Span span = spanAt(p, local);
    // A string local is reported and skipped. It is neither checked as a word nor turned into a
    // reference.
    if (kindAt(p, local) == NodeKind::string_literal) {
      if (ErrorCode e = report(p, span, "A string literal cannot be used as an exported binding without 'from'",
                               "Add a 'from' clause, or export a local binding with 'as'");
          e != ErrorCode::none) {
        return e;
      }
      continue;
    }
    TokenKind first_kind = p.scratch[second_list_stack].data[kinds_start + i];
    // The word check uses the kind of the specifier's first token. For 'export { default }', a
    // hint naming 'default' is built, and the report is made before the local becomes a reference.
    if (tokenHas(first_kind, k_reserved) || tokenHas(first_kind, k_strict_reserved)) {
      std::string_view hint;
      std::string_view name = textOf(p.tree, nameText(p, local));
      if (ErrorCode e = formatExportFromHint(p, name, &hint); e != ErrorCode::none) return e;
      if (ErrorCode e = report(p, span, "A reserved word cannot be used as an exported binding without 'from'", hint);
          e != ErrorCode::none) {
        return e;
      }
    }
    // Only an identifier_name local is rekinded. It becomes a reference to a local binding because
    // the list has no 'from'.
    if (kindAt(p, local) == NodeKind::identifier_name) nodeAt(p, local).kind = NodeKind::identifier_reference;
  }
  return ErrorCode::none;
}

// Specifiers gather on the list stack. The kind of each one's first token goes beside it on the
// second list stack before its names are parsed. A trailing comma is allowed because the loop
// checks for '}' again after each comma.
NodeResult parseExportNamed(Parser& p, uint32_t start, bool type_only) {
  if (!at(p, tok::left_brace)) return expected(p, "Expected '{' to start the named exports");
  if (Stepped s = next(p); !s.ok()) return s.result();
  ScratchMark mark(p, list_stack);
  ScratchMark kinds(p, second_list_stack);
  while (!at(p, tok::right_brace) && !at(p, tok::eof)) {
    uint32_t specifier_start = current(p).start;
    if (ErrorCode e = pushScratch(p, second_list_stack, currentKind(p)); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    SpecifierNames names = parseSpecifierNames(p);
    if (names.present == 0) return absentOr(names.error);
    NodeIndex local = names.first;
    // A specifier with one name gets a separate copy as its local. This lets checkLocalExports
    // rekind the local while the exported node keeps its kind.
    if (local == node_none) {
      NodeResult copy = appendNode(p, nodeAt(p, names.second), spanAt(p, names.second));
      if (!copy.present()) return copy;
      local = copy.index();
    }
    NodeResult specifier =
        emit(p, draft::export_specifier{.local = local, .exported = names.second, .type_only = names.type_only},
             Span{specifier_start, spanAt(p, names.second).end});
    if (!specifier.present()) return specifier;
    if (ErrorCode e = pushScratch(p, list_stack, specifier.index()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    // Without a comma the list must end here, and a missing '}' is reported below.
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::right_brace)) return expected(p, "Expected '}' to close the named exports");
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The specifiers are copied to the extra list only after the closing '}' has been passed.
  ListResult specifiers = copyToExtra(p, list_stack, mark);
  if (specifiers.failed()) return NodeResult::failure(specifiers.error);

  NodeIndex source = node_none;
  ExtraRange attributes{0, 0};
  // The local checks run only once the token after '}' shows that no 'from' follows.
  if (!at(p, tok::kw_from)) {
    if (ErrorCode e = checkLocalExports(p, specifiers.range, kinds.start()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  } else {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    if (!at(p, tok::string_token)) return expectedModuleSpecifier(p);
    end = current(p).end;
    NodeResult parsed = parseStringLiteral(p);
    if (!parsed.present()) return parsed;
    source = parsed.index();
    AttributesResult clause = parseImportAttributes(p, &end);
    if (clause.present == 0) return absentOr(clause.error);
    attributes = clause.range;
  }
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emitExportNamed(p, node_none, specifiers.range, source, attributes, type_only, Span{start, end});
}

NodeResult parseExportAsNamespace(Parser& p, uint32_t start) {
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  if (!at(p, tok::kw_namespace)) return expected(p, "Expected 'namespace' after 'export as'");
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  // Any identifier-like word is accepted as the namespace's name. A reserved word is still passed
  // to checkIdentifierReference, which reports it.
  if (!tokenHas(currentKind(p), k_identifier_like)) {
    return absentOr(
        reportExpected(p, spanOf(current(p)), messages::expected_identifier, Hint{hints::expected_identifier}));
  }
  // The namespace's name is any word but a reserved one (ambient code
  // reserves no other).
  if (const Token& t = current(p); tokenHas(t.kind, k_reserved)) {
    if (ErrorCode e = checkIdentifierReference(p, t.kind, t.start, t.end); e != ErrorCode::none) return fail(e);
  }
  NodeResult name = parseIdentifierName(p);
  if (!name.present()) return name;
  uint32_t end = spanAt(p, name.index()).end;
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p, draft::ts_namespace_export_declaration{.id = name.index()}, Span{start, end});
}

// For 'export = x', '=' is passed and one assignment-level expression is parsed. The statement
// ends at that expression or at its semicolon.
NodeResult parseExportAssignment(Parser& p, uint32_t start) {
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult expression = parseExpression(p, precedence_assignment, expression_flags_default);
  if (!expression.present()) return expression;
  uint32_t end = spanAt(p, expression.index()).end;
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p, draft::ts_export_assignment{.expression = expression.index()}, Span{start, end});
}

// start is taken at 'export'. The TypeScript-only forms are tried first, and everything else goes
// to the shared switch.
NodeResult routeExport(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  if (isTypeScript(p)) {
    switch (currentKind(p)) {
      case tok::kw_as:
        return parseExportAsNamespace(p, start);
      case tok::kw_type: {
        TokenKind after = peekKind(p);
        // For 'type' followed by anything other than '{' or '*', as in 'export type A = B', the
        // TypeScript switch is left. The shared switch then passes the token to
        // parseExportDeclaration, where 'type' starts a TypeScript declaration.
        if (after != tok::left_brace && after != tok::star) break;
        if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
        // Once 'type' is passed, the current token is the '{' or '*' that was peeked.
        return after == tok::left_brace ? parseExportNamed(p, start, true) : parseExportAll(p, start, true);
      }
      case tok::equal:
        return parseExportAssignment(p, start);
      default:
        break;
    }
  }
  switch (currentKind(p)) {
    case tok::left_brace:
      return parseExportNamed(p, start, false);
    case tok::star:
      return parseExportAll(p, start, false);
    case tok::kw_default:
      return parseExportDefault(p, start);
    default:
      return parseExportDeclaration(p, start);
  }
}

}  // namespace

// The export is parsed first, and its result goes to checkModuleItemPlacement together with the
// kind of statement list it appears in.
NodeResult parseExportStatement(Parser& p, StatementListKind list_kind) {
  return checkModuleItemPlacement(p, routeExport(p), list_kind);
}

}  // namespace zelk
