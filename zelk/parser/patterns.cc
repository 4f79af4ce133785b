// Destructuring conversions in place: a node keeps its index and span while
// its kind and payload are rewritten. The layouts differ (an array
// literal's elements move from w0-w1 to w2-w3 of the pattern), so every
// rewrite reads the old words before it writes the new record. Single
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

void rewrite(Parser& p, NodeIndex index, const Node& node) { p.tree.nodes.nodes[index] = node; }

uint32_t extraAt(const Parser& p, uint32_t i) { return p.tree.extra.data[i]; }

bool isTypeScriptWrapper(NodeKind kind) {
  return kind == NodeKind::ts_as_expression || kind == NodeKind::ts_satisfies_expression ||
         kind == NodeKind::ts_non_null_expression || kind == NodeKind::ts_type_assertion;
}

/// assignment_expression (`=`) to assignment_pattern; the target is taken
/// as it stands.
void rewriteAsAssignmentPattern(Parser& p, NodeIndex n) {
  NodeIndex left = wordAt(p, n, 0);
  NodeIndex right = wordAt(p, n, 1);
  rewrite(p, n,
          NodeDraft(NodeKind::assignment_pattern)
              .range(0, ExtraRange{0, 0})
              .word(2, left)
              .word(3, node_none)
              .word(4, right)
              .byte(20, 0)
              .node);
}

ErrorCode reportCompoundDefault(Parser& p, NodeIndex n) {
  return report(p, spanAt(p, n), "Only '=' can assign a default value in a destructuring pattern",
                "Replace the operator with '='");
}

/// spread_element to rest_element, its argument converted first.
ErrorCode convertSpread(Parser& p, Target target, NodeIndex n) {
  NodeIndex argument = wordAt(p, n, 0);
  if (ErrorCode e = convertMember(p, target, argument); e != ErrorCode::none) return e;
  if (kindAt(p, argument) == NodeKind::assignment_pattern) {
    if (ErrorCode e = report(p, spanAt(p, n), "A rest element cannot have an initializer", "Remove the initializer");
        e != ErrorCode::none) {
      return e;
    }
  }
  rewrite(p, n,
          NodeDraft(NodeKind::rest_element)
              .range(0, ExtraRange{0, 0})
              .word(2, argument)
              .word(3, node_none)
              .byte(16, 0)
              .node);
  return ErrorCode::none;
}

/// The checks on a spread that becomes the rest of a pattern.
ErrorCode checkRest(Parser& p, NodeIndex spread, bool last, Span literal) {
  if (!last) {
    return report(p, spanAt(p, spread), "A rest element must be last in a destructuring pattern",
                  "Move the rest element to the end");
  }
  if (hasCommaAfter(p, spread)) {
    return report(p, literal, "A rest element cannot have a trailing comma", "Remove the trailing comma");
  }
  return ErrorCode::none;
}

struct Members {
  uint32_t count;  // members before the rest
  NodeIndex rest;
  ErrorCode error;
};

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

