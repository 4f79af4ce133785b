// Class declarations and expressions: TypeScript's leading `abstract` and
// `declare`, the name, type parameters, `extends` and `implements`, and the
// body, whose members class_members.cc parses. Also the decorated entries:
// decorators before a class statement, before `export`, and in expression
// position. Any member that gives no node ends the whole class.
#include "zelk/parser/classes.h"

#include "zelk/parser/functions.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/modules.h"
#include "zelk/parser/speculation.h"

namespace zelk {
namespace {

/// Reports a keyword written with escapes; the diagnostic alone goes on.
ErrorCode checkEscapedKeyword(Parser& p) {
  const Token& t = current(p);
  // A clear has_escape bit means the keyword was spelled plainly, so there is nothing to report
  // and callers go on.
  if ((t.flags & has_escape) == 0) return ErrorCode::none;
  return reportEscapedKeyword(p, spanOf(t));
}

/// Gives back in_ambient_context on every way out.
class AmbientScope {
 public:
  // Only the in_ambient_context bit is saved, not the whole flags byte, so other type-context bits
  // changed inside the scope are left as they stand.
  explicit AmbientScope(Parser& p) : p_(p), saved_(p.type_context_flags & in_ambient_context) {}
  AmbientScope(const AmbientScope&) = delete;
  AmbientScope& operator=(const AmbientScope&) = delete;
  ~AmbientScope() {
    // Clears the bit and then ORs the saved bit back. If it was 0 on entry and parseClass set it
    // for `declare class`, it is 0 again after any return, including the early failure returns.
    p_.type_context_flags = static_cast<uint8_t>((p_.type_context_flags & ~in_ambient_context) | saved_);
  }

