// The rules that depend on strict mode or on how a name is spelled:
// reserved words as labels and references, eval and arguments as targets,
// `arguments` in class field initializers and static blocks, "use strict"
// after a non-simple parameter list, `with`, legacy octal literals and octal
// escapes, and `delete` of a name or a private member. Strict code is the
// strict flag of the current scope.
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zelk/analyzer/checks.h"

namespace zelk {
namespace {

using enum NodeKind;

bool isEvalOrArguments(std::string_view name) { return name == "eval" || name == "arguments"; }

bool isSimpleBinding(const AnalyzerState& state, NodeIndex binding) {
  if (binding == node_none) return false;
  NodeKind kind = kindOf(state, binding);
  return kind == binding_identifier || kind == ts_this_parameter;
}

/// The parameter list of the function whose body holds the directive on
/// top of the ancestor stack, or node_none.
NodeIndex enclosingParameters(const AnalyzerState& state) {
  for (uint32_t i = state.ancestor_count; i-- > 0;) {
    const Node& n = state.nodes[state.ancestors[i]];
    if (n.kind == function) return fields::function::params.get(n);
    if (n.kind == arrow_function) return fields::arrow_function::params.get(n);
    if (n.kind == program) return node_none;
  }
  return node_none;
}

ErrorCode reportCannotAssign(AnalyzerState& state, std::string_view name, Span span) {
  return reportNamed(state, span, "Cannot assign to '", name, "' in strict mode");
}

/// Whether the node on top of the ancestor stack stands at the top level of
/// its module: no function, namespace, enum, static block or member holds
/// it, but for a member's key in brackets, which is read outside it.
bool atModuleTopLevel(const AnalyzerState& state) {
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    const Node& n = state.nodes[state.ancestors[i]];
    const NodeIndex child = state.ancestors[i + 1];
    switch (n.kind) {
      case function:
      case arrow_function:
      case ts_module_declaration:
      case ts_global_declaration:
      case ts_enum_declaration:
      case static_block:
      case ts_call_signature:
      case ts_construct_signature:
      case ts_index_signature:
        return false;
      case property_definition:
      case method_definition:
      case ts_property_signature:
      case ts_method_signature:
        if (computedKey(n) != child) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

NodeIndex firstNonSimpleParameter(const AnalyzerState& state, NodeIndex parameters) {
  if (parameters == node_none || kindOf(state, parameters) != formal_parameters) return node_none;
  const Node& list = state.nodes[parameters];
  NodeIndex rest = fields::formal_parameters::rest.get(list);
  if (rest != node_none) return rest;
  ExtraRange params = fields::formal_parameters::params.get(list);
  for (uint32_t i = 0; i < params.count; ++i) {
    NodeIndex element = state.extra[params.start + i];
    if (element == node_none) continue;
    const Node& n = state.nodes[element];
    NodeIndex binding;
    if (n.kind == formal_parameter) {
      binding = fields::formal_parameter::binding.get(n);
    } else if (n.kind == ts_parameter_property) {
      binding = fields::ts_parameter_property::parameter.get(n);
    } else {
      return element;
    }
    if (!isSimpleBinding(state, binding)) return binding;
  }
  return node_none;
}

namespace {

/// Whether a backslash stands right before a digit anywhere in `text`
/// (escaped or not), 16 bytes at a time.
bool hasBackslashBeforeDigit(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  for (; i + 17 <= n; i += 16) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    __m128i offset = _mm_sub_epi8(next, zero);
    __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, nine), offset);
    __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(here, backslash), digit);
    if (_mm_movemask_epi8(hit) != 0) return true;
  }
#endif
  for (; i + 1 < n; ++i) {
    if (p[i] == '\\' && p[i + 1] >= '0' && p[i + 1] <= '9') return true;
  }
  return false;
}

}  // namespace

ErrorCode reportOctalEscape(AnalyzerState& state, NodeIndex literal) {
  std::string_view raw = nameText(state, fields::string_literal::raw.get(state.nodes[literal]));
  // Strings with escapes are often long and full of `\n`: most have no
  // backslash before a digit at all.
  if (!hasBackslashBeforeDigit(raw)) return ErrorCode::none;
  for (size_t i = raw.find('\\'); i != std::string_view::npos && i + 1 < raw.size(); i = raw.find('\\', i + 2)) {
    char c = raw[i + 1];
    bool digit_after = i + 2 < raw.size() && raw[i + 2] >= '0' && raw[i + 2] <= '9';
    // \0 alone is the null character; \0 before a digit, \1 to \7, \8 and
    // \9 are legacy escapes.
    if ((c == '0' && digit_after) || (c >= '1' && c <= '9')) {
      return reportCheck(state, spanOf(state, literal), "Octal escape sequences are not allowed in strict mode",
                         "Use a hexadecimal escape instead, such as '\\x07'");
    }
  }
  return ErrorCode::none;
}

