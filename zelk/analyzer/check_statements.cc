// Statements checked against the statements around them: duplicate labels,
// the targets of break and continue, a second default clause, the heads of
// for-in and for-of loops, `using` at the top level of a script, and
// function declarations where the language allows none. Enclosing
// statements are found on the ancestor stack, the entry below the top
// being the parent.
#include <string_view>

#include "zelk/analyzer/checks.h"

namespace zelk {
namespace {

using enum NodeKind;

// Shared by both failure paths of a labelled `continue`: it is the hint when no label matches, and
// the message when the label's target turns out not to be a loop.
constexpr std::string_view continue_to_loop =
    "A 'continue' statement can only jump to a label of an enclosing iteration statement";

// Gives an empty view when the node is absent or is not a label_identifier, so callers compare
// text without checking the kind again.
std::string_view labelText(const AnalyzerState& state, NodeIndex label) {
  if (label == node_none || kindOf(state, label) != label_identifier) return {};
  return nameText(state, fields::label_identifier::name.get(state.nodes[label]));
}

std::string_view labelOf(const AnalyzerState& state, const Node& labeled) {
  return labelText(state, fields::labeled_statement::label.get(labeled));
}

/// The statement labelled `label` that a `break` or `continue` (`word`)
/// names, or nullptr after reporting that there is none or that a function
/// boundary lies between.
const Node* findLabelTarget(AnalyzerState& state, Span span, std::string_view word, std::string_view label,
                            std::string_view missing_hint, ErrorCode& error) {
  bool across = false;
  // The decrement inside the condition means the first entry read is ancestor_count - 2, the
  // parent, and the top entry (the statement itself) is skipped. With five entries, it reads
  // indexes 3, 2, 1 and 0.
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    const Node& n = state.nodes[state.ancestors[i]];
    // The search goes on past a boundary, so a label outside the function is still found. It is
    // then reported as a jump across the boundary, not as a missing label.
    if (isFunctionBoundary(n.kind)) across = true;
    if (n.kind != labeled_statement || labelOf(state, n) != label) continue;
    if (!across) return &n;
    TextResult message = joinText(
        *state.arena, {"A '", word, "' statement cannot jump to label '", label, "' across a function boundary"});
    // If building the message fails, that allocation error is returned in place of a report.
    error = message.error != ErrorCode::none ? message.error : reportCheck(state, span, message.text);
    return nullptr;
  }
  // Reached only when no enclosing labelled statement has this text, even beyond function
  // boundaries.
  error = reportNamed(state, span, "Cannot find label '", label, "'", missing_hint);
  return nullptr;
}

/// The kind of the first enclosing node (parent first) that is one of
/// `wanted` or a function boundary; program when there is none.
template <typename Wanted>
NodeKind firstEnclosing(const AnalyzerState& state, Wanted wanted) {
  // The search stops at a function boundary and returns that kind too, so callers test the result
  // again. For example, checkContinueTarget passes the returned kind back through isIterationKind.
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    NodeKind kind = kindOf(state, state.ancestors[i]);
    if (wanted(kind) || isFunctionBoundary(kind)) return kind;
  }
  return program;
}

ErrorCode setSloppyFunctionBinding(AnalyzerState& state, NodeIndex id) {
  CheckContext& context = *state.checks;
  if (context.sloppy_function_bindings == nullptr) {
    // One bit per node, rounded up to whole words: 130 nodes need (130 + 63) / 64 = 3 words. The
    // set is allocated on the first call, and the loop below clears every word.
    size_t words = (size_t{state.node_count} + 63) / 64;
    context.sloppy_function_bindings = state.arena->allocArray<uint64_t>(words);
    if (context.sloppy_function_bindings == nullptr) return ErrorCode::out_of_memory;
    for (size_t w = 0; w < words; ++w) context.sloppy_function_bindings[w] = 0;
  }
  // id >> 6 picks the word and id & 63 the bit: id 70 sets bit 6 of word 1. checkBinding reads
  // this set to let two sloppy function declarations share a name.
  context.sloppy_function_bindings[id >> 6] |= uint64_t{1} << (id & 63);
  return ErrorCode::none;
}

/// Where a function declaration may stand in any code.
constexpr KindSet declaration_parent_set = kindsFlagged(declaration_parent);
bool isDeclarationParent(NodeKind kind) { return declaration_parent_set.contains(kind); }

}  // namespace