Members convertObjectMembers(Parser& p, Target target, uint32_t first, uint32_t count, Span literal) {
  for (uint32_t i = 0; i < count; ++i) {
    NodeIndex member = extraAt(p, first + i);
    NodeKind kind = kindAt(p, member);
    if (kind == NodeKind::object_property) {
      if (byteAt(p, member, 9) != 0) {
        if (ErrorCode e = report(p, spanAt(p, member), "Methods are not allowed in destructuring patterns",
                                 "Use a property instead");
            e != ErrorCode::none) {
          return {0, 0, e};
        }
        continue;
      }
      if (byteAt(p, member, 8) != 0) {
        if (ErrorCode e = report(p, spanAt(p, member), "Getters and setters are not allowed in destructuring patterns",
                                 "Use a property instead");
            e != ErrorCode::none) {
          return {0, 0, e};
        }
        continue;
      }
      NodeIndex key = wordAt(p, member, 0);
      NodeIndex value = wordAt(p, member, 1);
      uint8_t shorthand = byteAt(p, member, 10);
      uint8_t computed = byteAt(p, member, 11);
      if (shorthand != 0 && kindAt(p, value) == NodeKind::assignment_expression && byteAt(p, value, 8) == 0 &&
          p.pending_shorthand_defaults != 0) {
        --p.pending_shorthand_defaults;
      }
      if (ErrorCode e = convertMember(p, target, value); e != ErrorCode::none) return {0, 0, e};
      rewrite(
          p, member,
          NodeDraft(NodeKind::binding_property).word(0, key).word(1, value).byte(8, shorthand).byte(9, computed).node);
      continue;
    }
    if (kind == NodeKind::spread_element) {
      if (ErrorCode e = checkRest(p, member, i + 1 == count, literal); e != ErrorCode::none) return {0, 0, e};
      if (ErrorCode e = convertSpread(p, target, member); e != ErrorCode::none) return {0, 0, e};
      NodeIndex argument = wordAt(p, member, 2);
      NodeKind argument_kind = kindAt(p, argument);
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

Node patternRecord(NodeKind kind, uint32_t first, const Members& members) {
  return NodeDraft(kind)
      .range(0, ExtraRange{0, 0})
      .range(2, ExtraRange{first, members.count})
      .word(4, members.rest)
      .word(5, node_none)
      .byte(24, 0)
      .node;
}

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
  NodeKind kind = kindAt(p, n);
  uint32_t first = wordAt(p, n, 0);
  uint32_t count = wordAt(p, n, 1);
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

ErrorCode convertDestructuringTarget(Parser& p, NodeIndex n) {
  switch (kindAt(p, n)) {
    case NodeKind::array_expression:
    case NodeKind::object_expression:
      return convertLiteral(p, Target::assignment, n);
    case NodeKind::spread_element:
      return convertSpread(p, Target::assignment, n);
    case NodeKind::assignment_expression:
      if (byteAt(p, n, 8) != 0) return reportCompoundDefault(p, n);
      if (ErrorCode e = convertToAssignmentTarget(p, wordAt(p, n, 0)); e != ErrorCode::none) return e;
      rewriteAsAssignmentPattern(p, n);
      return ErrorCode::none;
    default:
      return report(p, spanAt(p, n),
                    "The left-hand side of an assignment expression must be a variable or a property access");
  }
}

ErrorCode convertToBindingTarget(Parser& p, NodeIndex n) {
  for (;;) {
    NodeKind kind = kindAt(p, n);
    if (kind == NodeKind::parenthesized_expression || (p.paren_target_set != 0 && p.paren_target == n)) {
      return report(p, spanAt(p, n), "Parentheses are not allowed in binding patterns", "Remove the parentheses");
    }
    switch (kind) {
      case NodeKind::assignment_pattern:
      case NodeKind::rest_element:
        n = wordAt(p, n, 2);  // a default value is not a target
        continue;
      case NodeKind::array_pattern:
      case NodeKind::object_pattern: {
        uint32_t first = wordAt(p, n, 2);
        uint32_t count = wordAt(p, n, 3);
        for (uint32_t i = 0; i < count; ++i) {
          NodeIndex member = extraAt(p, first + i);
          if (member == node_none) continue;
          if (kind == NodeKind::array_pattern) {
            if (ErrorCode e = convertToBindingTarget(p, member); e != ErrorCode::none) return e;
          } else if (kindAt(p, member) == NodeKind::binding_property) {
            if (ErrorCode e = convertToBindingTarget(p, wordAt(p, member, 1)); e != ErrorCode::none) return e;
          }
        }
        n = wordAt(p, n, 4);
        if (n == node_none) return ErrorCode::none;
        continue;
      }
      case NodeKind::object_expression:
      case NodeKind::array_expression:
        return convertLiteral(p, Target::binding, n);
      case NodeKind::assignment_expression: {
        if (byteAt(p, n, 8) != 0) return reportCompoundDefault(p, n);
        NodeIndex left = wordAt(p, n, 0);
        rewriteAsAssignmentPattern(p, n);
        n = left;
        continue;
      }
      case NodeKind::spread_element:
        return convertSpread(p, Target::binding, n);
      case NodeKind::identifier_reference: {
        uint32_t start = wordAt(p, n, 0);
        uint32_t end = wordAt(p, n, 1);
        rewrite(p, n,
                NodeDraft(NodeKind::binding_identifier)
                    .text(0, StringRef{start, end})
                    .range(2, ExtraRange{0, 0})
                    .word(4, node_none)
                    .byte(20, 0)
                    .node);
        return ErrorCode::none;
      }
      case NodeKind::binding_identifier:
        return ErrorCode::none;
      case NodeKind::member_expression:
        return report(p, spanAt(p, n), "Member expressions are not allowed in binding patterns",
                      "Use an identifier instead");
      case NodeKind::chain_expression:
        return report(p, spanAt(p, n), "Optional chaining is not allowed in binding patterns",
                      "Use an identifier instead");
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

bool hasCommaAfter(Parser& p, NodeIndex node) {
  LookaheadState saved = saveLookahead(p);
  p.lexer.position = spanAt(p, node).end;
  p.lexer.pending_flags = 0;
  ScanResult r = lookaheadToken(p.lexer);
  restoreLookahead(p, saved);
  return r.error == ErrorCode::none && r.token.kind == tok::comma;
}

void patchBindingNode(Parser& p, NodeIndex binding, ExtraRange decorators) {
  if (decorators.count == 0) return;
  Node& node = p.tree.nodes.nodes[binding];
  switch (node.kind) {
    case NodeKind::assignment_pattern:
    case NodeKind::rest_element:
    case NodeKind::array_pattern:
    case NodeKind::object_pattern:
      node.words[0] = decorators.start;
      node.words[1] = decorators.count;
      break;
    case NodeKind::binding_identifier:
      node.words[2] = decorators.start;
      node.words[3] = decorators.count;
      return;
    default:
      return;
  }
  if (node.kind == NodeKind::rest_element) {
    uint32_t first_decorator = p.tree.extra.data[decorators.start];
    Span& span = p.tree.nodes.spans[binding];
    uint32_t decorator_start = spanAt(p, first_decorator).start;
    if (decorator_start < span.start) span.start = decorator_start;
  }
}

}  // namespace zelk