ErrorCode checkStrictAssignmentTarget(AnalyzerState& state, NodeIndex target) {
  if (target == node_none) return ErrorCode::none;
  // Most targets are names and members.
  const Node& t = state.nodes[target];
  if (t.kind == member_expression) return ErrorCode::none;
  if (t.kind == identifier_reference) {
    std::string_view name = nameText(state, fields::identifier_reference::name.get(t));
    return isEvalOrArguments(name) ? reportCannotAssign(state, name, spanOf(state, target)) : ErrorCode::none;
  }
  // Depth first, left to right, on the pattern stack: a pattern may nest
  // deeper than the machine stack allows.
  ArenaList<uint32_t>& stack = state.pattern_stack;
  stack.length = 0;
  if (stack.push(*state.arena, target, 16) != ErrorCode::none) return ErrorCode::out_of_memory;
  while (stack.length != 0) {
    NodeIndex n = stack.data[--stack.length];
    if (n == node_none) continue;
    const Node& node = state.nodes[n];
    ErrorCode e = ErrorCode::none;
    switch (node.kind) {
      case identifier_reference: {
        std::string_view name = nameText(state, fields::identifier_reference::name.get(node));
        if (isEvalOrArguments(name)) e = reportCannotAssign(state, name, spanOf(state, n));
        break;
      }
      case parenthesized_expression:
        e = stack.push(*state.arena, fields::parenthesized_expression::expression.get(node), 16);
        break;
      case assignment_pattern:
        e = stack.push(*state.arena, fields::assignment_pattern::left.get(node), 16);
        break;
      case rest_element:
        e = stack.push(*state.arena, fields::rest_element::argument.get(node), 16);
        break;
      case array_pattern: {
        e = stack.push(*state.arena, fields::array_pattern::rest.get(node), 16);
        ExtraRange elements = fields::array_pattern::elements.get(node);
        for (uint32_t i = elements.count; i > 0 && e == ErrorCode::none; --i) {
          e = stack.push(*state.arena, state.extra[elements.start + i - 1], 16);
        }
        break;
      }
      case object_pattern: {
        e = stack.push(*state.arena, fields::object_pattern::rest.get(node), 16);
        ExtraRange properties = fields::object_pattern::properties.get(node);
        for (uint32_t i = properties.count; i > 0 && e == ErrorCode::none; --i) {
          NodeIndex property = state.extra[properties.start + i - 1];
          if (property == node_none || kindOf(state, property) != binding_property) continue;
          e = stack.push(*state.arena, fields::binding_property::value.get(state.nodes[property]), 16);
        }
        break;
      }
      default:
        break;
    }
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

// ---------------------------------------------------------------------------
// Rules by kind.

ErrorCode checkDirective(AnalyzerState& state, NodeIndex index, const Node& node) {
  // Runs before the directive marks the scope strict.
  if (nameText(state, fields::directive::text.get(node)) != "use strict") return ErrorCode::none;
  NodeIndex parent = parentNode(state);
  if (!currentStrict(state) && parent != node_none) {
    // The directives before this one are strict code as well, though the
    // walk met them before the scope was marked.
    const Node& p = state.nodes[parent];
    ExtraRange statements = p.kind == program           ? fields::program::statements.get(p)
                            : p.kind == function_body   ? fields::function_body::statements.get(p)
                            : p.kind == ts_module_block ? fields::ts_module_block::statements.get(p)
                                                        : ExtraRange{0, 0};
    for (uint32_t i = 0; i < statements.count; ++i) {
      NodeIndex statement = state.extra[statements.start + i];
      if (statement == index) break;
      if (statement == node_none || kindOf(state, statement) != directive) continue;
      NodeIndex literal = fields::directive::expression.get(state.nodes[statement]);
      if (literal == node_none || kindOf(state, literal) != string_literal) continue;
      ErrorCode e = reportOctalEscape(state, literal);
      if (e != ErrorCode::none) return e;
    }
  }
  NodeIndex offending = firstNonSimpleParameter(state, enclosingParameters(state));
  if (offending == node_none) return ErrorCode::none;
  return reportCheck(state, spanOf(state, index),
                     "'use strict' directive cannot be used with non-simple parameter list", {},
                     {{"non-simple parameter", spanOf(state, offending)}});
}

ErrorCode checkWithStatement(AnalyzerState& state, NodeIndex index, const Node&) {
  if (!currentStrict(state)) return ErrorCode::none;
  return reportCheck(state, spanOf(state, index), "'with' statements are not allowed in strict mode");
}

ErrorCode checkLabelReservedWord(AnalyzerState& state, NodeIndex index, const Node& node) {
  std::string_view name = nameText(state, fields::label_identifier::name.get(node));
  // Strict code reserves no word in ambient code, labels included.
  if (!currentStrict(state) || inAmbientCode(state) || !isStrictReservedWord(name)) return ErrorCode::none;
  return reportNamed(state, spanOf(state, index), "'", name,
                     "' is a reserved word in strict mode and cannot be used as a label");
}

ErrorCode checkReferenceIdentifier(AnalyzerState& state, NodeIndex index, const Node& node) {
  std::string_view name = nameText(state, fields::identifier_reference::name.get(node));
  if (state.type_depth != 0) return checkTypeWord(state, spanOf(state, index), name, false);
  // Ambient code names what other code defines: strict code reserves no
  // word there.
  if (currentStrict(state) && !inAmbientCode(state) && isStrictReservedWord(name)) {
    ErrorCode e = reportNamed(state, spanOf(state, index), "'", name,
                              "' is a reserved word in strict mode and cannot be used as an identifier");
    if (e != ErrorCode::none) return e;
  }
  if (name != "arguments") return ErrorCode::none;
  // Arrow functions see the `arguments` of the code around them: a field
  // initializer or a static block has none. A field's key and decorators
  // are evaluated outside the initializer.
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    const Node& n = state.nodes[state.ancestors[i]];
    if (n.kind == function) return ErrorCode::none;
    bool in_initializer =
        n.kind == property_definition && fields::property_definition::value.get(n) == state.ancestors[i + 1];
    if (in_initializer || n.kind == static_block) {
      return reportCheck(state, spanOf(state, index),
                         "'arguments' cannot be referenced in property initializers or class static initialization "
                         "blocks");
    }
  }
  return ErrorCode::none;
}

// `export as namespace N` and `namespace N.M {}` read each part of the
// dotted name as a name: strict code reserves the same words there, but in
// ambient code. The first part of a dotted name is a binding, checked as
// one; the parts after the first of `import A = B.C` are property names.
ErrorCode checkNameWords(AnalyzerState& state, NodeIndex, const Node& node) {
  if (!currentStrict(state) || inAmbientCode(state)) return ErrorCode::none;
  NodeIndex name = node.kind == ts_module_declaration ? fields::ts_module_declaration::id.get(node)
                                                      : fields::ts_namespace_export_declaration::id.get(node);
  while (name != node_none) {
    NodeIndex part = name;
    if (kindOf(state, name) == ts_qualified_name) {
      part = fields::ts_qualified_name::right.get(state.nodes[name]);
      name = fields::ts_qualified_name::left.get(state.nodes[name]);
    } else {
      name = node_none;
    }
    if (kindOf(state, part) != identifier_name) continue;
    std::string_view text = nameNodeText(state, part);
    if (!isStrictReservedWord(text)) continue;
    ErrorCode e = reportNamed(state, spanOf(state, part), "'", text,
                              "' is a reserved word in strict mode and cannot be used as an identifier");
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

// `import A = B` names B as TypeScript names types: a module's top level
// reserves `await` there (a dotted name is read as a type).
ErrorCode checkImportAliasWords(AnalyzerState& state, NodeIndex, const Node& node) {
  const NodeIndex name = fields::ts_import_equals_declaration::module_reference.get(node);
  if (name == node_none || kindOf(state, name) != identifier_reference || nameNodeText(state, name) != "await") {
    return ErrorCode::none;
  }
  return checkTypeWord(state, spanOf(state, name), "await", false);
}

// The names TypeScript reads in types where others read a property's name:
// a tuple member's label, a predicate's parameter, the first name after an
// import type.
ErrorCode checkTypeNameWords(AnalyzerState& state, NodeIndex, const Node& node) {
  NodeIndex name = node_none;
  switch (node.kind) {
    case ts_named_tuple_member:
      name = fields::ts_named_tuple_member::label.get(node);
      break;
    case ts_type_predicate:
      name = fields::ts_type_predicate::parameter_name.get(node);
      break;
    case ts_import_type:
      name = fields::ts_import_type::qualifier.get(node);
      while (name != node_none && kindOf(state, name) == ts_qualified_name) {
        name = fields::ts_qualified_name::left.get(state.nodes[name]);
      }
      break;
    default:
      break;
  }
  if (name == node_none || kindOf(state, name) != identifier_name) return ErrorCode::none;
  return checkTypeWord(state, spanOf(state, name), nameNodeText(state, name), false);
}

ErrorCode checkTypeWord(AnalyzerState& state, Span span, std::string_view name, bool binding) {
  if (inAmbientCode(state)) return ErrorCode::none;
  if (currentStrict(state) && isStrictReservedWord(name)) {
    return reportNamed(state, span, "'", name,
                       binding ? "' is a reserved word in strict mode and cannot be used as a binding identifier"
                               : "' is a reserved word in strict mode and cannot be used as an identifier");
  }
  if (name != "await" || state.tree->source_type != SourceType::module || !atModuleTopLevel(state)) {
    return ErrorCode::none;
  }
  return reportCheck(state, span,
                     binding ? "'await' is a reserved word at the top level of a module and cannot be used as a "
                               "binding identifier"
                             : "'await' is a reserved word at the top level of a module and cannot be used as an "
                               "identifier");
}

ErrorCode checkUpdateOperand(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex operand = skipParentheses(state, fields::update_expression::argument.get(node));
  if (operand == node_none || kindOf(state, operand) != identifier_reference) return ErrorCode::none;
  std::string_view name = nameText(state, fields::identifier_reference::name.get(state.nodes[operand]));
  if (!isEvalOrArguments(name)) return ErrorCode::none;
  return reportCannotAssign(state, name, spanOf(state, index));
}

ErrorCode checkNumericLiteral(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (!leafRuleApplies(state, node)) return ErrorCode::none;
  std::string_view raw = nameText(state, fields::numeric_literal::raw.get(node));
  if (raw.find_first_of("89") != std::string_view::npos) {
    return reportCheck(state, spanOf(state, index), "Decimals with leading zeros are not allowed in strict mode",
                       "Remove the leading zeros, or use a '0o', '0x', or '0b' prefix");
  }
  // 0755 reads as 0o755, 00 as 0o0.
  size_t zeros = raw.find_first_not_of('0');
  std::string_view digits = zeros == std::string_view::npos ? std::string_view("0") : raw.substr(zeros);
  TextResult hint = joinText(*state.arena, {"Use the syntax '0o", digits, "'"});
  if (hint.error != ErrorCode::none) return hint.error;
  return reportCheck(state, spanOf(state, index), "Octal literals are not allowed in strict mode", hint.text);
}

ErrorCode checkOctalEscape(AnalyzerState& state, NodeIndex index, const Node& node) {
  if (!leafRuleApplies(state, node)) return ErrorCode::none;
  // A JSX attribute's string has no escapes: its backslashes are text.
  if (parentIs(state, jsx_attribute)) return ErrorCode::none;
  return reportOctalEscape(state, index);
}

ErrorCode checkDeleteOperand(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex operand = skipParentheses(state, fields::unary_expression::argument.get(node));
  if (operand != node_none && kindOf(state, operand) == chain_expression) {
    operand = skipParentheses(state, fields::chain_expression::chain.get(state.nodes[operand]));
  }
  if (operand == node_none) return ErrorCode::none;
  const Node& n = state.nodes[operand];
  if (n.kind == member_expression && !fields::member_expression::computed.get(n)) {
    NodeIndex property = fields::member_expression::property.get(n);
    if (property != node_none && kindOf(state, property) == private_identifier) {
      return reportCheck(state, spanOf(state, index),
                         "The operand of a 'delete' operator cannot be a private identifier");
    }
  }
  if (n.kind == identifier_reference && currentStrict(state)) {
    return reportCheck(state, spanOf(state, index), "'delete' cannot be called on an identifier in strict mode");
  }
  return ErrorCode::none;
}

}  // namespace zelk
