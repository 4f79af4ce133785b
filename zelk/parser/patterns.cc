// Destructuring conversions in place: a node keeps its index and span while
// its kind and payload are rewritten. The layouts differ (an array
// literal's elements are not where the pattern keeps them), so every
// rewrite reads the old fields before it writes the new record. Single
// children are followed in a loop; only literal members recurse, and
// literal nesting is bounded by the parse nesting limit.
#include "zelk/parser/patterns.h"

#include "zelk/lexer/lexer.h"

namespace zelk {
namespace {

enum class Target : uint8_t { assignment, binding };

ErrorCode convertMember(Parser& p, Target target, NodeIndex node) {
  return target == Target::assignment ? convertToAssignmentTarget(p, node) : convertToBindingTarget(p, node);
}

// Overwrites the whole record at `index` with a new kind and payload. Spans are kept in a separate
// array, so the node's span stays as it was.
void rewrite(Parser& p, NodeIndex index, const Node& node) { p.tree.nodes.nodes[index] = node; }
template <typename Draft>
void rewrite(Parser& p, NodeIndex index, const Draft& draft) {
  rewrite(p, index, toNode(draft));
}

// Reads one raw entry of the extra list. Member lists of literals and patterns are stored there as
// runs of node indices.
uint32_t extraAt(const Parser& p, uint32_t i) { return p.tree.extra.data[i]; }

/// An assignment with `=`, not a compound operator.
bool isPlainAssignment(const Parser& p, NodeIndex n) {
  // A compound operator such as `+=` gives false here. Callers then report it with
  // reportCompoundDefault instead of converting it.
  return kindAt(p, n) == NodeKind::assignment_expression &&
         fields::assignment_expression::operator_.get(nodeAt(p, n)) == AssignmentOperator::equal;
}

/// assignment_expression (`=`) to assignment_pattern; the target is taken
/// as it stands.
void rewriteAsAssignmentPattern(Parser& p, NodeIndex n) {
  // Both operands are copied into locals before the rewrite. `assignment` refers to the same
  // record that the rewrite overwrites, and the pattern layout keeps its operands elsewhere.
  const Node& assignment = nodeAt(p, n);
  NodeIndex left = fields::assignment_expression::target.get(assignment);
  NodeIndex right = fields::assignment_expression::value.get(assignment);
  rewrite(p, n, draft::assignment_pattern{.left = left, .right = right});
}

ErrorCode reportCompoundDefault(Parser& p, NodeIndex n) {
  return report(p, spanAt(p, n), "Only '=' can assign a default value in a destructuring pattern",
                "Replace the operator with '='");
}

/// spread_element to rest_element, its argument converted first.
ErrorCode convertSpread(Parser& p, Target target, NodeIndex n) {
  // The argument is converted before the checks. A default such as `[...a = 1] = x` therefore
  // shows up here as an assignment_pattern. It is reported, and the node still becomes a
  // rest_element.
  NodeIndex argument = fields::spread_element::argument.get(nodeAt(p, n));
  if (ErrorCode e = convertMember(p, target, argument); e != ErrorCode::none) return e;
  if (kindAt(p, argument) == NodeKind::assignment_pattern) {
    if (ErrorCode e = report(p, spanAt(p, n), "A rest element cannot have an initializer", hints::remove_initializer);
        e != ErrorCode::none) {
      return e;
    }
  }
  rewrite(p, n, draft::rest_element{.argument = argument});
  return ErrorCode::none;
}

/// The checks on a spread that becomes the rest of a pattern.
ErrorCode checkRest(Parser& p, NodeIndex spread, bool last, Span literal) {
  if (!last) {
    return report(p, spanAt(p, spread), "A rest element must be last in a destructuring pattern",
                  "Move the rest element to the end");
  }
  // The extra list holds no commas, so the token after the spread is lexed again. For `[...a,] =
  // x` the spread is the last member but a comma follows it. The report then covers the whole
  // literal.
  if (hasCommaAfter(p, spread)) {
    return report(p, literal, "A rest element cannot have a trailing comma", hints::remove_trailing_comma);
  }
  return ErrorCode::none;
}

// `error` is set only on failure, and then the other fields are zero. `rest` is node_none when the
// literal has no spread.
struct Members {
  uint32_t count;  // members before the rest
  NodeIndex rest;
  ErrorCode error;
};

// Holes stay in the list as node_none and are not converted. The first spread ends the scan, and
// its position becomes the count. For `[a, , ...r]` with count 3, this returns {2, r}: the
// elements range covers `a` and the hole, and `r` is kept apart as the rest.
Members convertArrayMembers(Parser& p, Target target, uint32_t first, uint32_t count, Span literal) {
  for (uint32_t i = 0; i < count; ++i) {
    NodeIndex element = extraAt(p, first + i);
    if (element == node_none) continue;
    if (kindAt(p, element) == NodeKind::spread_element) {
      if (ErrorCode e = checkRest(p, element, i + 1 == count, literal); e != ErrorCode::none) return {0, 0, e};
      if (ErrorCode e = convertSpread(p, target, element); e != ErrorCode::none) return {0, 0, e};
      return Members{i, element, ErrorCode::none};
    }
    if (ErrorCode e = convertMember(p, target, element); e != ErrorCode::none) return {0, 0, e};
  }
  return Members{count, node_none, ErrorCode::none};
}

// Methods and accessors are reported and skipped, so they stay object_property entries in the
// list. Binding conversion later passes over such entries. Plain properties become
// binding_property, and the first spread becomes the rest.
Members convertObjectMembers(Parser& p, Target target, uint32_t first, uint32_t count, Span literal) {
  for (uint32_t i = 0; i < count; ++i) {
    NodeIndex member = extraAt(p, first + i);
    NodeKind kind = kindAt(p, member);
    if (kind == NodeKind::object_property) {
      const Node& property = nodeAt(p, member);
      if (fields::object_property::method.get(property)) {
        if (ErrorCode e =
                report(p, spanAt(p, member), "Methods are not allowed in destructuring patterns", hints::use_property);
            e != ErrorCode::none) {
          return {0, 0, e};
        }
        continue;
      }
      if (fields::object_property::kind.get(property) != PropertyKind::init) {
        if (ErrorCode e = report(p, spanAt(p, member), "Getters and setters are not allowed in destructuring patterns",
                                 hints::use_property);
            e != ErrorCode::none) {
          return {0, 0, e};
        }
        continue;
      }
      NodeIndex key = fields::object_property::key.get(property);
      NodeIndex value = fields::object_property::value.get(property);
      bool shorthand = fields::object_property::shorthand.get(property);
      bool computed = fields::object_property::computed.get(property);
      // A shorthand with a plain `=` value, like `{a = 1}`, lowers the parser's
      // pending_shorthand_defaults count by one once it stands in a pattern. The check on zero
      // keeps the count from going below zero.
      if (shorthand && isPlainAssignment(p, value) && p.pending_shorthand_defaults != 0) {
        --p.pending_shorthand_defaults;
      }
      if (ErrorCode e = convertMember(p, target, value); e != ErrorCode::none) return {0, 0, e};
      rewrite(p, member,
              draft::binding_property{.key = key, .value = value, .shorthand = shorthand, .computed = computed});
      continue;
    }
    if (kind == NodeKind::spread_element) {
      if (ErrorCode e = checkRest(p, member, i + 1 == count, literal); e != ErrorCode::none) return {0, 0, e};
      if (ErrorCode e = convertSpread(p, target, member); e != ErrorCode::none) return {0, 0, e};
      // After convertSpread the member is a rest_element, so its argument is read through the
      // rest_element fields.
      NodeIndex argument = fields::rest_element::argument.get(nodeAt(p, member));
      NodeKind argument_kind = kindAt(p, argument);
      // An object rest must collect into a simple target. For example, `{...{a}} = x` is reported
      // here after its argument was converted.
      if (argument_kind == NodeKind::array_pattern || argument_kind == NodeKind::object_pattern) {
        if (ErrorCode e = report(p, spanAt(p, argument), "An object rest element cannot contain a binding pattern",
                                 "Collect the rest into an identifier, then destructure it");
            e != ErrorCode::none) {
          return {0, 0, e};
        }
      }
      return Members{i, member, ErrorCode::none};
    }
    if (ErrorCode e = report(p, spanAt(p, member), "Invalid property in a destructuring pattern");
        e != ErrorCode::none) {
      return {0, 0, e};
    }
  }
  return Members{count, node_none, ErrorCode::none};
}

// The list range excludes the rest, which is stored in its own field. Any kind other than
// array_pattern builds an object_pattern.
Node patternRecord(NodeKind kind, uint32_t first, const Members& members) {
  ExtraRange list{first, members.count};
  if (kind == NodeKind::array_pattern) return toNode(draft::array_pattern{.elements = list, .rest = members.rest});
  return toNode(draft::object_pattern{.properties = list, .rest = members.rest});
}

// On failure this returns node_none with the error. Nested literals are rewritten under their own
// index. Otherwise a new node with `span` is appended, and an append failure comes back through
// the result.
PatternResult finishPattern(Parser& p, NodeKind kind, NodeIndex literal, bool nested, uint32_t first,
                            const Members& members, Span span) {
  if (members.error != ErrorCode::none) return PatternResult{node_none, members.error};
  Node record = patternRecord(kind, first, members);
  if (nested) {
    rewrite(p, literal, record);
    return PatternResult{literal, ErrorCode::none};
  }
  NodeResult appended = appendNode(p, record, span);
  return PatternResult{appended.index(), appended.error()};
}

/// A literal node rewritten into a pattern; its members already read.
ErrorCode convertLiteral(Parser& p, Target target, NodeIndex n) {
  // Anything that is not an array_expression is treated as an object literal. The range and span
  // are copied first, because the final rewrite at `n` replaces the fields they come from. The
  // literal span is what trailing-comma reports use.
  const Node& literal = nodeAt(p, n);
  NodeKind kind = literal.kind;
  ExtraRange members_range = kind == NodeKind::array_expression ? fields::array_expression::elements.get(literal)
                                                                : fields::object_expression::properties.get(literal);
  uint32_t first = members_range.start;
  uint32_t count = members_range.count;
  Span span = spanAt(p, n);
  Members members = kind == NodeKind::array_expression ? convertArrayMembers(p, target, first, count, span)
                                                       : convertObjectMembers(p, target, first, count, span);
  if (members.error != ErrorCode::none) return members.error;
  rewrite(p, n,
          patternRecord(kind == NodeKind::array_expression ? NodeKind::array_pattern : NodeKind::object_pattern, first,
                        members));
  return ErrorCode::none;
}

}  // namespace

// For `=`, only the left side is converted, through convertToAssignmentTarget. The record then
// becomes an assignment_pattern, and the default value stays an expression.
ErrorCode convertDestructuringTarget(Parser& p, NodeIndex n) {
  switch (kindAt(p, n)) {
    case NodeKind::array_expression:
    case NodeKind::object_expression:
      return convertLiteral(p, Target::assignment, n);
    case NodeKind::spread_element:
      return convertSpread(p, Target::assignment, n);
    case NodeKind::assignment_expression:
      if (!isPlainAssignment(p, n)) return reportCompoundDefault(p, n);
      if (ErrorCode e = convertToAssignmentTarget(p, fields::assignment_expression::target.get(nodeAt(p, n)));
          e != ErrorCode::none) {
        return e;
      }
      rewriteAsAssignmentPattern(p, n);
      return ErrorCode::none;
    default:
      return report(p, spanAt(p, n), messages::invalid_assignment_target);
  }
}

// Single children, such as a default's left side, a rest argument or a pattern's rest, are
// followed by reassigning `n`. Only array elements and object property values recurse. A node
// counts as parenthesized either by its kind or when it is the one the parser recorded in
// paren_target.
ErrorCode convertToBindingTarget(Parser& p, NodeIndex n) {
  for (;;) {
    NodeKind kind = kindAt(p, n);
    if (kind == NodeKind::parenthesized_expression || (p.paren_target_set != 0 && p.paren_target == n)) {
      return report(p, spanAt(p, n), "Parentheses are not allowed in binding patterns", "Remove the parentheses");
    }
    switch (kind) {
      // Nodes that are already patterns occur when a tree converted for assignment is converted
      // again for binding. Each layer is walked down to its targets.
      case NodeKind::assignment_pattern:  // a default value is not a target
        n = fields::assignment_pattern::left.get(nodeAt(p, n));
        continue;
      case NodeKind::rest_element:
        n = fields::rest_element::argument.get(nodeAt(p, n));
        continue;
      case NodeKind::array_pattern: {
        ExtraRange elements = fields::array_pattern::elements.get(nodeAt(p, n));
        for (uint32_t i = 0; i < elements.count; ++i) {
          NodeIndex element = extraAt(p, elements.start + i);
          if (element == node_none) continue;
          if (ErrorCode e = convertToBindingTarget(p, element); e != ErrorCode::none) return e;
        }
        n = fields::array_pattern::rest.get(nodeAt(p, n));
        if (n == node_none) return ErrorCode::none;
        continue;
      }
      case NodeKind::object_pattern: {
        ExtraRange properties = fields::object_pattern::properties.get(nodeAt(p, n));
        for (uint32_t i = 0; i < properties.count; ++i) {
          NodeIndex member = extraAt(p, properties.start + i);
          // Entries that are not binding_property, such as reported methods left as
          // object_property, are skipped.
          if (member == node_none || kindAt(p, member) != NodeKind::binding_property) continue;
          NodeIndex value = fields::binding_property::value.get(nodeAt(p, member));
          if (ErrorCode e = convertToBindingTarget(p, value); e != ErrorCode::none) return e;
        }
        n = fields::object_pattern::rest.get(nodeAt(p, n));
        if (n == node_none) return ErrorCode::none;
        continue;
      }
      case NodeKind::object_expression:
      case NodeKind::array_expression:
        return convertLiteral(p, Target::binding, n);
      case NodeKind::assignment_expression: {
        if (!isPlainAssignment(p, n)) return reportCompoundDefault(p, n);
        // The left side is read before the rewrite replaces the assignment's layout. The walk then
        // continues into it.
        NodeIndex left = fields::assignment_expression::target.get(nodeAt(p, n));
        rewriteAsAssignmentPattern(p, n);
        n = left;
        continue;
      }
      case NodeKind::spread_element:
        return convertSpread(p, Target::binding, n);
      // The name is carried over unchanged. Only the kind changes.
      case NodeKind::identifier_reference: {
        StringRef name = fields::identifier_reference::name.get(nodeAt(p, n));
        rewrite(p, n, draft::binding_identifier{.name = name});
        return ErrorCode::none;
      }
      case NodeKind::binding_identifier:
        return ErrorCode::none;
      case NodeKind::member_expression:
        return report(p, spanAt(p, n), "Member expressions are not allowed in binding patterns", hints::use_identifier);
      case NodeKind::chain_expression:
        return report(p, spanAt(p, n), "Optional chaining is not allowed in binding patterns", hints::use_identifier);
      default:
        if (isTypeScriptWrapper(kind)) {
          return report(p, spanAt(p, n), "Non-null and type assertions are not allowed in binding patterns",
                        "Remove the assertion");
        }
        return report(p, spanAt(p, n), "Binding patterns can only contain identifiers and nested patterns");
    }
  }
}

PatternResult convertObjectLiteralToPattern(Parser& p, NodeIndex literal, bool nested, uint32_t first, uint32_t count,
                                            Span span) {
  Members members = convertObjectMembers(p, Target::binding, first, count, span);
  return finishPattern(p, NodeKind::object_pattern, literal, nested, first, members, span);
}

PatternResult convertArrayLiteralToPattern(Parser& p, NodeIndex literal, bool nested, uint32_t first, uint32_t count,
                                           Span span) {
  Members members = convertArrayMembers(p, Target::binding, first, count, span);
  return finishPattern(p, NodeKind::array_pattern, literal, nested, first, members, span);
}

// The lexer is moved to the node's end, and pending_flags are cleared so that state from the
// current token does not affect the scan. One token is looked at, and the saved state is restored.
// A lexing error gives false.
bool hasCommaAfter(Parser& p, NodeIndex node) {
  LookaheadState saved = saveLookahead(p);
  p.lexer.position = spanAt(p, node).end;
  p.lexer.pending_flags = 0;
  ScanResult r = lookaheadToken(p.lexer);
  restoreLookahead(p, saved);
  return r.error == ErrorCode::none && r.token.kind == tok::comma;
}

// An empty decorator list changes nothing. Kinds not listed in the switch ignore the decorators.
void patchBindingNode(Parser& p, NodeIndex binding, ExtraRange decorators) {
  if (decorators.count == 0) return;
  Node& node = p.tree.nodes.nodes[binding];
  switch (node.kind) {
    case NodeKind::assignment_pattern:
      fields::assignment_pattern::decos.set(node, decorators);
      return;
    case NodeKind::array_pattern:
      fields::array_pattern::decos.set(node, decorators);
      return;
    case NodeKind::object_pattern:
      fields::object_pattern::decos.set(node, decorators);
      return;
    case NodeKind::binding_identifier:
      fields::binding_identifier::decos.set(node, decorators);
      return;
    case NodeKind::rest_element: {
      fields::rest_element::decos.set(node, decorators);
      // `@d ...rest`: the rest element starts at its first decorator.
      Span& span = p.tree.nodes.spans[binding];
      // The start only moves earlier. For example, a decorator starting at 10 in front of a rest
      // element at 13 makes the span start at 10.
      uint32_t decorator_start = spanAt(p, extraEntries(p.tree, decorators)[0]).start;
      if (decorator_start < span.start) span.start = decorator_start;
      return;
    }
    default:
      return;
  }
}

}  // namespace zelk
