// The walk with checks from the root, then the module's export checks; and
// the helpers the rules share.
#include "zelk/analyzer/checks.h"

#include "zelk/analyzer/walk.h"

namespace zelk {

ErrorCode runEarlyErrorChecks(Tree& tree, AnalyzerState& state) {
  CheckContext context;
  state.checks = &context;
  // One slot for each nesting depth up to max_recursion_depth, plus one.
  uint32_t ancestors[max_recursion_depth + 1];
  ErrorCode e = walkTreeChecked(state, tree.root, ancestors);
  // Export checks need the whole module's exports recorded, so they run only after the walk
  // finishes without error.
  if (e == ErrorCode::none) e = checkModuleExports(state);
  // `context` lives on this stack frame, so the pointer is cleared on every path before returning.
  state.checks = nullptr;
  return e;
}

ErrorCode reportCheck(AnalyzerState& state, Span span, std::string_view message, std::string_view hint,
                      std::initializer_list<DiagnosticLabel> labels) {
  Tree& tree = *state.tree;
  DiagnosticLabel* copies = nullptr;
  if (labels.size() != 0) {
    // The initializer_list's storage ends with the call, so labels are copied into the tree's
    // arena, where the diagnostic keeps them.
    copies = tree.arena.allocArray<DiagnosticLabel>(labels.size());
    if (copies == nullptr) return ErrorCode::out_of_memory;
    uint32_t i = 0;
    for (const DiagnosticLabel& label : labels) copies[i++] = label;
  }
  Diagnostic d{message, hint, copies, static_cast<uint32_t>(labels.size()), span, 0};
  return appendDiagnostic(tree.diagnostics, tree.arena, d);
}

ErrorCode reportNamed(AnalyzerState& state, Span span, std::string_view before, std::string_view name,
                      std::string_view after, std::string_view hint, std::initializer_list<DiagnosticLabel> labels) {
  TextResult message = joinText(*state.arena, {before, name, after});
  // If joining the message fails, its error is returned and nothing is reported.
  if (message.error != ErrorCode::none) return message.error;
  return reportCheck(state, span, message.text, hint, labels);
}

std::string_view nameNodeText(const AnalyzerState& state, NodeIndex node) {
  if (node == node_none) return {};
  const Node& n = state.nodes[node];
  // A string literal gives its decoded value, not its quoted source text.
  if (n.kind == NodeKind::string_literal) return nameText(state, fields::string_literal::value.get(n));
  return inFamily(n.kind, kind_family::name_node) ? nameText(state, nameOfNameNode(n)) : std::string_view{};
}

bool referenceWordRuleApplies(const AnalyzerState& state, StringRef ref) {
  uint32_t length = ref.end - ref.start;
  bool strict = currentStrict(state);
  // Sloppy code can only match `arguments`, so any other length fails here without reading the
  // text.
  if (length != 9 && !strict) return false;
  std::string_view name = nameText(state, ref);
  // The first letters of arguments and of the words.
  constexpr uint32_t firsts = 1u << ('a' - 'a') | 1u << ('i' - 'a') | 1u << ('l' - 'a') | 1u << ('p' - 'a') |
                              1u << ('s' - 'a') | 1u << ('y' - 'a');
  // An empty name gives 0 - 'a', which wraps to a large unsigned value and fails the < 26 test.
  // For example, 'x' gives 23, whose bit is not set.
  auto first = static_cast<uint32_t>(static_cast<unsigned char>(name.empty() ? 0 : name[0]) - 'a');
  if (first >= 26 || ((firsts >> first) & 1) == 0) return false;
  return name == "arguments" || (strict && isStrictReservedWord(name));
}

NodeIndex skipParentheses(const AnalyzerState& state, NodeIndex node) {
  // For example, ((a)) yields a; node_none is returned unchanged.
  while (node != node_none && kindOf(state, node) == NodeKind::parenthesized_expression) {
    node = fields::parenthesized_expression::expression.get(state.nodes[node]);
  }
  return node;
}

}  // namespace zelk
