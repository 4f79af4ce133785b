// Namespaces (`namespace A.B {}`), module declarations (`module M {}`,
// `declare module "m" {}` and the bodiless `declare module "m";`) and global
// augmentations (`declare global {}`), with the statement body they share.
// The ambient context of a `declare` form is kept by parseTsDeclaration.
#include "zelk/parser/ts_declarations.h"

namespace zelk {
NodeResult parseTsModuleBlock(Parser& p) {
  if (!at(p, tok::left_brace)) {
    return expected(p, "Expected '{' to start the module body", "Write the module body in braces");
  }
  const uint32_t open = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  ListResult statements = parseStatementList(p, stop_right_brace, list_ts_module_block);
  if (statements.failed()) return fail(statements.error);
  if (!at(p, tok::right_brace)) {
    return expected(p, "Expected '}' to close the module body",
                    "Check that every '{' in the module has a matching '}'");
  }
  const uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::ts_module_block{.statements = statements.range}, Span{open, end});
}

NodeResult parseTsModuleDeclaration(Parser& p, bool declare, uint32_t start, ModuleKeyword keyword) {
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult name = NodeResult::absent();
  if (keyword == ModuleKeyword::module && at(p, tok::string_token)) {
    name = parseStringLiteral(p);
    if (!name.present()) return name;
  } else {
    // The parts after the first are any words but `await` in async code
    // and `yield` in a generator outside ambient code; strict code's are the
    // checks' to report.
    NodeResult first = parseTsDeclarationName(p);
    if (!first.present()) return first;
    name = parseQualifiedNameRest(p, first.index());
    for (NodeIndex part = name.index(); name.present() && kindAt(p, part) == NodeKind::ts_qualified_name;
         part = fields::ts_qualified_name::left.get(nodeAt(p, part))) {
      const NodeIndex right = fields::ts_qualified_name::right.get(nodeAt(p, part));
      const Span span = spanAt(p, right);
      const std::string_view word = textOf(p.tree, fields::identifier_name::name.get(nodeAt(p, right)));
      const TokenKind kind = lookupKeyword(word.data(), word.size());
      // TypeScript's binder reports them, and passes over ambient code.
      const bool ambient = (p.type_context_flags & in_ambient_context) != 0;
      if ((kind == tok::kw_await || kind == tok::kw_yield) && !ambient && needsTsNameCheck(p, kind)) {
        if (ErrorCode e = checkTsName(p, kind, span.start, span.end); e != ErrorCode::none) return fail(e);
      }
    }
    if (!name.present()) return name;
  }
  NodeIndex body = node_none;
  uint32_t end = spanAt(p, name.index()).end;
  if (at(p, tok::left_brace)) {
    NodeResult block = parseTsModuleBlock(p);
    if (!block.present()) return block;
    body = block.index();
    end = p.previous_end;
  } else {
    if (kindAt(p, name.index()) != NodeKind::string_literal) {
      std::string_view message = keyword == ModuleKeyword::module ? "A module declaration requires a body"
                                                                  : "A namespace declaration requires a body";
      if (ErrorCode e = report(p, Span{start, end}, message, "Add a body after the name, such as '{}'");
          e != ErrorCode::none) {
        return fail(e);
      }
    }
    if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  }
  return emit(p, draft::ts_module_declaration{.id = name.index(), .body = body, .keyword = keyword, .declare = declare},
              Span{start, end});
}

NodeResult parseTsGlobalDeclaration(Parser& p, bool declare, uint32_t start) {
  // `global` is a keyword here: written with escapes it is reported as one.
  if ((current(p).flags & has_escape) != 0) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(current(p))); e != ErrorCode::none) return fail(e);
  }
  NodeResult name = parseIdentifierName(p);
  if (!name.present()) return name;
  NodeResult body = parseTsModuleBlock(p);
  if (!body.present()) return body;
  return emit(p, draft::ts_global_declaration{.name = name.index(), .body = body.index(), .declare = declare},
              Span{start, p.previous_end});
}

}  // namespace zelk