// The walk stops at a function boundary and keeps going after a match. Each enclosing label with
// the same text therefore adds its own report at this label's span.
ErrorCode checkDuplicateLabel(AnalyzerState& state, NodeIndex, const Node& node) {
  NodeIndex label = fields::labeled_statement::label.get(node);
  std::string_view text = labelText(state, label);
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    const Node& n = state.nodes[state.ancestors[i]];
    if (isFunctionBoundary(n.kind)) break;
    if (n.kind != labeled_statement || labelOf(state, n) != text) continue;
    ErrorCode e = reportNamed(state, spanOf(state, label), "Duplicate label '", text, "'");
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

ErrorCode checkContinueTarget(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex label = fields::continue_statement::label.get(node);
  if (label == node_none) {
    // Only a loop found before any function boundary makes an unlabelled `continue` valid.
    if (isIterationKind(firstEnclosing(state, isIterationKind))) return ErrorCode::none;
    return reportCheck(state, spanOf(state, index),
                       "A 'continue' statement can only be used within an enclosing iteration statement");
  }
  Span span = spanOf(state, index);
  std::string_view text = labelText(state, label);
  ErrorCode e = ErrorCode::none;
  // On failure the label search has already reported, or stored an allocation error, in e.
  const Node* target = findLabelTarget(state, span, "continue", text, continue_to_loop, e);
  if (target == nullptr) return e;
  // `a: b: while (x) continue a;` continues the loop; the chain of labels
  // must end at one.
  NodeIndex body = fields::labeled_statement::body.get(*target);
  // This follows a chain of labels down to the statement it marks. For `a: b: while`, the body of
  // a is b, and b's body is the loop.
  while (body != node_none && kindOf(state, body) == labeled_statement) {
    body = fields::labeled_statement::body.get(state.nodes[body]);
  }
  if (body != node_none && isIterationKind(kindOf(state, body))) return ErrorCode::none;
  TextResult hint = joinText(*state.arena, {"Label '", text, "' does not mark a loop"});
  if (hint.error != ErrorCode::none) return hint.error;
  return reportCheck(state, span, continue_to_loop, hint.text);
}

ErrorCode checkBreakTarget(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex label = fields::break_statement::label.get(node);
  if (label == node_none) {
    // An unlabelled `break` may also leave a switch, so switch_statement stops the search as well.
    NodeKind target =
        firstEnclosing(state, [](NodeKind kind) { return kind == switch_statement || isIterationKind(kind); });
    if (target == switch_statement || isIterationKind(target)) return ErrorCode::none;
    return reportCheck(state, spanOf(state, index),
                       "A 'break' statement can only be used within an enclosing iteration or switch statement");
  }
  // Any labelled statement can be left.
  ErrorCode e = ErrorCode::none;
  (void)findLabelTarget(state, spanOf(state, index), "break", labelText(state, label),
                        "A 'break' statement can only jump to a label of an enclosing statement", e);
  return e;
}

ErrorCode checkDuplicateDefaultClause(AnalyzerState& state, NodeIndex, const Node& node) {
  // The default clause is the case with no test expression.
  auto is_default = [](const Node& clause) {
    return clause.kind == switch_case && fields::switch_case::test.get(clause) == node_none;
  };
  return reportRepeated(state, fields::switch_statement::cases.get(node), is_default,
                        "A 'default' clause cannot appear more than once in a 'switch' statement", {},
                        "first 'default' clause here");
}

ErrorCode checkForInHead(AnalyzerState& state, NodeIndex, const Node& node) {
  NodeIndex left = fields::for_in_statement::left.get(node);
  bool strict = currentStrict(state);
  if (left != node_none && kindOf(state, left) == variable_declaration) {
    const Node& declaration = state.nodes[left];
    ExtraRange declarators = fields::variable_declaration::declarators.get(declaration);
    // A head with two or more declarators is the parser's to report.
    if (declarators.count == 1 && strict && fields::variable_declaration::kind.get(declaration) == VariableKind::var &&
        !isTypeScript(state.tree->language) && state.tree->source_type != SourceType::module) {
      // `for (var i = 0 in o)`: allowed in sloppy scripts only.
      NodeIndex declarator = state.extra[declarators.start];
      if (declarator != node_none && kindOf(state, declarator) == variable_declarator) {
        const Node& d = state.nodes[declarator];
        NodeIndex id = fields::variable_declarator::id.get(d);
        // Only a plain identifier with an initializer is reported here. Destructuring heads are
        // left alone.
        if (fields::variable_declarator::init.get(d) != node_none && id != node_none &&
            kindOf(state, id) == binding_identifier) {
          ErrorCode e = reportCheck(state, spanOf(state, declarator),
                                    "The variable declaration of a 'for...in' statement cannot have an initializer",
                                    "Remove the initializer");
          if (e != ErrorCode::none) return e;
        }
      }
    }
  }
  // When the head is a declaration, checkStrictAssignmentTarget finds no case for it and reports
  // nothing. Identifiers and patterns are checked for eval and arguments.
  return strict ? checkStrictAssignmentTarget(state, left) : ErrorCode::none;
}

ErrorCode checkForOfHead(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (fields::for_of_statement::await.get(node) && !isTypeScript(state.tree->language)) {
    auto function_kind = [](NodeKind kind) { return kind == arrow_function || kind == function; };
    // A report is made only when the search ends at a static_block instead of an arrow function or
    // function.
    if (firstEnclosing(state, function_kind) == static_block) {
      ErrorCode e =
          reportCheck(state, spanOf(state, index), "'for await' loops cannot be used inside a class static block");
      if (e != ErrorCode::none) return e;
    }
  }
  NodeIndex left = fields::for_of_statement::left.get(node);
  return currentStrict(state) ? checkStrictAssignmentTarget(state, left) : ErrorCode::none;
}

ErrorCode checkTopLevelUsing(AnalyzerState& state, NodeIndex index, const Node& node) {
  VariableKind kind = fields::variable_declaration::kind.get(node);
  if (kind != VariableKind::using_ && kind != VariableKind::await_using) return ErrorCode::none;
  // Only scripts are checked; `using` at a module's top level passes.
  if (state.tree->source_type != SourceType::script) return ErrorCode::none;
  NodeIndex parent = parentNode(state);
  // A missing parent is treated like the top level and reported.
  if (parent != node_none && kindOf(state, parent) != program && kindOf(state, parent) != ts_module_block) {
    return ErrorCode::none;
  }
  return reportNamed(state, spanOf(state, index), "'", kind == VariableKind::using_ ? "using" : "await using",
                     "' declarations are not allowed at the top level of a script");
}

ErrorCode checkFunctionPlacement(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex id = fields::function::id.get(node);
  const Scope* scopes = state.scopes.data;
  // Runs before the declaration-kind test, so named function expressions are marked too. Bit 0 of
  // a scope's strict field is its strict flag.
  if (id != node_none && !fields::function::async.get(node) && !fields::function::generator.get(node) &&
      (scopes[state.context.target_scope].strict & 1) == 0) {
    ErrorCode e = setSloppyFunctionBinding(state, id);
    if (e != ErrorCode::none) return e;
  }
  // Only declarations are placement-checked; expressions and other function kinds return here.
  if (fields::function::kind.get(node) != FunctionKind::declaration) return ErrorCode::none;
  // The code the declaration stands in: the function's own "use strict"
  // does not make the statement around it strict.
  uint32_t around = scopes[state.current_scope].parent;
  bool strict = around != no_scope && (scopes[around].strict & 1) != 0;
  NodeIndex parent = parentNode(state);
  // A function with no parent on the stack is never reported.
  if (parent == node_none) return ErrorCode::none;
  NodeKind parent_kind = kindOf(state, parent);
  bool allowed;
  if (isDeclarationParent(parent_kind)) {
    allowed = true;
  } else if (parent_kind == if_statement) {
    allowed = !strict;
  } else if (parent_kind == labeled_statement) {
    // `l: function f() {}` stands where the outermost label stands.
    uint32_t i = state.ancestor_count - 2;
    while (i > 0 && kindOf(state, state.ancestors[i]) == labeled_statement) --i;
    // Top means every entry down to index 0 is a label. In that case the function is allowed even
    // in strict code.
    bool top = i == 0 && kindOf(state, state.ancestors[0]) == labeled_statement;
    // Otherwise the statement holding the outermost label must admit declarations, and the code
    // around must be sloppy.
    allowed = top || (isDeclarationParent(kindOf(state, state.ancestors[i])) && !strict);
  } else {
    allowed = false;
  }
  if (allowed) return ErrorCode::none;
  // The message follows the strictness of the code around the declaration, not that of the
  // function's own body.
  return reportCheck(state, spanOf(state, index),
                     strict ? "In strict mode code, functions can only be declared at the top level or inside a block"
                            : "In non-strict mode code, functions can only be declared at the top level, inside a "
                              "block, or as the body of an 'if' statement");
}

}  // namespace zelk
