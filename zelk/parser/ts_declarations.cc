// TypeScript declarations at statement level: the lookahead that tells them
// from expressions, the modifier prefix (`declare`, `abstract`, `const`)
// with the ambient context it switches on, type aliases, interfaces and
// import aliases. Namespaces live in ts_modules.cc, enums in ts_enums.cc.
#include "zelk/parser/ts_declarations.h"

#include "zelk/parser/classes.h"
#include "zelk/parser/declarations.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/speculation.h"
#include "zelk/parser/ts_internal.h"
#include "zelk/parser/typescript.h"

namespace zelk {
namespace {

// Tokens that close a construct; at one of these a missing name yields absent and leaves the token
// for the caller instead of reading it as the name.
bool isClosingToken(TokenKind k) {
  return k == tok::right_brace || k == tok::right_paren || k == tok::right_bracket || k == tok::semicolon ||
         k == tok::eof;
}

// Identifier-like kinds that are not reserved, so a contextual keyword still counts as a plain
// name.
bool isPlainName(TokenKind k) { return tokenHas(k, k_identifier_like) && !tokenHas(k, k_reserved); }

/// The next token of a peek run; `invalid` with no flags when it cannot be
/// scanned. The caller saves and restores the lexer around the run.
Token peekNext(Parser& p) {
  // Every call moves the lexer one token further, so repeated calls read the second and third
  // tokens ahead; nothing is restored here.
  ScanResult r = lookaheadToken(p.lexer);
  if (r.error != ErrorCode::none) {
    Token invalid{};
    invalid.kind = tok::invalid;
    return invalid;
  }
  return r.token;
}

// Most modifier checks below need the next token on the same line, so `declare` followed by a line
// break and then `class` is not read as a declaration.
bool sameLine(const Token& t) { return !hasLineBreakBefore(t); }

// Decides from the current token and a few peeked tokens, without consuming any of them for the
// caller. After `declare`, the switch looks at the token that follows it. For `declare abstract
// class C`, w is `abstract` and t1 is `class`, so the result is true. For `abstract declare class
// C`, t1 is `declare` and t2 is `class`, which is also true. For `declare abstract declare class`,
// t1 is `declare` and not `class`, so the result is false.
bool decideDeclarationStart(Parser& p) {
  TokenKind w = currentKind(p);
  bool after_declare = false;
  if (w == tok::kw_declare) {
    Token t = peekNext(p);
    if (t.kind == tok::invalid || !sameLine(t)) return false;
    w = t.kind;
    after_declare = true;
  }
  switch (w) {
    case tok::kw_abstract: {
      Token t1 = peekNext(p);
      if (t1.kind == tok::invalid || !sameLine(t1)) return false;
      if (t1.kind == tok::kw_declare && !after_declare) {
        Token t2 = peekNext(p);
        return t2.kind == tok::kw_class && sameLine(t2);
      }
      return t1.kind == tok::kw_class;
    }
    case tok::kw_class:
    case tok::kw_function:
    case tok::kw_var:
    case tok::kw_let:
      // These are declarations here only after `declare`; without it, the statement is left to the
      // ordinary parser.
      return after_declare;
    case tok::kw_const:
      // Without `declare`, `const` counts only before `enum`, and no line check is made for that
      // `enum`.
      return after_declare || peekNext(p).kind == tok::kw_enum;
    case tok::kw_enum:
      return true;
    case tok::kw_namespace:
    case tok::kw_type:
    case tok::kw_interface: {
      Token t = peekNext(p);
      // Needs a plain name on the same line, so `type = 1` or `interface` followed by a line break
      // stays an expression.
      return isPlainName(t.kind) && sameLine(t);
    }
    case tok::kw_module: {
      Token t = peekNext(p);
      // Unlike `namespace`, a string name is also accepted, as in `module "m"`.
      return sameLine(t) && (isPlainName(t.kind) || t.kind == tok::string_token);
    }
    case tok::kw_global:
      return peekNext(p).kind == tok::left_brace;
    case tok::kw_import: {
      // Only `declare import x =` is taken here; a plain `import` never is.
      if (!after_declare) return false;
      Token name = peekNext(p);
      if (!isPlainName(name.kind) || !sameLine(name)) return false;
      Token equal = peekNext(p);
      return equal.kind == tok::equal && sameLine(equal);
    }
    case tok::kw_async: {
      if (!after_declare) return false;
      Token function = peekNext(p);
      if (function.kind != tok::kw_function || !sameLine(function)) return false;
      // `declare async function* f()` too; TypeScript reads either.
      Token name = peekNext(p);
      if (name.kind == tok::star) name = peekNext(p);
      // The name after `function` (or after `*`) needs no same-line check.
      return isPlainName(name.kind);
    }
    default:
      return false;
  }
}

/// `intrinsic` alone, or an ordinary type.
NodeResult parseTypeAliasValue(Parser& p) {
  const Token& t = current(p);
  // Only an unescaped `intrinsic` is a candidate. If the next token could continue a type, as `[`
  // does in `intrinsic[]`, parseType reads the whole value instead.
  if (t.kind == tok::kw_intrinsic && (t.flags & has_escape) == 0) {
    TokenKind after = peekKind(p);
    switch (after) {
      case tok::question:
      case tok::left_bracket:
      case tok::dot:
      case tok::pipe:
      case tok::ampersand:
      case tok::less_than:
      case tok::shift_left:
      case tok::bang:
      case tok::kw_extends:
        break;
      default: {
        // `t` refers to the current token, which next() replaces, so its span is copied first.
        Span span = spanOf(t);
        if (Stepped s = next(p); !s.ok()) return s.result();
        return emit(p, draft::ts_intrinsic_keyword{}, span);
      }
    }
  }
  return parseType(p);
}

/// At `type`: `type Name<T> = Type` through its statement end.
NodeResult parseTypeAlias(Parser& p, bool declare, uint32_t start) {
  // `start` is where the whole statement began, including any `declare` already consumed by the
  // caller.
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult name = parseTsDeclarationName(p);
  if (!name.present()) return name;
  NodeIndex type_parameters = node_none;
  if (at(p, tok::less_than) || at(p, tok::shift_left)) {
    IndexResult r = parseTypeParameters(p);
    if (r.error != ErrorCode::none) return fail(r.error);
    type_parameters = r.index;
  }
  if (!at(p, tok::equal)) {
    return expected(p, "Expected '=' in the type alias declaration", "Write a type alias as 'type Name = Type'");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult value = parseTypeAliasValue(p);
  if (!value.present()) return value;
  // The end begins at the value's end; consumeStatementSemicolon may move it to cover a `;`.
  uint32_t end = spanAt(p, value.index()).end;
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(p,
              draft::ts_type_alias_declaration{
                  .id = name.index(), .tparams = type_parameters, .type = value.index(), .declare = declare},
              Span{start, end});
}

/// The heritage list of an interface: its range, or nothing after a report.
struct HeritageList {
  // Meaningful only when present is true.
  ExtraRange range;
  bool present;
  // When present is false, this carries the code that the caller passes to absentOr.
  ErrorCode error;
};

/// After `extends`: the comma-separated heritage names of an interface.
HeritageList parseInterfaceHeritage(Parser& p) {
  // Marks where this list's entries begin on the shared list_stack, so copyToExtra takes only the
  // heritage nodes pushed after it.
  ScratchMark mark(p, list_stack);
  for (;;) {
    NodeResult name = parseEntityName(p);
    if (!name.present()) return HeritageList{{0, 0}, false, name.error()};
    NodeIndex type_arguments = node_none;
    // Taken even after a line break: nothing else can follow a heritage name.
    if (at(p, tok::less_than) || at(p, tok::shift_left)) {
      // When parseTypeArguments returns no node without an error, this key records the failed
      // attempt at this position through rememberFailedSpeculation.
      uint64_t key = speculationKey(p, current(p).start, attempt_type_arguments, 3);
      IndexResult r = parseTypeArguments(p);
      if (r.error != ErrorCode::none) return HeritageList{{0, 0}, false, r.error};
      if (r.index == node_none) {
        if (ErrorCode e = rememberFailedSpeculation(key, p); e != ErrorCode::none)
          return HeritageList{{0, 0}, false, e};
      }
      type_arguments = r.index;
    }
    // The span runs from the name's start to the last consumed token, so it covers any type
    // arguments.
    Span span{spanAt(p, name.index()).start, p.previous_end};
    NodeResult heritage =
        emit(p, draft::ts_interface_heritage{.expression = name.index(), .targs = type_arguments}, span);
    if (!heritage.present()) return HeritageList{{0, 0}, false, heritage.error()};
    if (ErrorCode e = pushScratch(p, list_stack, heritage.index()); e != ErrorCode::none) {
      return HeritageList{{0, 0}, false, e};
    }
    // After a comma the loop requires another name, so `extends A, {` fails in parseEntityName.
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return HeritageList{{0, 0}, false, s.error};
  }
  ListResult list = copyToExtra(p, list_stack, mark);
  return HeritageList{list.range, !list.failed(), list.error};
}

/// The binding of a declaration's name at the current token; a private
/// name (a report already made) is named without its "#".
NodeResult emitDeclarationName(Parser& p, Token t) {
  Token named = t;
  // For a private name, the text starts after the `#`, while the node's span from spanOf(t) still
  // includes it.
  if (t.kind == tok::private_identifier_token) named.start = t.start + 1;
  StringRef name;
  if (ErrorCode e = identifierText(p, named, &name); e != ErrorCode::none) return fail(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::binding_identifier{.name = name}, spanOf(t));
}

}  // namespace

NodeResult parseDeclarationName(Parser& p) {
  Token t = current(p);
  // Plain identifiers skip the check. Any other token is checked by checkBindingIdentifier, and if
  // no hard error comes back it is still used as the name, unless it is a closing token.
  if (t.kind != tok::identifier_token) {
    if (ErrorCode e = checkBindingIdentifier(p, t.kind, t.start, t.end); e != ErrorCode::none) return fail(e);
    if (isClosingToken(t.kind)) return NodeResult::absent();
  }
  return emitDeclarationName(p, t);
}

NodeResult parseTsDeclarationName(Parser& p) {
  Token t = current(p);
  // The same as parseDeclarationName, except that TypeScript's naming rules decide which tokens
  // are checked.
  if (needsTsNameCheck(p, t.kind)) {
    if (ErrorCode e = checkTsName(p, t.kind, t.start, t.end); e != ErrorCode::none) return fail(e);
    if (isClosingToken(t.kind)) return NodeResult::absent();
  }
  return emitDeclarationName(p, t);
}

bool isTsDeclarationStart(Parser& p) {
  // Outside TypeScript the answer is false without scanning; otherwise the lexer is restored, so
  // the decision consumes nothing.
  if (!isTypeScript(p)) return false;
  LookaheadState saved = saveLookahead(p);
  bool yes = decideDeclarationStart(p);
  restoreLookahead(p, saved);
  return yes;
}

NodeResult parseTsDeclaration(Parser& p) {
  // The node's span starts at the first modifier.
  const uint32_t start = current(p).start;
  bool declare = false;
  bool abstract = false;
  bool is_const = false;
  if (at(p, tok::kw_declare)) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    declare = true;
  }
  if (at(p, tok::kw_abstract)) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    abstract = true;
    // A second `declare` is taken only after `abstract` and only if none came before, matching
    // decideDeclarationStart.
    if (at(p, tok::kw_declare) && !declare) {
      if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
      declare = true;
    }
  }
  // `const` is consumed only before `enum`; in `declare const x`, it is left for
  // parseVariableDeclaration.
  if (at(p, tok::kw_const) && peekKind(p) == tok::kw_enum) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    is_const = true;
  }

  // Everything inside a `declare` declaration is ambient; only that bit is
  // given back, the others stay as the callee left them.
  const uint8_t ambient_on_entry = p.type_context_flags & in_ambient_context;
  const uint8_t async_on_entry = p.context_flags & in_async;
  const uint8_t declared_async = p.declared_async;
  if (declare) {
    p.type_context_flags |= in_ambient_context;
    // Ambient code is no async code: TypeScript reads `await` there as an
    // operator only to report it, and before a line end as a name.
    if (async_on_entry != 0) p.declared_async = 1;
    p.context_flags &= static_cast<uint8_t>(~in_async);
  }
  NodeResult result = NodeResult::absent();
  switch (currentKind(p)) {
    case tok::kw_function:
      result = parseFunction(p, FunctionOptions{.declare = declare}, start, true);
      break;
    case tok::kw_var:
    case tok::kw_let:
    case tok::kw_const:
      result = parseVariableDeclaration(p, false, declare, start, true);
      break;
    case tok::kw_class: {
      // The third and fourth fields carry the declare and abstract modifiers.
      ClassOptions options{0, 0, static_cast<uint8_t>(declare ? 1 : 0), static_cast<uint8_t>(abstract ? 1 : 0)};
      result = parseClass(p, options, start, true, ExtraRange{0, 0});
      break;
    }
    case tok::kw_async:
      // `declare async function` consumes `async` here, so parseFunction starts at `function` with
      // async set.
      if (Stepped s = advancePastKeyword(p); !s.ok()) {
        result = s.result();
        break;
      }
      result = parseFunction(p, FunctionOptions{.async = true, .declare = declare}, start, true);
      break;
    case tok::kw_enum:
      result = parseTsEnumForm(p, is_const, declare, start);
      break;
    case tok::kw_import:
      if (Stepped s = advancePastKeyword(p); !s.ok()) {
        result = s.result();
        break;
      }
      result = parseImportAlias(p, start, false);
      break;
    case tok::kw_namespace:
    case tok::kw_module:
      // The keyword kind tells parseTsModuleDeclaration whether `namespace` or `module` was
      // written.
      result = parseTsModuleDeclaration(p, declare, start, enumFromToken<ModuleKeyword>(currentKind(p)));
      break;
    case tok::kw_global:
      result = parseTsGlobalDeclaration(p, declare, start);
      break;
    case tok::kw_type:
      result = parseTypeAlias(p, declare, start);
      break;
    case tok::kw_interface:
      result = parseTsInterfaceDeclaration(p, declare, start);
      break;
    default:
      // Unreachable after isTsDeclarationStart; say so rather than loop.
      result = expected(p, "Expected a declaration after 'declare'");
      break;
  }
  // Runs on every path, errors included, because each case breaks out of the switch. Only the
  // ambient bit returns to its entry value; other type-context bits stay as the callee set them.
  p.type_context_flags = static_cast<uint8_t>((p.type_context_flags & ~in_ambient_context) | ambient_on_entry);
  // OR-ing restores in_async when it was set on entry; when it was not, the callee's flags stand
  // unchanged.
  p.context_flags = static_cast<uint8_t>(p.context_flags | async_on_entry);
  p.declared_async = declared_async;
  return result;
}

