// One member of a class body: its decorators, the static block, the
// modifier words and the test that turns one into the key, the key itself,
// TypeScript's `?` and `!`, constructor recognition, and the three
// completions (method, field, index signature). Returning no node ends the
// whole class, so only errors after which the member cannot be built do so.
#include <string_view>

#include "zelk/parser/classes.h"
#include "zelk/parser/functions.h"

namespace zelk {
namespace {

/// What the member's head gathered before its form is known.
struct ClassMemberHead {
  // Offset of the member's first token, taken before any decorators are parsed, so the spans of
  // methods, fields and index signatures start at the first decorator when there is one.
  uint32_t start = 0;
  // Range into p.tree.extra.data. A count of 0 means no decorators. Otherwise the entry at start
  // is the first decorator's node, which static blocks and index signatures use to place their
  // error.
  ExtraRange decorators{0, 0};
  bool is_static = false;
  Accessibility access = Accessibility::none;
  bool is_abstract = false;
  bool is_override = false;
  bool is_readonly = false;
  bool is_declare = false;
  bool is_accessor = false;
  bool is_async = false;
  bool generator = false;
  // Starts as method. A `get` or `set` modifier replaces it, and parseClassMember changes it to
  // constructor only for a non-static, unbracketed key spelled "constructor" whose kind is still
  // method.
  MethodKind kind = MethodKind::method;
  // Stays node_none on the index-signature path, which returns before any key is parsed.
  NodeIndex key = node_none;
  // Set only for a bracketed key, and plainKeyName then gives nothing. So `["prototype"]` never
  // matches the name checks, even though its expression is a string.
  bool computed = false;
  // Only TypeScript sets optional or definite, and since they are tested with else-if, a member
  // never gets both.
  bool optional = false;
  bool definite = false;
  // completeField uses this as the field's end when it has no annotation, initializer or
  // semicolon, so `x?` ends after the `?`.
  uint32_t key_end = 0;  // the key, or the `?`/`!` after it
};

/// Gives back in_generator and in_async on every way out.
class GeneratorAsyncScope {
 public:
  // Only the two bits are changed: both are cleared, then each is set from its argument. Every
  // other bit of context_flags stays as it was, while saved_ keeps the whole byte.
  GeneratorAsyncScope(Parser& p, bool generator, bool async) : p_(p), saved_(p.context_flags) {
    p.context_flags = static_cast<uint8_t>((p.context_flags & ~(in_generator | in_async)) |
                                           (generator ? in_generator : 0) | (async ? in_async : 0));
  }
  GeneratorAsyncScope(const GeneratorAsyncScope&) = delete;
  GeneratorAsyncScope& operator=(const GeneratorAsyncScope&) = delete;
  // Restores only the two bits from saved_, so other flags changed inside the scope survive.
  // Because it is a destructor, the early returns in completeMethod restore the bits too.
  ~GeneratorAsyncScope() {
    p_.context_flags =
        static_cast<uint8_t>((p_.context_flags & ~(in_generator | in_async)) | (saved_ & (in_generator | in_async)));
  }
  /// The bits of the code around.
  uint8_t outer() const { return saved_; }

