// Which nodes record a reference, and the flag byte each gets from its
// ancestors: whether the use writes the name, and what kind of symbol it
// must resolve to (a value, a type, a namespace, a value named from a type,
// or anything for exports).
#include <string_view>

#include "zelk/analyzer/steps.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

using enum NodeKind;

constexpr uint8_t any_flags = referenceMeaningBits(ReferenceMeaning::any_meaning);
constexpr uint8_t namespace_flags = referenceMeaningBits(ReferenceMeaning::namespace_meaning);
constexpr uint8_t value_in_type_flags =
    referenceMeaningBits(ReferenceMeaning::value_in_type_meaning) | reference_type_position;
constexpr uint8_t namespace_stop_flags = namespace_flags | reference_type_position;

/// `export { x }`: any meaning; from a type-only specifier or declaration
/// also a type position. `position` is the specifier's place on the
/// ancestor stack.
uint8_t exportSpecifierFlags(const AnalyzerState& state, uint32_t position, NodeIndex child) {
  const Node& specifier = state.nodes[state.ancestors[position]];
  if (fields::export_specifier::local.get(specifier) != child) return 0;
  bool type_only = fields::export_specifier::type_only.get(specifier);
  if (!type_only && position > 0) {
    const Node& declaration = state.nodes[state.ancestors[position - 1]];
    type_only =
        declaration.kind == export_named_declaration && fields::export_named_declaration::type_only.get(declaration);
  }
  return any_flags | (type_only ? reference_type_position : 0);
}

/// `import a = x`: x names a namespace; the id side any meaning.
uint8_t importEqualsFlags(const Node& alias, NodeIndex child) {
  if (fields::ts_import_equals_declaration::module_reference.get(alias) != child) return any_flags;
  return namespace_flags | (fields::ts_import_equals_declaration::type_only.get(alias) ? reference_type_position : 0);
}

bool isWriteReference(const AnalyzerState& state) {
  const uint32_t* ancestors = state.ancestors;
  uint32_t i = state.ancestor_count - 1;
  NodeIndex child = ancestors[i];
  while (i > 0) {
    NodeIndex parent = ancestors[--i];
    const Node& node = state.nodes[parent];
    switch (node.kind) {
      case parenthesized_expression:
      case array_pattern:
      case object_pattern:
        break;
      case update_expression:
        return fields::update_expression::argument.get(node) == child;
      case assignment_expression:
        return fields::assignment_expression::target.get(node) == child;
      case for_in_statement:
        return fields::for_in_statement::left.get(node) == child;
      case for_of_statement:
        return fields::for_of_statement::left.get(node) == child;
      case assignment_pattern:
        if (fields::assignment_pattern::left.get(node) != child) return false;
        break;
      case rest_element:
        if (fields::rest_element::argument.get(node) != child) return false;
        break;
      case binding_property:
        if (fields::binding_property::value.get(node) != child) return false;
        break;
      default:
        // Through a TypeScript wrapper's operand, not its type.
        if (!isTypeScriptWrapper(node.kind) || wrappedOperand(node) != child) return false;
        break;
    }
    child = parent;
  }
  return false;
}

uint8_t meaningOutsideTypes(const AnalyzerState& state) {
  const uint32_t* ancestors = state.ancestors;
  uint32_t i = state.ancestor_count - 1;
  NodeIndex child = ancestors[i];
  while (i > 0) {
    NodeIndex parent = ancestors[--i];
    const Node& node = state.nodes[parent];
    switch (node.kind) {
      case ts_qualified_name:
        child = parent;
        continue;
      case export_default_declaration:
      case ts_export_assignment:
        return any_flags;
      case export_specifier:
        return exportSpecifierFlags(state, i, child);
      case ts_type_query:
        return value_in_type_flags;
      case ts_import_equals_declaration:
        return importEqualsFlags(node, child);
      default:
        return 0;
    }
  }
  return 0;
}

// Inside types the walk up can pass long expression chains (`{ [a + b +
// ...]: T }`); the result from each node up is kept per node, so every
// chain is walked once however many names it holds.
constexpr uint8_t memo_known = 0x80;
constexpr uint32_t memo_after_steps = 16;

/// One step up from ancestors[position] (the child) to its parent: 0 to go
/// on, else the result (with memo_known set so that result 0 shows).
/// Sets `namespace_flip` when the step makes the name a namespace.
uint8_t typeStep(const AnalyzerState& state, uint32_t position, bool& namespace_flip) {
  NodeIndex child = state.ancestors[position];
  const Node& node = state.nodes[state.ancestors[position - 1]];
  switch (type_steps.steps[static_cast<uint8_t>(node.kind)]) {
    case TypeStep::pass:
      return 0;
    case TypeStep::function_expression: {
      FunctionKind kind = fields::function::kind.get(node);
      return kind == FunctionKind::expression || kind == FunctionKind::expression_without_body
                 ? 0
                 : (memo_known | type_stop_flags);
    }
    case TypeStep::class_expression:
      return fields::class_definition::expression.get(node) ? 0 : (memo_known | type_stop_flags);
    case TypeStep::member:
      if (fields::member_expression::object.get(node) == child) namespace_flip = true;
      return 0;
    case TypeStep::qualified:
      namespace_flip = true;
      return 0;
    case TypeStep::any:
      return memo_known | any_flags;
    case TypeStep::type_query:
      return memo_known | value_in_type_flags;
    case TypeStep::computed_key:
      return memo_known | (computedKey(node) == child ? value_in_type_flags : type_stop_flags);
    case TypeStep::export_specifier:
      return memo_known | exportSpecifierFlags(state, position - 1, child);
    case TypeStep::import_equals:
      return memo_known | importEqualsFlags(node, child);
    case TypeStep::stop:
    default:
      return memo_known | type_stop_flags;
  }
}