NodeResult parseTsInterfaceDeclaration(Parser& p, bool declare, uint32_t start) {
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult name = parseTsDeclarationName(p);
  if (!name.present()) return name;
  NodeIndex type_parameters = node_none;
  if (at(p, tok::less_than) || at(p, tok::shift_left)) {
    IndexResult r = parseTypeParameters(p);
    if (r.error != ErrorCode::none) return fail(r.error);
    type_parameters = r.index;
  }
  ExtraRange heritage{0, 0};
  // The heritage range stays {0, 0} when there is no `extends`.
  if (at(p, tok::kw_extends)) {
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    HeritageList list = parseInterfaceHeritage(p);
    // A heritage failure ends the interface with no node, or with the hard error if one came back.
    if (!list.present) return absentOr(list.error);
    heritage = list.range;
  }
  if (!at(p, tok::left_brace)) {
    return expected(p, "Expected '{' to start the interface body", "Write an interface body as '{ name: Type; }'");
  }
  NodeResult body = parseTypeLiteral(p);
  if (!body.present()) return body;
  // The object type's node has the body's layout (the member range in words
  // 0-1) and span; relabel it rather than append a copy.
  nodeAt(p, body.index()).kind = NodeKind::ts_interface_body;
  // The declaration ends at previous_end, which is the end of the body's closing brace.
  return emit(p,
              draft::ts_interface_declaration{.id = name.index(),
                                              .tparams = type_parameters,
                                              .extends = heritage,
                                              .body = body.index(),
                                              .declare = declare},
              Span{start, p.previous_end});
}