 private:
  Parser& p_;
  uint8_t saved_;
};

// Callers treat a result other than ErrorCode::none as fatal and return it as a failure. With none
// they go on, so several problems can be reported for one member.
ErrorCode reportAtKey(Parser& p, const ClassMemberHead& h, std::string_view message, std::string_view hint) {
  return report(p, spanAt(p, h.key), message, hint);
}

/// The key's name when it is written without brackets: an identifier name,
/// or a string's value. Empty for every other key.
std::string_view plainKeyName(const Parser& p, const ClassMemberHead& h) {
  // A bracketed key has no plain name, whatever its expression is.
  if (h.computed) return {};
  NodeKind kind = kindAt(p, h.key);
  // Numbers and private names give empty too. So `static 'prototype'` and `static prototype` both
  // match "prototype" in the callers' checks, while `static #prototype` does not.
  if (kind != NodeKind::identifier_name && kind != NodeKind::string_literal) return {};
  return textOf(p.tree, nameText(p, h.key));
}

/// The key as written in the source, for messages.
std::string_view keySource(const Parser& p, const ClassMemberHead& h) {
  // Raw source between the key node's start and end. A string key keeps its quotes (`'a b'`), and
  // a computed key shows only the inner expression, because h.key is the expression node.
  Span span = spanAt(p, h.key);
  return std::string_view(p.source + span.start, span.end - span.start);
}

/// Modifier words; the TypeScript ones only count in TypeScript.
bool isModifierCandidate(const Parser& p, TokenKind kind) {
  // static, async, get, set and accessor are candidates in every dialect. Outside TypeScript the
  // other words fall through to parseMemberKey as ordinary names.
  switch (kind) {
    case tok::kw_async:
    case tok::kw_get:
    case tok::kw_set:
    case tok::kw_accessor:
    case tok::kw_static:
      return true;
    case tok::kw_declare:
    case tok::kw_abstract:
    case tok::kw_override:
    case tok::kw_readonly:
    case tok::kw_public:
    case tok::kw_private:
    case tok::kw_protected:
      return isTypeScript(p);
    default:
      return false;
  }
}

/// Whether the candidate word at the current token is the member's key
/// rather than a modifier.
bool candidateIsKey(Parser& p, const ClassMemberHead& h) {
  // An escaped word is always the key. Once `accessor` has been recorded, any following candidate
  // word is the key as well.
  const Token& t = current(p);
  if ((t.flags & has_escape) != 0 || h.is_accessor) return true;
  Token after = peekToken(p);
  bool can_follow = tokenHas(after.kind, k_identifier_like) || tokenHas(after.kind, k_numeric) ||
                    after.kind == tok::string_token || after.kind == tok::private_identifier_token ||
                    after.kind == tok::left_bracket || after.kind == tok::star;
  // If the next token cannot start a key, the word is the name: `get()` is a method named get, and
  // `static = 1` is a field named static.
  if (!can_follow) return true;
  bool get_or_set = t.kind == tok::kw_get || t.kind == tok::kw_set;
  if (after.kind == tok::star && get_or_set) return true;
  // For words other than get, set and static, a line break before the next token makes the word
  // the key. So `async` followed by a newline and `foo(){}` reads `async` as the member name.
  if (!get_or_set && t.kind != tok::kw_static && hasLineBreakBefore(after)) return true;
  // A word whose flag is already set becomes the key. In `static static(){}` the second static is
  // the name, and in `get async(){}` the async follows a get, so it names the getter.
  switch (t.kind) {
    case tok::kw_static:
      return h.is_static;
    case tok::kw_public:
    case tok::kw_private:
    case tok::kw_protected:
      return h.access != Accessibility::none;
    case tok::kw_async:
    case tok::kw_get:
    case tok::kw_set:
      return h.kind != MethodKind::method || h.is_async;
    case tok::kw_override:
      return h.is_override;
    case tok::kw_readonly:
      return h.is_readonly;
    case tok::kw_abstract:
      return h.is_abstract;
    case tok::kw_declare:
      return h.is_declare;
    default:
      return false;
  }
}

// Modifier order is not checked here. `readonly static` and `static readonly` record the same
// flags, and for access words the last one seen wins.
void recordModifier(ClassMemberHead& h, TokenKind kind) {
  switch (kind) {
    case tok::kw_static:
      h.is_static = true;
      break;
    case tok::kw_public:
    case tok::kw_private:
    case tok::kw_protected:
      h.access = enumFromToken<Accessibility>(kind);
      break;
    case tok::kw_async:
      h.is_async = true;
      break;
    case tok::kw_get:
    case tok::kw_set:
      h.kind = enumFromToken<MethodKind>(kind);
      break;
    case tok::kw_override:
      h.is_override = true;
      break;
    case tok::kw_readonly:
      h.is_readonly = true;
      break;
    case tok::kw_abstract:
      h.is_abstract = true;
      break;
    case tok::kw_declare:
      h.is_declare = true;
      break;
    case tok::kw_accessor:
      h.is_accessor = true;
      break;
    default:
      break;
  }
}

/// `static { ... }`. Sets *abandoned (and gives no node) when the block
/// cannot be finished; the member is then parsed on from the current token.
NodeResult parseStaticBlock(Parser& p, const ClassMemberHead& h, bool* abandoned) {
  *abandoned = false;
  // The decorator is reported at the first decorator's node, but parsing goes on unless report
  // returns an error.
  if (h.decorators.count != 0) {
    if (ErrorCode e =
            report(p, spanAt(p, p.tree.extra.data[h.decorators.start]), "Decorators cannot be applied to static blocks",
                   "Remove the decorator, or apply it to a method or field instead");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  if ((current(p).flags & has_escape) != 0) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(current(p))); e != ErrorCode::none) return NodeResult::failure(e);
  }
  // *abandoned is set only now, so a failure from the decorator or escape checks above comes back
  // with *abandoned false and ends the member.
  uint32_t start = current(p).start;
  *abandoned = true;
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (!at(p, tok::left_brace)) return expected(p, "Expected '{' to start the static block");
  if (Stepped s = next(p); !s.ok()) return s.result();
  uint8_t saved = p.context_flags;
  // The block's statements run with in_async set and in_generator and return_allowed cleared. No
  // scope object restores the flags here, so every exit below restores them by hand.
  p.context_flags = static_cast<uint8_t>((saved & ~(in_generator | in_async | return_allowed)) | in_async);
  ListResult statements = parseStatementList(p, stop_right_brace, list_nested);
  // A failed statement list clears *abandoned, so parseClassMember returns the failure instead of
  // going on with the member.
  if (statements.failed()) {
    p.context_flags = saved;
    *abandoned = false;
    return NodeResult::failure(statements.error);
  }
  // A missing `}` leaves *abandoned true. If expected() gives no failure, parseClassMember parses
  // a member from wherever the statement list stopped.
  if (!at(p, tok::right_brace)) {
    p.context_flags = saved;
    return expected(p, "Expected '}' to close the static block");
  }
  uint32_t end = current(p).end;
  // The `}` is stepped past before the flags are restored. The step's result is checked only after
  // restoring them, so a failed step still leaves the outer flags in place.
  Stepped s = next(p);
  p.context_flags = saved;
  if (!s.ok()) return s.result();
  *abandoned = false;
  return emit(p, draft::static_block{.statements = statements.range}, Span{start, end});
}

/// The key after the modifiers (not a candidate word): a name, string,
/// number, private name or `[expression]`.
NodeResult parseMemberKey(Parser& p, ClassMemberHead& h) {
  // A copy, not a reference, because t is still read after next(p) advances, for the private
  // name's span.
  const Token t = current(p);
  if (t.kind == tok::left_bracket) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    // Assignment precedence stops at a comma, so `[a, b]` reaches the right-bracket test at the
    // comma and is reported as unclosed.
    NodeResult expression = parseExpression(p, precedence_assignment, expression_flags_default);
    if (!expression.present()) return expression;
    if (!at(p, tok::right_bracket)) {
      return expected(p, messages::unclosed_computed_name);
    }
    // key_end is the `]`'s end, not the expression's, so messages and field spans cover the
    // brackets.
    h.key_end = current(p).end;
    if (Stepped s = next(p); !s.ok()) return s.result();
    h.computed = true;
    return expression;
  }
  // Set from the copied token before the literal parser consumes it.
  h.key_end = t.end;
  if (tokenHas(t.kind, k_identifier_like)) return parseIdentifierName(p);
  if (t.kind == tok::string_token) return parseStringLiteral(p);
  if (tokenHas(t.kind, k_numeric)) return parseNumericLiteral(p);
  if (t.kind == tok::private_identifier_token) {
    // The stored name skips the leading `#`. An escaped name is decoded into name instead of being
    // sliced from the source.
    StringRef name{t.start + 1, t.end};
    if ((t.flags & has_escape) != 0) {
      if (ErrorCode e = decodeEscapedIdentifier(p, t.start + 1, t.end, &name); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    if (Stepped s = next(p); !s.ok()) return s.result();
    return emit(p, draft::private_identifier{.name = name}, spanOf(t));
  }
  return expected(p, "Expected a class member name",
                  "Use an identifier, a string, a number, a private name such as '#name', or a "
                  "computed name such as '[key]'");
}

// joinText builds the message into *out. An error from it is returned for the caller to stop on.
ErrorCode formatAbstractInitializerMessage(Parser& p, std::string_view name, std::string_view* out) {
  return joinText(p, out, {"Property '", name, "' cannot have an initializer because it is marked abstract"});
}

ErrorCode formatAbstractImplementationMessage(Parser& p, std::string_view name, std::string_view* out) {
  return joinText(p, out, {"Method '", name, "' cannot have an implementation because it is marked abstract"});
}

NodeResult completeMethod(Parser& p, const ClassMemberHead& h) {
  // Reported at the current token, the `(` or `<` that made this a method.
  if (h.is_accessor) {
    return reported(p, spanOf(current(p)), "'accessor' modifier can only appear on a property declaration",
                    "Remove 'accessor', or remove the parameter list");
  }
  struct Check {
    bool applies;
    std::string_view message;
    std::string_view hint;
  };
  const bool is_constructor = h.kind == MethodKind::constructor;
  // Every check that applies is reported at the key, in array order, until one report returns an
  // error.
  const Check checks[] = {
      {h.definite, "A method cannot have a definite assignment assertion", "Remove the '!'"},
      {h.is_static && plainKeyName(p, h) == "prototype", messages::static_prototype, hints::rename_or_not_static},
      {h.is_declare, "'declare' modifier can only appear on a property declaration", "Remove 'declare'"},
      {h.is_readonly, messages::misplaced_readonly, hints::remove_readonly},
      {is_constructor && h.is_abstract, "'abstract' modifier cannot appear on a constructor declaration",
       "Remove 'abstract'"},
      {is_constructor && h.is_async, "'async' modifier cannot appear on a constructor declaration", "Remove 'async'"},
      {is_constructor && h.generator, "Class constructor may not be a generator", hints::remove_star},
      // TypeScript reads a static method so named as the constructor.
      {isTypeScript(p) && h.is_static && h.kind == MethodKind::method && !h.computed &&
           plainKeyName(p, h) == "constructor",
       "'static' modifier cannot appear on a constructor declaration", "Remove 'static'"},
      {h.kind == MethodKind::set && h.generator, "A 'set' accessor cannot be a generator", hints::remove_star},
      {h.kind == MethodKind::get && h.generator, "A 'get' accessor cannot be a generator", hints::remove_star},
  };
  for (const Check& c : checks) {
    if (!c.applies) continue;
    if (ErrorCode e = reportAtKey(p, h, c.message, c.hint); e != ErrorCode::none) return NodeResult::failure(e);
  }

  // The function node starts at the `(` or `<`, not at the key. The method node below spans from
  // h.start.
  uint32_t function_start = current(p).start;
  // The method's own generator and async flags hold for its parameters and body until this scope
  // ends with the function.
  GeneratorAsyncScope scope(p, h.generator, h.is_async);
  NodeIndex type_parameters = node_none;
  if (isTypeScript(p) && (at(p, tok::less_than) || at(p, tok::shift_left))) {
    OuterCodeScope outer(p, scope.outer());
    IndexResult list = parseTypeParameters(p);
    if (list.error != ErrorCode::none) return NodeResult::failure(list.error);
    type_parameters = list.index;
    // Constructor type parameters are reported but still kept in the node.
    if (is_constructor && type_parameters != node_none) {
      if (ErrorCode e =
              report(p, spanAt(p, type_parameters), "Type parameters cannot appear on a constructor declaration",
                     "Declare the type parameters on the class instead");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
  }
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::method_params, is_constructor ? 1 : 0);
  if (!parameters.present()) return parameters;
  NodeIndex params = parameters.index();
  // end starts at the parameter list and grows with the return type, the body or a closing
  // semicolon.
  uint32_t end = spanAt(p, params).end;
  if (h.kind == MethodKind::get || h.kind == MethodKind::set) {
    bool ok = true;
    // The parameter check is told whether this is a getter. Only a non-none error code from it
    // stops the method.
    if (ErrorCode e = checkAccessorParameters(p, params, h.kind == MethodKind::get, &ok); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  NodeIndex return_type = node_none;
  if (isTypeScript(p) && at(p, tok::colon)) {
    OuterCodeScope outer(p, scope.outer());
    NodeResult annotation = parseReturnTypeAnnotation(p);
    if (!annotation.present()) return annotation;
    return_type = annotation.index();
    end = spanAt(p, return_type).end;
  }
  NodeIndex body = node_none;
  if (at(p, tok::left_brace)) {
    NodeResult parsed = parseFunctionBody(p);
    if (!parsed.present()) return parsed;
    body = parsed.index();
    end = spanAt(p, body).end;
    // A body on an abstract method or accessor is reported, but the body is kept. Methods get a
    // message naming the key from its source, and accessors keep the fixed one.
    if (!is_constructor && h.is_abstract) {
      std::string_view message = "An abstract accessor cannot have an implementation";
      if (h.kind == MethodKind::method) {
        if (ErrorCode e = formatAbstractImplementationMessage(p, keySource(p, h), &message); e != ErrorCode::none) {
          return NodeResult::failure(e);
        }
      }
      if (ErrorCode e = report(p, spanAt(p, body), message, "Remove the body, or remove the 'abstract' modifier");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
  } else if (!isTypeScript(p)) {
    return expected(p, "Expected '{' to start the method body");
  } else if (at(p, tok::semicolon)) {
    end = current(p).end;
    if (Stepped s = next(p); !s.ok()) return s.result();
  } else if (!at(p, tok::right_brace) && !at(p, tok::eof) && !hasLineBreakBefore(current(p))) {
    return expected(p, messages::expected_statement_semicolon, hints::statement_semicolon);
  }
  // The function kind records whether a body was found, so bodyless TypeScript signatures are told
  // apart from real methods.
  NodeResult function =
      emit(p,
           draft::function{.tparams = type_parameters,
                           .params = params,
                           .ret = return_type,
                           .body = body,
                           .kind = body != node_none ? FunctionKind::expression : FunctionKind::expression_without_body,
                           .generator = h.generator,
                           .async = h.is_async},
           Span{function_start, end});
  if (!function.present()) return function;
  return emit(p,
              draft::method_definition{.decos = h.decorators,
                                       .key = h.key,
                                       .value = function.index(),
                                       .kind = h.kind,
                                       .computed = h.computed,
                                       .static_ = h.is_static,
                                       .override = h.is_override,
                                       .optional = h.optional,
                                       .abstract = h.is_abstract,
                                       .access = h.access},
              Span{h.start, end});
}

NodeResult completeField(Parser& p, const ClassMemberHead& h) {
  // Reaching a field with `*` or async means `(` was missing, as in `async x;`, so the parameter
  // list is what gets reported.
  if (h.generator || h.is_async) return expected(p, messages::expected_method_parameters);
  if (h.kind == MethodKind::get || h.kind == MethodKind::set) {
    return expected(p, "Expected '(' to start the accessor parameters");
  }
  // The kind is constructor only for a plain non-static "constructor" key, so `constructor = 1`
  // ends here.
  if (h.kind == MethodKind::constructor) {
    return absentOr(reportAtKey(p, h, "Classes may not have a field named 'constructor'", hints::rename_field));
  }
  // Static fields named prototype or constructor are reported, but the field is still built.
  if (h.is_static) {
    std::string_view name = plainKeyName(p, h);
    if (name == "prototype") {
      if (ErrorCode e = reportAtKey(p, h, messages::static_prototype, hints::rename_or_not_static);
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    } else if (name == "constructor") {
      if (ErrorCode e =
              reportAtKey(p, h, "Classes may not have a static field named 'constructor'", hints::rename_field);
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
  }
  // Starts at key_end, which already covers a `?` or `!` after the key.
  uint32_t end = h.key_end;
  NodeIndex annotation = node_none;
  if (isTypeScript(p) && at(p, tok::colon)) {
    NodeResult parsed = parseTypeAnnotation(p);
    if (!parsed.present()) return parsed;
    annotation = parsed.index();
    end = spanAt(p, annotation).end;
  }
  NodeIndex value = node_none;
  if (at(p, tok::equal)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult initializer = NodeResult::absent();
    {
      GeneratorAsyncScope scope(p, false, false);
      initializer = parseExpression(p, precedence_assignment, expression_flags_default);
    }
    if (!initializer.present()) return initializer;
    value = initializer.index();
    end = spanAt(p, value).end;
    if (h.is_abstract) {
      std::string_view message;
      if (ErrorCode e = formatAbstractInitializerMessage(p, keySource(p, h), &message); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
      if (ErrorCode e =
              report(p, spanAt(p, value), message, "Remove the initializer, or remove the 'abstract' modifier");
          e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
  }
  // `x!: number` passes. `x! = 1` is reported for having an initializer, and `x!;` for having no
  // type.
  if (h.definite) {
    ErrorCode e = ErrorCode::none;
    if (value != node_none) {
      e = reportAtKey(p, h, messages::definite_with_initializer, hints::remove_definite);
    } else if (annotation == node_none) {
      e = reportAtKey(p, h, messages::definite_without_type, hints::definite_type);
    }
    if (e != ErrorCode::none) return NodeResult::failure(e);
  }
  // The semicolon may be left out only before `}`, end of file or a line break. A trailing one
  // extends the field's span.
  if (at(p, tok::semicolon)) {
    end = current(p).end;
    if (Stepped s = next(p); !s.ok()) return s.result();
  } else if (!at(p, tok::right_brace) && !at(p, tok::eof) && !hasLineBreakBefore(current(p))) {
    return expected(p, "Expected ';' after the class field");
  }
  return emit(p,
              draft::property_definition{.decos = h.decorators,
                                         .key = h.key,
                                         .ann = annotation,
                                         .value = value,
                                         .computed = h.computed,
                                         .static_ = h.is_static,
                                         .accessor = h.is_accessor,
                                         .declare = h.is_declare,
                                         .override = h.is_override,
                                         .optional = h.optional,
                                         .definite = h.definite,
                                         .readonly = h.is_readonly,
                                         .abstract = h.is_abstract,
                                         .access = h.access},
              Span{h.start, end});
}

NodeResult completeIndexSignature(Parser& p, const ClassMemberHead& h) {
  if (h.decorators.count != 0) {
    if (ErrorCode e = report(p, spanAt(p, p.tree.extra.data[h.decorators.start]),
                             "Decorators cannot be applied to index signatures", "Remove the decorator");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  // Any flag other than readonly, static and accessibility is reported once, over the span from
  // the member's start to the current token.
  if (h.generator || h.is_async || h.is_accessor || h.kind != MethodKind::method || h.is_declare || h.is_abstract ||
      h.is_override) {
    if (ErrorCode e = report(p, Span{h.start, current(p).end},
                             "Index signatures only accept 'readonly', 'static', and accessibility modifiers");
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  NodeResult signature = parseIndexSignature(p, h.start, h.is_readonly, h.is_static);
  if (!signature.present()) return signature;
  if (at(p, tok::semicolon)) {
    // A trailing `;` is consumed and added to the signature node's span, changing it in place.
    p.tree.nodes.spans[signature.index()].end = current(p).end;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  return signature;
}

}  // namespace

NodeResult parseClassMember(Parser& p) {
  ClassMemberHead h;
  // Taken before decorators so the member's span includes them.
  h.start = current(p).start;
  if (at(p, tok::at)) {
    DecoratorList decorators = parseDecorators(p, ExtraRange{0, 0});
    if (decorators.present == 0) return absentOr(decorators.error);
    h.decorators = decorators.range;
  }
  // A static block needs `{` directly after `static`. Otherwise `static` goes through the modifier
  // loop like any other word.
  if (at(p, tok::kw_static) && peekKind(p) == tok::left_brace) {
    bool abandoned = false;
    NodeResult block = parseStaticBlock(p, h, &abandoned);
    // A finished block, or a failure, ends the member. An abandoned block that did not fail goes
    // on with the loop from the current token.
    if (!abandoned) return block;
    if (block.failed()) return block;
  }

  bool word_is_key = false;
  // Words are consumed as modifiers until one is judged to be the key or a token that is not a
  // candidate arrives.
  while (isModifierCandidate(p, currentKind(p))) {
    if (candidateIsKey(p, h)) {
      word_is_key = true;
      break;
    }
    recordModifier(h, currentKind(p));
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  // A word taken as the key is always an identifier name. No `*` or index signature is looked for
  // on this path.
  if (word_is_key) {
    h.key_end = current(p).end;
    NodeResult key = parseIdentifierName(p);
    if (!key.present()) return key;
    h.key = key.index();
  } else {
    // A `*` after the modifiers marks a generator, as in `async *gen(){}`.
    if (at(p, tok::star)) {
      h.generator = true;
      if (Stepped s = next(p); !s.ok()) return s.result();
    }
    // Tested before the key is parsed because `[` also opens a computed key. isIndexSignatureStart
    // decides between `[k: string]: T` and `[expr]`.
    if (isTypeScript(p) && at(p, tok::left_bracket) && isIndexSignatureStart(p)) return completeIndexSignature(p, h);
    NodeResult key = parseMemberKey(p, h);
    if (!key.present()) return key;
    h.key = key.index();
  }

  if (isTypeScript(p)) {
    // A `?` on a getter or setter is reported, but the member is still marked optional.
    if (at(p, tok::question)) {
      h.optional = true;
      h.key_end = current(p).end;
      if (h.kind == MethodKind::get || h.kind == MethodKind::set) {
        if (ErrorCode e = report(p, spanOf(current(p)), messages::optional_accessor, hints::remove_question);
            e != ErrorCode::none) {
          return NodeResult::failure(e);
        }
      }
      if (Stepped s = next(p); !s.ok()) return s.result();
    } else if (at(p, tok::bang) && !hasLineBreakBefore(current(p))) {
      h.definite = true;
      h.key_end = current(p).end;
      if (Stepped s = next(p); !s.ok()) return s.result();
    }
  }

  // Bracketed keys are never checked, so `['constructor'](){}` stays an ordinary method, while the
  // string key `'constructor'(){}` counts, because plainKeyName covers strings.
  if (!h.computed) {
    NodeKind key_kind = kindAt(p, h.key);
    if (key_kind == NodeKind::private_identifier) {
      // The stored private name has no `#`, so this matches `#constructor`.
      if (textOf(p.tree, fields::private_identifier::name.get(nodeAt(p, h.key))) == "constructor") {
        if (ErrorCode e = reportAtKey(p, h, "Classes may not have a private member named '#constructor'",
                                      "Rename the private member");
            e != ErrorCode::none) {
          return NodeResult::failure(e);
        }
      }
    } else if (!h.is_static && plainKeyName(p, h) == "constructor") {
      // Async or generator methods still have kind method, so `async constructor(){}` becomes a
      // constructor and is reported by completeMethod's checks.
      if (h.kind == MethodKind::method) {
        h.kind = MethodKind::constructor;
      } else if (h.kind == MethodKind::get || h.kind == MethodKind::set) {
        if (ErrorCode e =
                reportAtKey(p, h, "Class constructor may not be an accessor", "Remove the 'get' or 'set' keyword");
            e != ErrorCode::none) {
          return NodeResult::failure(e);
        }
      }
    }
  }

  // Only `(`, or `<` in TypeScript, makes a method. Anything else, such as `=`, `:`, `;` or `}`,
  // goes to completeField.
  if (at(p, tok::left_paren) || (isTypeScript(p) && at(p, tok::less_than))) return completeMethod(p, h);
  return completeField(p, h);
}

}  // namespace zelk
