// Test-only dumps of trees and diagnostics, driven by the node layout table
// so that every kind prints without a case of its own.
#include "zelk/testing/tree_dump.h"

#include <vector>

#include "zelk/tree/node_layout.h"

namespace zelk::testing {
namespace {

// The byte is read as the operator enum of the node's kind; for any other kind it prints as its
// number.
std::string operatorSpelling(NodeKind kind, uint8_t value) {
  switch (kind) {
    case NodeKind::binary_expression:
      return std::string(spelling(static_cast<BinaryOperator>(value)));
    case NodeKind::logical_expression:
      return std::string(spelling(static_cast<LogicalOperator>(value)));
    case NodeKind::unary_expression:
      return std::string(spelling(static_cast<UnaryOperator>(value)));
    case NodeKind::update_expression:
      return std::string(spelling(static_cast<UpdateOperator>(value)));
    case NodeKind::assignment_expression:
      return std::string(spelling(static_cast<AssignmentOperator>(value)));
    default:
      return std::to_string(value);
  }
}

void dumpInto(const Tree& tree, NodeIndex index, std::string& out) {
  // An absent child prints as `_`, and an index past the node count prints as `<bad n>`, so a
  // damaged tree still dumps.
  if (index == node_none) {
    out += '_';
    return;
  }
  if (index >= tree.nodes.count) {
    out += "<bad ";
    out += std::to_string(index);
    out += '>';
    return;
  }
  const Node& node = nodeAt(tree, index);
  switch (node.kind) {
    case NodeKind::identifier_reference:
      out += textOf(tree, fields::identifier_reference::name.get(node));
      return;
    case NodeKind::numeric_literal:
      // A hexadecimal, octal or binary literal falls through to the general form, which shows its
      // base field as well as its raw text.
      if (fields::numeric_literal::base.get(node) != NumericBase::decimal) break;  // other bases show theirs
      out += textOf(tree, fields::numeric_literal::raw.get(node));
      return;
    case NodeKind::string_literal:
      out += textOf(tree, fields::string_literal::raw.get(node));
      return;
    default:
      break;
  }
  const KindLayout& layout = kindLayout(node.kind);
  out += '(';
  out += layout.name;
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    switch (field.form) {
      case FieldForm::child:
        out += ' ';
        dumpInto(tree, node.words[field.position], out);
        break;
      case FieldForm::list: {
        ExtraRange range{node.words[field.position], node.words[field.position + 1]};
        out += " [";
        for (uint32_t i = 0; i < range.count; ++i) {
          if (i != 0) out += ' ';
          // An entry past the end of extra prints `<bad range>` and ends this list; the closing
          // bracket is still written.
          if (uint64_t{range.start} + i >= tree.extra.length) {
            out += "<bad range>";
            break;
          }
          dumpInto(tree, tree.extra.data[range.start + i], out);
        }
        out += ']';
        break;
      }
      case FieldForm::text:
        out += " '";
        out += textOf(tree, StringRef{node.words[field.position], node.words[field.position + 1]});
        out += '\'';
        break;
      case FieldForm::byte: {
        uint8_t value = payloadByte(node, field.position);
        std::string_view name = field.name;
        // Operators print by spelling whatever their value. Other byte fields print only when
        // nonzero: as a bare name when both the field's maximum and the value are at most 1,
        // otherwise as name=value. For example, value 2 of a field with maximum 3 prints `
        // name=2`.
        if (name == "operator_") {
          out += ' ';
          out += operatorSpelling(node.kind, value);
        } else if (value != 0) {
          out += ' ';
          out += name;
          if (field.max_value > 1 || value > 1) {
            out += '=';
            out += std::to_string(value);
          }
        }
        break;
      }
    }
  }
  out += ')';
}

}  // namespace

std::string dumpNode(const Tree& tree, NodeIndex index) {
  std::string out;
  dumpInto(tree, index, out);
  return out;
}

std::string dumpStatements(const Tree& tree) {
  // A tree without a root dumps as `<no program>` instead of reading node_none.
  if (tree.root == node_none) return "<no program>";
  ExtraRange statements = fields::program::statements.get(nodeAt(tree, tree.root));
  std::string out;
  for (uint32_t i = 0; i < statements.count; ++i) {
    if (i != 0) out += ' ';
    dumpInto(tree, tree.extra.data[statements.start + i], out);
  }
  return out;
}

std::string dumpDiagnostics(const Tree& tree, uint32_t first, bool labels) {
  std::string out;
  for (uint32_t i = first; i < tree.diagnostics.length; ++i) {
    const Diagnostic& d = tree.diagnostics.data[i];
    if (i != first) out += " | ";
    out += d.message;
    // A hint is shown whenever it points at text, so an empty but present hint prints as ` []`.
    if (d.hint.data() != nullptr) {
      out += " [";
      out += d.hint;
      out += ']';
    }
    out += " @";
    out += std::to_string(d.span.start);
    out += '-';
    out += std::to_string(d.span.end);
    // Labels are listed only when asked for and present; otherwise the entry ends after its span.
    if (!labels || d.label_count == 0) continue;
    out += " {";
    for (uint32_t l = 0; l < d.label_count; ++l) {
      if (l != 0) out += "; ";
      out += d.labels[l].text;
      out += " @" + std::to_string(d.labels[l].span.start) + '-' + std::to_string(d.labels[l].span.end);
    }
    out += '}';
  }
  return out;
}

std::string dumpUnreachedNodes(const Tree& tree, std::string_view source) {
  std::string out;
  // An empty tree returns early because reached and the root index below need at least one node.
  if (tree.nodes.count == 0) return out;
  // Children precede their parents, so one walk down from the root marks all.
  std::vector<uint8_t> reached(tree.nodes.count, 0);
  reached[tree.root] = 1;
  auto mark = [&](NodeIndex child) {
    // Child indices at or past the node count are ignored rather than written out of bounds.
    if (child < tree.nodes.count) reached[child] = 1;
  };
  // Walking from the highest index down visits each parent before its children, so a node is
  // marked before its own slots are read.
  for (NodeIndex n = tree.nodes.count; n-- > 0;) {
    if (reached[n] == 0) continue;
    forEachChildSlot(nodeAt(tree, n), mark, [&](ExtraRange list, bool) {
      for (uint32_t i = 0; i < list.count; ++i) mark(tree.extra.data[list.start + i]);
    });
  }
  for (NodeIndex n = 0; n < tree.nodes.count; ++n) {
    if (reached[n] != 0) continue;
    NodeKind kind = nodeAt(tree, n).kind;
    Span span = spanAt(tree, n);
    // The bounds checks keep both neighbour reads inside source, so a node at offset 0 or ending
    // at the last byte is never counted as parenthesised.
    bool parenthesized =
        span.start > 0 && span.end < source.size() && source[span.start - 1] == '(' && source[span.end] == ')';
    if (kind == NodeKind::parenthesized_expression || kind == NodeKind::ts_parenthesized_type || parenthesized) {
      continue;
    }
    if (!out.empty()) out += ' ';
    out += kindLayout(nodeAt(tree, n).kind).name;
    out += '@' + std::to_string(span.start) + '-' + std::to_string(span.end);
  }
  return out;
}

}  // namespace zelk::testing