/// A stop result seen from below a namespace step names a namespace.
constexpr uint8_t withFlip(uint8_t result, bool flip) {
  return flip && (result & 0x7F) == type_stop_flags ? static_cast<uint8_t>(memo_known | namespace_stop_flags) : result;
}

ErrorCode meaningInType(AnalyzerState& state, uint8_t& flags) {
  const uint32_t* ancestors = state.ancestors;
  uint32_t top = state.ancestor_count - 1;
  uint8_t* memo = state.type_meaning_memo;
  bool flip = false;
  uint32_t position = top;  // ancestors[position] is the child of the next step
  uint8_t result = 0;
  while (position > 0) {
    if (memo != nullptr && position != top && memo[ancestors[position]] != 0) {
      result = memo[ancestors[position]];
      break;
    }
    result = typeStep(state, position, flip);
    if (result != 0) break;
    --position;
  }
  if (position == 0) result = memo_known | type_stop_flags;
  // `result` holds from `position` up with no flip; below it the flips of
  // the steps passed apply.
  if (top - position > memo_after_steps) {
    if (memo == nullptr) {
      memo = state.arena->allocArray<uint8_t>(state.node_count);
      if (memo == nullptr) return ErrorCode::out_of_memory;
      for (uint32_t n = 0; n < state.node_count; ++n) memo[n] = 0;
      state.type_meaning_memo = memo;
    }
    bool passed_flip = false;
    for (uint32_t j = position + 1; j < top; ++j) {
      typeStep(state, j, passed_flip);
      memo[ancestors[j]] = withFlip(result, passed_flip);
    }
  }
  flags = withFlip(result, flip) & 0x7F;
  return ErrorCode::none;
}

[[nodiscard]] inline ErrorCode addReference(AnalyzerState& state, StringRef name, NodeIndex node, uint8_t flags) {
  return appendReference(state, Reference{name, state.current_scope, node, no_symbol, flags});
}

}  // namespace

ErrorCode appendReferenceGrowing(AnalyzerState& state, const Reference& reference) {
  return state.references.push(*state.arena, reference, 16);
}

ErrorCode recordIdentifierReference(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (!state.recording) return ErrorCode::none;
  uint8_t flags = 0;
  if (state.type_depth > 0) {
    ErrorCode e = meaningInType(state, flags);
    if (e != ErrorCode::none) return e;
    flags = static_cast<uint8_t>((flags & (reference_meaning_mask | reference_type_position)) |
                                 (isWriteReference(state) ? reference_is_write : 0));
  } else {
    NodeIndex parent = parentNode(state);
    if (parent != node_none && reference_parent_set.contains(kindOf(state, parent))) {
      flags = static_cast<uint8_t>((meaningOutsideTypes(state) & (reference_meaning_mask | reference_type_position)) |
                                   (isWriteReference(state) ? reference_is_write : 0));
    }
  }
  return addReference(state, fields::identifier_reference::name.get(node), index, flags);
}

ErrorCode recordJsxTagName(AnalyzerState& state, NodeIndex, const Node& node) {
  if (!state.recording) return ErrorCode::none;
  NodeIndex name = node.kind == jsx_opening_element ? fields::jsx_opening_element::name.get(node)
                                                    : fields::jsx_closing_element::name.get(node);
  if (name == node_none) return ErrorCode::none;
  NodeIndex root = name;
  while (root != node_none && kindOf(state, root) == jsx_member_expression) {
    root = fields::jsx_member_expression::object.get(state.nodes[root]);
  }
  if (root == node_none || kindOf(state, root) != jsx_identifier) return ErrorCode::none;
  StringRef text_ref = fields::jsx_identifier::name.get(state.nodes[root]);
  std::string_view text = textOf(*state.tree, text_ref);
  if (text.find('-') != std::string_view::npos) return ErrorCode::none;
  if (root != name) {
    // `<this.x/>` names no binding.
    if (text == "this") return ErrorCode::none;
  } else if (text.empty() || (text[0] >= 'a' && text[0] <= 'z')) {
    // Lower-case tags are intrinsic elements.
    return ErrorCode::none;
  }
  return addReference(state, text_ref, root, 0);
}

ErrorCode recordPredicateReference(AnalyzerState& state, NodeIndex, const Node& node) {
  // `x is T` names a parameter of the signature whose scope is current.
  if (!state.recording) return ErrorCode::none;
  NodeIndex name = fields::ts_type_predicate::parameter_name.get(node);
  if (name == node_none || kindOf(state, name) != identifier_name) return ErrorCode::none;
  StringRef text = fields::identifier_name::name.get(state.nodes[name]);
  SymbolLookup found = lookupScopeName(state, state.current_scope, textOf(*state.tree, text));
  if (!found.found || (state.symbols.data[found.symbol].flags & parameter_symbol) == 0) return ErrorCode::none;
  return addReference(state, text, name, value_in_type_flags);
}

}  // namespace zelk