NodeResult parseImportAlias(Parser& p, uint32_t start, bool type_only) {
  // The alias name follows binding-identifier rules, unlike the type alias, which uses
  // TypeScript's name check.
  NodeResult name = parseDeclarationName(p);
  if (!name.present()) return name;
  if (!at(p, tok::equal)) {
    return expected(p, "Expected '=' in the import alias declaration",
                    "Write an import alias as 'import x = N.y' or 'import x = require(\"m\")'");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();

  NodeIndex reference = node_none;
  bool external = false;
  // `require` is external only when `(` follows; `import x = require.y` takes the qualified-name
  // branch.
  if (at(p, tok::kw_require) && peekKind(p) == tok::left_paren) {
    external = true;
    uint32_t require_start = current(p).start;
    if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
    if (Stepped s = next(p); !s.ok()) return s.result();  // the `(` peeked above
    NodeResult specifier = parseStringLiteral(p);
    if (!specifier.present()) return specifier;
    // Only one string literal may sit between the parentheses.
    if (!at(p, tok::right_paren)) {
      return expected(p, "Expected ')' to close the 'require' call");
    }
    uint32_t end = current(p).end;
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult r =
        emit(p, draft::ts_external_module_reference{.specifier = specifier.index()}, Span{require_start, end});
    if (!r.present()) return r;
    reference = r.index();
  } else {
    // Named as TypeScript names types: a module's `await` is the checks'.
    Token t = current(p);
    if (needsTsNameCheck(p, t.kind)) {
      if (ErrorCode e = checkTsName(p, t.kind, t.start, t.end, false); e != ErrorCode::none) return fail(e);
      if (isClosingToken(t.kind)) return NodeResult::absent();
    }
    StringRef text;
    if (ErrorCode e = identifierText(p, t, &text); e != ErrorCode::none) return fail(e);
    if (t.kind == tok::private_identifier_token) text.start = t.start + 1;
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult first = emit(p, draft::identifier_reference{.name = text}, spanOf(t));
    if (!first.present()) return first;
    // Reads any `.name` parts after the first, as in `N.y.z`.
    NodeResult r = parseQualifiedNameRest(p, first.index(), true);
    if (!r.present()) return r;
    reference = r.index();
  }
  const uint32_t reference_end = spanAt(p, reference).end;
  // The report does not stop parsing: unless it returns an error code, the node is still built
  // with type_only set.
  if (type_only && !external) {
    if (ErrorCode e = report(p, Span{start, reference_end}, "An import alias cannot use 'import type'",
                             "Remove 'type', or use 'import type x from \"m\"'");
        e != ErrorCode::none) {
      return fail(e);
    }
  }
  uint32_t end = reference_end;
  // As with type aliases, a `;` may move the end past the reference.
  if (NodeResult r = consumeStatementSemicolon(p, &end); !r.present()) return r;
  return emit(
      p, draft::ts_import_equals_declaration{.id = name.index(), .module_reference = reference, .type_only = type_only},
      Span{start, end});
}

}  // namespace zelk