 private:
  // Held by reference, so the scope must not outlive the parser it restores.
  Parser& p_;
  uint8_t saved_;
};

/// Whether the current token names the class.
bool isClassName(Parser& p) {
  TokenKind kind = currentKind(p);
  // `extends` is identifier-like, but here it must open the heritage clause, so `class extends B
  // {}` has no name.
  if (!tokenHas(kind, k_identifier_like) || kind == tok::kw_extends) return false;
  // In TypeScript, `implements` names the class only when the next token is not identifier-like.
  // `class implements {}` is named "implements", while in `class implements I {}` the word opens
  // the clause, and the declaration is then reported as nameless.
  if (kind == tok::kw_implements && isTypeScript(p)) return !tokenHas(peekKind(p), k_identifier_like);
  return true;
}

NodeResult parseClassName(Parser& p) {
  // Taken by value because next() moves the current token; the copy still gives the name's span
  // for the node after the advance.
  Token t = current(p);
  // Plain identifier tokens skip the check. Only reserved words are checked, along with `await`
  // inside async code or a module and `yield` inside a generator.
  if (t.kind != tok::identifier_token &&
      (tokenHas(t.kind, k_reserved) ||
       (t.kind == tok::kw_await && ((p.context_flags & in_async) != 0 || isModule(p))) ||
       (t.kind == tok::kw_yield && (p.context_flags & in_generator) != 0))) {
    // Only a non-none code stops the parse; otherwise the keyword is still read as the name.
    if (ErrorCode e = checkBindingIdentifier(p, t.kind, t.start, t.end); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  StringRef name;
  if (ErrorCode e = identifierText(p, t, &name); e != ErrorCode::none) return NodeResult::failure(e);
  // The name is consumed before the node is emitted, and the node's span comes from the saved
  // token.
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::binding_identifier{.name = name}, spanOf(t));
}

/// `implements A, B.C<D>`: the clauses, gathered on the list stack.
ListResult parseImplementsClauses(Parser& p, bool* present) {
  *present = false;
  // Marks the current top of list_stack; copyToExtra at the end moves only the clauses pushed
  // after this mark.
  ScratchMark mark(p, list_stack);
  for (;;) {
    // Each clause starts with an entity name such as `C` or `D.E`. A missing name ends the list
    // with that result's error.
    NodeResult name = parseEntityName(p);
    if (!name.present()) return ListResult{{0, 0}, name.error()};
    // Read after the name, so the speculation key below names the spot where type arguments would
    // begin.
    uint32_t at_start = current(p).start;
    IndexResult arguments{node_none, ErrorCode::none};
    // A `<<` token also opens type arguments, since its first `<` starts the list.
    if (at(p, tok::less_than) || at(p, tok::shift_left)) {
      arguments = parseTypeArguments(p);
      if (arguments.error != ErrorCode::none) return ListResult{{0, 0}, arguments.error};
    }
    // Runs both when no `<` followed the name and when parseTypeArguments gave no node without an
    // error; either way a failed type-argument attempt at at_start is recorded.
    if (arguments.index == node_none) {
      if (ErrorCode e = rememberFailedSpeculation(speculationKey(p, at_start, attempt_type_arguments, 3), p);
          e != ErrorCode::none) {
        return ListResult{{0, 0}, e};
      }
    }
    // Goes from the start of the name to the end of the type arguments if there are any, or else
    // to the end of the name. For `D.E<F>` it runs from `D` through `>`.
    Span span{spanAt(p, name.index()).start,
              arguments.index != node_none ? spanAt(p, arguments.index).end : spanAt(p, name.index()).end};
    NodeResult clause = emit(p, draft::ts_class_implements{.expression = name.index(), .targs = arguments.index}, span);
    if (!clause.present()) return ListResult{{0, 0}, clause.error()};
    if (ErrorCode e = pushScratch(p, list_stack, clause.index()); e != ErrorCode::none) return ListResult{{0, 0}, e};
    // A comma means another clause follows; any other token, usually `{`, ends the list.
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return ListResult{{0, 0}, s.error};
  }
  *present = true;
  return copyToExtra(p, list_stack, mark);
}

}  // namespace

bool isAbstractOrDeclareClassStart(Parser& p) {
  TokenKind kind = currentKind(p);
  // Only `declare` or `abstract` can lead into a class here; any other current token answers false
  // at once.
  if (kind != tok::kw_declare && kind != tok::kw_abstract) return false;
  // Lookahead scans ahead without consuming. Every path leaves the loop by break and reaches the
  // restore, so the token stream is unchanged afterwards.
  LookaheadState saved = saveLookahead(p);
  // Each word may appear once. `declare abstract class` answers true, while `abstract abstract
  // class` breaks at the second `abstract` and answers false.
  bool seen_declare = kind == tok::kw_declare;
  bool seen_abstract = kind == tok::kw_abstract;
  bool answer = false;
  for (;;) {
    ScanResult r = lookaheadToken(p.lexer);
    // A lexer error or a line break before the next token stops the scan with false, so `declare`
    // followed by a newline and then `class` is not a class start.
    if (r.error != ErrorCode::none || hasLineBreakBefore(r.token)) break;
    if (r.token.kind == tok::kw_class) {
      answer = true;
      break;
    }
    if (r.token.kind == tok::kw_declare && !seen_declare) {
      seen_declare = true;
    } else if (r.token.kind == tok::kw_abstract && !seen_abstract) {
      seen_abstract = true;
    } else {
      break;
    }
  }
  restoreLookahead(p, saved);
  return answer;
}

NodeResult parseClass(Parser& p, ClassOptions& options, uint32_t start, bool start_given, ExtraRange decorators) {
  // Without a given start, the span begins at the current token, which can be `abstract` or
  // `declare` rather than `class`.
  if (!start_given) start = current(p).start;
  // Created before the ambient bit can be set below, so the bit is restored on every return from
  // this function.
  AmbientScope ambient(p);
  bool is_abstract = options.is_abstract != 0;
  bool is_declare = options.is_declare != 0;
  // Lookahead has already confirmed that only `declare`/`abstract` words come before `class`. That
  // is why the loop treats every non-`abstract` token it consumes as `declare`.
  if (isTypeScript(p) && options.is_expression == 0 && isAbstractOrDeclareClassStart(p)) {
    while (!at(p, tok::kw_class)) {
      if (at(p, tok::kw_abstract)) {
        is_abstract = true;
      } else {
        is_declare = true;
      }
      // An escaped modifier word is reported; only a failing report stops the parse.
      if (ErrorCode e = checkEscapedKeyword(p); e != ErrorCode::none) return NodeResult::failure(e);
      if (Stepped s = next(p); !s.ok()) return s.result();
    }
  }
  // Set here so the whole head and every member is parsed as ambient; AmbientScope undoes it on
  // exit.
  if (is_declare) p.type_context_flags |= in_ambient_context;
  if (!at(p, tok::kw_class)) return expected(p, "Expected 'class'");
  if (ErrorCode e = checkEscapedKeyword(p); e != ErrorCode::none) return NodeResult::failure(e);
  if (Stepped s = next(p); !s.ok()) return s.result();

  // A class after `export default` is not marked as an expression even when is_expression is set.
  const bool expression = options.is_expression != 0 && options.is_export_default == 0;
  // Reported, but parsing goes on. For `if (x) class A {}` the span runs from `class` at 7 to the
  // end of the name `A` at 14, since current(p) is the token after `class`.
  if (!expression && (p.context_flags & in_single_statement) != 0) {
    if (ErrorCode e = report(p, Span{start, current(p).end},
                             "Classes can only be declared at the top level or inside a block", hints::wrap_in_block);
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }

  NodeIndex id = node_none;
  if (isClassName(p)) {
    NodeResult name = parseClassName(p);
    if (!name.present()) return name;
    id = name.index();
  } else if (options.is_expression == 0 && options.is_export_default == 0) {
    return reported(p, spanOf(current(p)), "A class declaration without the 'default' modifier must have a name",
                    "Add a name after 'class'");
  }

  NodeIndex type_parameters = node_none;
  // Type parameters are read only in TypeScript; the `<<` case is accepted as in the implements
  // clauses.
  if (isTypeScript(p) && (at(p, tok::less_than) || at(p, tok::shift_left))) {
    IndexResult list = parseTypeParameters(p);
    if (list.error != ErrorCode::none) return NodeResult::failure(list.error);
    type_parameters = list.index;
  }

  NodeIndex super_class = node_none;
  NodeIndex super_type_arguments = node_none;
  if (at(p, tok::kw_extends)) {
    if (ErrorCode e = checkEscapedKeyword(p); e != ErrorCode::none) return NodeResult::failure(e);
    if (Stepped s = next(p); !s.ok()) return s.result();
    // The heritage is a left-hand-side expression, so `B.c(d)` is accepted whole as the
    // superclass.
    NodeResult heritage = parseLeftHandSideExpression(p, 0);
    if (!heritage.present()) return heritage;
    super_class = heritage.index();
    if (isTypeScript(p)) {
      // When the expression parser has already built `B<T>` as an instantiation expression, it is
      // split into super_class `B` and super_targs `<T>`. `f<T>()` stays a call that carries its
      // own type arguments.
      if (kindAt(p, super_class) == NodeKind::ts_instantiation_expression) {
        const Node& instantiation = nodeAt(p, super_class);
        super_type_arguments = fields::ts_instantiation_expression::targs.get(instantiation);
        super_class = fields::ts_instantiation_expression::expression.get(instantiation);
      } else if (at(p, tok::less_than) || at(p, tok::shift_left)) {
        NodeResult arguments = tryParseTypeArguments(p);
        if (arguments.failed()) return arguments;
        super_type_arguments = arguments.index();
      }
    }
  }

  ExtraRange implements{0, 0};
  if (isTypeScript(p) && at(p, tok::kw_implements)) {
    if (ErrorCode e = checkEscapedKeyword(p); e != ErrorCode::none) return NodeResult::failure(e);
    if (Stepped s = next(p); !s.ok()) return s.result();
    bool present = false;
    ListResult clauses = parseImplementsClauses(p, &present);
    if (clauses.failed()) return NodeResult::failure(clauses.error);
    // An implements list that yields no clause makes the whole class absent.
    if (!present) return NodeResult::absent();
    implements = clauses.range;
  }

  if (!at(p, tok::left_brace)) return expected(p, "Expected '{' to start the class body");
  uint32_t body_start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // Members are gathered on statement_stack above this mark and are copied out into the body's
  // range once `}` is reached.
  ScratchMark members(p, statement_stack);
  for (;;) {
    TokenKind kind = currentKind(p);
    if (kind == tok::right_brace) break;
    // Stray semicolons give no member, so `class A { ; ; }` has an empty body.
    if (kind == tok::semicolon) {
      if (Stepped s = next(p); !s.ok()) return s.result();
      continue;
    }
    // End of file before `}` is reported at the end position. For `class A {` that is 9-9,
    // whatever the last member was.
    if (kind == tok::eof) {
      return expected(p, "Expected '}' to close the class body",
                      "Check that every '{' in the class has a matching '}'");
    }
    NodeResult member = parseClassMember(p);
    if (!member.present()) return member;
    if (ErrorCode e = pushScratch(p, statement_stack, member.index()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  // Read before the `}` is consumed, so both the body span and the class span end at that brace.
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  ListResult list = copyToExtra(p, statement_stack, members);
  if (list.failed()) return NodeResult::failure(list.error);
  NodeResult body = emit(p, draft::class_body{.members = list.range}, Span{body_start, end});
  if (!body.present()) return body;
  return emit(p,
              draft::class_definition{.decos = decorators,
                                      .id = id,
                                      .tparams = type_parameters,
                                      .super_class = super_class,
                                      .super_targs = super_type_arguments,
                                      .implements = implements,
                                      .body = body.index(),
                                      .expression = expression,
                                      .abstract = is_abstract,
                                      .declare = is_declare},
              Span{start, end});
}

NodeResult parseClassExpression(Parser& p, ClassOptions options, uint64_t start) {
  // Bit 32 carries the given flag and the low 32 bits carry the start. For example, (1 << 32) | 15
  // starts the class at 15, while 0 starts it at the current token.
  return parseClass(p, options, static_cast<uint32_t>(start), ((start >> 32) & 1) != 0, ExtraRange{0, 0});
}

NodeResult parseDecoratedClassExpression(Parser& p, ClassOptions options) {
  // Taken before the decorators, so the class span covers the `@`.
  uint32_t start = current(p).start;
  DecoratorList decorators = parseDecorators(p, ExtraRange{0, 0});
  // If no decorator list is produced, the result is absent or carries that error.
  if (decorators.present == 0) return absentOr(decorators.error);
  return parseClass(p, options, start, true, decorators.range);
}

NodeResult parseDecoratedClassDeclaration(Parser& p, ExtraRange decorators) {
  // Current token is `export`, so the export node's span starts there; parseClass then starts the
  // class itself at its own first token.
  uint32_t start = current(p).start;
  if (ErrorCode e = checkEscapedKeyword(p); e != ErrorCode::none) return NodeResult::failure(e);
  if (Stepped s = next(p); !s.ok()) return s.result();
  bool is_default = false;
  if (at(p, tok::kw_default)) {
    is_default = true;
    if (ErrorCode e = checkEscapedKeyword(p); e != ErrorCode::none) return NodeResult::failure(e);
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  // Decorators on both sides of `export` are merged into one list and the later ones are reported,
  // though parsing continues. For `@d export @e class A {}` the report spans `@e` at 10-12.
  if (at(p, tok::at)) {
    uint32_t count_before = decorators.count;
    DecoratorList merged = parseDecorators(p, decorators);
    if (merged.present == 0) return absentOr(merged.error);
    decorators = merged.range;
    // The merged list keeps the earlier decorators first, so the entry at count_before is the
    // first one found after `export`.
    NodeIndex first_after = p.tree.extra.data[decorators.start + count_before];
    if (ErrorCode e = report(p, spanAt(p, first_after),
                             "Decorators may not appear after 'export' or 'export default' if they also appear before "
                             "'export'",
                             "Keep the decorators on one side of 'export'");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  // Accepts `class`, or in TypeScript an `abstract`/`declare` lead-in. For `@d export function f()
  // {}` the error falls on `function` at 10-18.
  if (!at(p, tok::kw_class) && !(isTypeScript(p) && isAbstractOrDeclareClassStart(p))) {
    return expected(p, "Expected 'class' after the decorators");
  }
  // Not an expression; the second byte marks export default, which lets the name be left out.
  ClassOptions options{0, static_cast<uint8_t>(is_default ? 1 : 0), 0, 0};
  NodeResult result = parseClass(p, options, 0, false, decorators);
  if (!result.present()) return result;
  NodeIndex cls = result.index();
  // Runs from `export` to the end of the class, which covers the class body's closing brace.
  Span span{start, spanAt(p, cls).end};
  if (is_default) return emit(p, draft::export_default_declaration{.declaration = cls}, span);
  return emit(p,
              draft::export_named_declaration{
                  .declaration = cls, .specifiers = ExtraRange{0, 0}, .attributes = ExtraRange{0, 0}},
              span);
}

// ---------------------------------------------------------------------------
// The entry points the statement and expression parsers call.

NodeResult parseClassExpression(Parser& p) { return parseClassExpression(p, ClassOptions{1, 0, 0, 0}, 0); }

NodeResult parseDecoratedClassExpression(Parser& p) {
  // The first byte sets is_expression, so the name is optional and the node is marked as an
  // expression.
  return parseDecoratedClassExpression(p, ClassOptions{1, 0, 0, 0});
}

NodeResult parseClassDeclaration(Parser& p) {
  // All-zero options describe a plain declaration, which must be named.
  ClassOptions options{};
  return parseClass(p, options, 0, false, ExtraRange{0, 0});
}

NodeResult parseDecoratedStatement(Parser& p, StatementListKind list_kind) {
  // Taken at the first `@`, so an undecorated-export class span includes its decorators.
  uint32_t start = current(p).start;
  DecoratorList decorators = parseDecorators(p, ExtraRange{0, 0});
  if (decorators.present == 0) return absentOr(decorators.error);
  NodeResult result = NodeResult::absent();
  // Decorators followed by `export` take the export path, which wraps the class in an export node.
  if (at(p, tok::kw_export)) {
    result = parseDecoratedClassDeclaration(p, decorators.range);
  } else {
    ClassOptions options{};
    result = parseClass(p, options, start, true, decorators.range);
  }
  // Each outcome, including an absent one, goes through checkModuleItemPlacement with the list
  // kind from the caller.
  return checkModuleItemPlacement(p, result, list_kind);
}

}  // namespace zelk
