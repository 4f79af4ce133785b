// Formal parameter lists: defaults, rest parameters, destructuring patterns
// and trailing commas in every language; decorators, parameter-property
// modifiers, the `this` parameter, `?` and type annotations in TypeScript.
// Parameters are gathered on the list stack and copied to the extra list
// once, so nested lists (a default holding a function) stay in stack order.
#include <optional>

#include "zelk/parser/declarations.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/patterns.h"
#include "zelk/parser/typescript.h"

namespace zelk {
namespace {

/// A name or a destructuring pattern.
NodeResult parseBindingTarget(Parser& p) {
  // The guard counts one nesting level before the binding is read, so deeply nested patterns stop
  // with nesting_too_deep instead of recursing further; it gives the level back on return.
  NestingGuard guard(p);
  if (!guard.entered()) return NodeResult::failure(ErrorCode::nesting_too_deep);
  return parseDeclarationBinding(p);
}

/// One parameter: a node (formal_parameter, ts_parameter_property or, as
/// the list's rest, rest_element), nothing, or a failure; `stop_list` when
/// the whole list gives nothing.
struct Parameter {
  // The parameter node, absent when nothing was built, or a failure; parseFormalParameters checks
  // failed() before anything else.
  NodeResult result;
  // True when the result belongs in the list's rest slot, or is a dropped rest, and not among the
  // ordinary parameters; an absent result with this set lets the list go on.
  bool is_rest;
  // Set when the whole list must give nothing; parseFormalParameters then returns absent at once.
  bool stop_list;
};

// Wraps an ordinary result. Because is_rest stays false, an absent result passed through here ends
// the whole list in parseFormalParameters, not just this parameter.
Parameter parameterResult(NodeResult r) { return Parameter{r, false, false}; }

// The words that turn a parameter into a parameter property; `readonly` is the one left to the
// default branch of the switch in parseParameter.
bool isModifierWord(TokenKind kind) {
  return kind == tok::kw_public || kind == tok::kw_private || kind == tok::kw_protected || kind == tok::kw_override ||
         kind == tok::kw_readonly;
}

// Reads `...target` with an optional TypeScript annotation, starting at `...`. The decorators read
// before `...` are patched onto the rest element. A comma after the rest is checked here, because
// only this function knows the comma follows a rest.
Parameter parseRestParameter(Parser& p, ExtraRange decorators) {
  uint32_t start = current(p).start;
  // Without a target the rest parameter is dropped; the list goes on.
  if (Stepped s = next(p); !s.ok()) return Parameter{s.result(), true, false};
  NodeResult argument = parseBindingTarget(p);
  // An absent or failed target keeps is_rest set. A failure still ends the list, since the caller
  // tests failed() first.
  if (!argument.present()) return Parameter{argument, true, false};
  // The rest element's span ends at its target, or at the annotation when one follows: `...a: T`
  // ends after `T`.
  uint32_t end = spanAt(p, argument.index()).end;
  NodeIndex annotation = node_none;
  if (isTypeScript(p) && at(p, tok::colon)) {
    NodeResult r = parseTypeAnnotation(p);
    // A failed annotation goes through parameterResult, so it is not marked as a rest and an
    // absent result ends the list instead of being dropped.
    if (!r.present()) return parameterResult(r);
    annotation = r.index();
    end = spanAt(p, annotation).end;
  }
  NodeResult rest = emit(p, draft::rest_element{.argument = argument.index(), .ann = annotation}, Span{start, end});
  if (!rest.present()) return parameterResult(rest);
  patchBindingNode(p, rest.index(), decorators);
  // `(...a, b)` is reported as a rest that is not last. `(...a,)` is reported as a trailing comma,
  // except in an ambient context, where the rest is kept and the list loop consumes the comma and
  // then meets `)`.
  if (at(p, tok::comma)) {
    Token comma = current(p);
    // The token after the comma picks the case; it is read without consuming the comma.
    Token after = peekToken(p);  // `invalid` when it cannot be scanned
    // The diagnostic covers the rest element and its comma: in `(...a, b)` it runs from 1 to 6.
    Span span{spanAt(p, rest.index()).start, comma.end};
    ErrorCode e = ErrorCode::none;
    if (after.kind != tok::right_paren) {
      e = report(p, span, messages::rest_parameter_not_last, hints::rest_parameter_last);
    } else if ((p.type_context_flags & in_ambient_context) == 0) {
      e = report(p, span, messages::rest_parameter_trailing_comma, hints::remove_trailing_comma);
    } else {
      return Parameter{rest, true, false};
    }
    // The rest is reported and the list gives nothing. absentOr turns a non-none code from report
    // into a failure; otherwise the result is absent.
    return Parameter{absentOr(e), false, true};
  }
  return Parameter{rest, true, false};
}

// Bit 0 of allow_modifiers admits parameter-property modifiers. The steps run in a fixed order:
// decorators, rest, `this`, modifiers, target, `?`, annotation, default, and then the wrapping
// node.
Parameter parseParameter(Parser& p, uint32_t allow_modifiers) {
  const bool typescript = isTypeScript(p);
  const uint32_t start = current(p).start;
  // An empty range stands for no decorators.
  ExtraRange decorators{0, 0};
  if (typescript && at(p, tok::at)) {
    DecoratorList list = parseDecorators(p, ExtraRange{0, 0});
    // Decorators that yield nothing stop the whole list.
    if (list.present == 0) return Parameter{absentOr(list.error), false, true};
    decorators = list.range;
  }
  if (at(p, tok::dot_dot_dot)) return parseRestParameter(p, decorators);

  // A TypeScript `this` parameter becomes a ts_this_parameter wrapped in a formal_parameter. No
  // `?` or default is read here, and decorators read before it are not attached.
  if (typescript && at(p, tok::kw_this)) {
    Token kw = current(p);
    // An escaped `this` is reported. The parse stops only if the report returns an error code;
    // otherwise the word is still taken as `this`.
    if ((kw.flags & has_escape) != 0) {
      if (ErrorCode e = reportEscapedKeyword(p, spanOf(kw)); e != ErrorCode::none) {
        return parameterResult(NodeResult::failure(e));
      }
    }
    if (Stepped s = next(p); !s.ok()) return parameterResult(s.result());
    NodeIndex annotation = node_none;
    uint32_t end = kw.end;
    if (at(p, tok::colon)) {
      NodeResult r = parseTypeAnnotation(p);
      if (!r.present()) return parameterResult(r);
      annotation = r.index();
      end = spanAt(p, annotation).end;
    }
    Span span{kw.start, end};
    NodeResult self = emit(p, draft::ts_this_parameter{.ann = annotation}, span);
    if (!self.present()) return parameterResult(self);
    return parameterResult(emit(p, draft::formal_parameter{.binding = self.index()}, span));
  }

  // property becomes true once any modifier word has been consumed; the other flags record which
  // words were seen.
  bool property = false, override_ = false, readonly = false;
  Accessibility access = Accessibility::none;
  // Modifiers are read only in TypeScript and only when bit 0 of allow_modifiers is set.
  if (typescript && (allow_modifiers & 1) != 0) {
    // A modifier word counts only when the next token is on the same line and is `{`, `...`, `[`
    // or a name. In `(readonly: T)` or `(public = 1)` the word is left to parseBindingTarget as
    // the parameter's name.
    while (isModifierWord(currentKind(p))) {
      Token after = peekToken(p);
      if (hasLineBreakBefore(after)) break;
      if (after.kind != tok::left_brace && after.kind != tok::dot_dot_dot && after.kind != tok::left_bracket &&
          !tokenHas(after.kind, k_identifier_like)) {
        break;
      }
      Token word = current(p);
      if ((word.flags & has_escape) != 0) {
        if (ErrorCode e = reportEscapedKeyword(p, spanOf(word)); e != ErrorCode::none) {
          return parameterResult(NodeResult::failure(e));
        }
      }
      if (Stepped s = next(p); !s.ok()) return parameterResult(s.result());
      // A later accessibility word replaces an earlier one. Neither repeats nor order are checked
      // here.
      switch (word.kind) {
        case tok::kw_public:
        case tok::kw_private:
        case tok::kw_protected:
          access = enumFromToken<Accessibility>(word.kind);
          break;
        case tok::kw_override:
          override_ = true;
          break;
        default:
          readonly = true;
          break;
      }
      property = true;
    }
  }

  NodeResult target_result = parseBindingTarget(p);
  if (!target_result.present()) return parameterResult(target_result);
  NodeIndex target = target_result.index();

  // A parameter property needs a plain name. If the report returns no error, parsing goes on and
  // the property is still emitted around the pattern.
  if (property && isPatternBinding(p, target)) {
    if (ErrorCode e = report(p, spanAt(p, target), "A parameter property may not be declared using a binding pattern",
                             "Use an identifier, then destructure it in the constructor body");
        e != ErrorCode::none) {
      return parameterResult(NodeResult::failure(e));
    }
  }

  if (typescript) {
    // `?` sets the optional flag on the four target kinds listed; for any other kind the `?` is
    // still consumed. The span grows to take in the `?`: `x?` goes from 0-1 to 0-2.
    if (at(p, tok::question)) {
      uint32_t question_end = current(p).end;
      if (Stepped s = next(p); !s.ok()) return parameterResult(s.result());
      Node& node = nodeAt(p, target);
      switch (node.kind) {
        case NodeKind::array_pattern:
          fields::array_pattern::optional.set(node, true);
          break;
        case NodeKind::object_pattern:
          fields::object_pattern::optional.set(node, true);
          break;
        case NodeKind::binding_identifier:
          fields::binding_identifier::optional.set(node, true);
          break;
        case NodeKind::assignment_pattern:
          fields::assignment_pattern::optional.set(node, true);
          break;
        default:
          break;
      }
      Span& span = p.tree.nodes.spans[target];
      // The span only ever grows.
      if (question_end > span.end) span.end = question_end;
    }
    if (at(p, tok::colon)) {
      // The annotation wraps the binding in a node with a new index, and later steps use that
      // index as the target.
      NodeResult annotated = parseBindingTypeAnnotation(p, target);
      if (!annotated.present()) return parameterResult(annotated);
      target = annotated.index();
    }
  }

  // A default becomes an assignment_pattern that spans from the target's start to the
  // initializer's end: `a = 1` gives 0-5. `in` is allowed because no for header is being read, and
  // arrow return types are allowed as well.
  if (at(p, tok::equal)) {
    if (Stepped s = next(p); !s.ok()) return parameterResult(s.result());
    NodeResult initializer = parseExpression(p, precedence_assignment, allow_in | allow_arrow_return_type);
    if (!initializer.present()) return parameterResult(initializer);
    NodeResult pattern = emit(p, draft::assignment_pattern{.left = target, .right = initializer.index()},
                              Span{spanAt(p, target).start, spanAt(p, initializer.index()).end});
    if (!pattern.present()) return parameterResult(pattern);
    target = pattern.index();
  }

  // A parameter property keeps its decorators in its own node. Its span starts at the first
  // decorator or modifier, not at the name.
  if (property) {
    return parameterResult(emit(
        p,
        draft::ts_parameter_property{
            .decos = decorators, .parameter = target, .override = override_, .readonly = readonly, .access = access},
        Span{start, spanAt(p, target).end}));
  }
  // Other parameters get their decorators patched onto the binding. The formal_parameter takes the
  // binding's span, so decorators fall outside it.
  patchBindingNode(p, target, decorators);
  return parameterResult(emit(p, draft::formal_parameter{.binding = target}, spanAt(p, target)));
}

}  // namespace

// Sets *ok on every path and returns report's code when the shape is wrong. A leading `this`
// parameter is not counted: for `set x(this: T, v)` the count goes from 2 to 1, so ok is true. A
// getter needs 0 parameters and a setter needs exactly 1, and a rest parameter fails either.
ErrorCode checkAccessorParameters(Parser& p, NodeIndex parameters, bool getter, bool* ok) {
  const Node& list = nodeAt(p, parameters);
  ExtraRange params = fields::formal_parameters::params.get(list);
  uint32_t count = params.count;
  if (count != 0) {
    // Only the first entry can be a `this` parameter, so only that entry is checked.
    const Node& first = nodeAt(p, extraEntries(p.tree, params)[0]);
    if (first.kind == NodeKind::formal_parameter &&
        kindAt(p, fields::formal_parameter::binding.get(first)) == NodeKind::ts_this_parameter) {
      --count;
    }
  }
  bool has_rest = fields::formal_parameters::rest.get(list) != node_none;
  *ok = !has_rest && count == (getter ? 0u : 1u);
  if (*ok) return ErrorCode::none;
  if (getter) {
    return report(p, spanAt(p, parameters), "A 'get' accessor cannot have parameters", "Remove the parameters");
  }
  return report(p, spanAt(p, parameters), "A 'set' accessor must have exactly one parameter",
                "Declare one parameter for the assigned value");
}

// Starts at `(` and ends after `)`. Ordinary parameters are gathered on list_stack and copied to
// the extra list in one step, while the rest parameter is kept apart in its own field.
NodeResult parseFormalParameters(Parser& p, FormalParametersKind kind, uint32_t allow_modifiers) {
  if (!at(p, tok::left_paren)) return expected(p, "Expected '(' to start the parameter list");
  // A signature's parameters are read as a type's names are.
  std::optional<TypeScope> signature;
  // The optional scope is destroyed on every return, so the flags it cleared come back even on
  // failure.
  if (kind == FormalParametersKind::signature_params) signature.emplace(p);
  uint32_t open = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The mark puts list_stack back on every return. Entries pushed by a list that was given up are
  // dropped, and nested lists pushed above this one are already gone before the copy.
  ScratchMark mark(p, list_stack);
  NodeIndex rest = node_none;
  // At end of file the loop stops, and the missing `)` is reported below.
  while (!at(p, tok::right_paren) && !at(p, tok::eof)) {
    Parameter parameter = parseParameter(p, allow_modifiers);
    // A failure is checked first, so it wins over stop_list and is_rest.
    if (parameter.result.failed()) return parameter.result;
    if (parameter.stop_list) return NodeResult::absent();
    if (!parameter.result.present()) {
      // A rest parameter without a target is dropped and the list goes on;
      // after any other parameter that reported, a `)` here may be a nested
      // one (`(a = (await)) => 1` in async code), so the list gives nothing.
      if (!parameter.is_rest) return NodeResult::absent();
    } else if (parameter.is_rest) {
      // The rest goes into its own field and is not pushed onto the stack.
      rest = parameter.result.index();
    } else if (ErrorCode e = pushScratch(p, list_stack, parameter.result.index()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    // Without a comma the list must close here.
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::right_paren)) return expected(p, "Expected ')' to close the parameter list");
  uint32_t close = current(p).end;
  // Copies the entries pushed since the mark into one contiguous extra range; the mark then
  // restores the stack length.
  ListResult params = copyToExtra(p, list_stack, mark);
  if (params.failed()) return NodeResult::failure(params.error);
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The list's span runs from the start of `(` to the end of `)`.
  return emit(p, draft::formal_parameters{.params = params.range, .rest = rest, .kind = kind}, Span{open, close});
}

}  // namespace zelk
