// Test-only: trees compared kind by kind and value by value.
#include "zelk/testing/tree_compare.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "zelk/lexer/text.h"
#include "zelk/testing/tree_dump.h"
#include "zelk/tree/node_layout.h"

namespace zelk::testing {
namespace {

std::string withoutCarriageReturns(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

/// The value of a numeric literal's raw text.
double numericValue(std::string_view raw) {
  std::string text;
  for (char c : raw) {
    if (c != '_') text += c;
  }
  if (text.size() > 2 && text[0] == '0' && std::string_view("xXoObB").find(text[1]) != std::string_view::npos) {
    int base = (text[1] | 0x20) == 'x' ? 16 : (text[1] | 0x20) == 'o' ? 8 : 2;
    return static_cast<double>(std::strtoull(text.c_str() + 2, nullptr, base));
  }
  return std::strtod(text.c_str(), nullptr);
}

/// Whether `b` is how minify syntax writes the boolean `a`: "!0" or "!1".
bool isMinifiedBoolean(const Tree& ta, NodeIndex a, const Tree& tb, NodeIndex b) {
  const Node& na = nodeAt(ta, a);
  const Node& nb = nodeAt(tb, b);
  if (na.kind != NodeKind::boolean_literal || nb.kind != NodeKind::unary_expression) return false;
  if (fields::unary_expression::operator_.get(nb) != UnaryOperator::bang) return false;
  NodeIndex digit = fields::unary_expression::argument.get(nb);
  if (kindAt(tb, digit) != NodeKind::numeric_literal) return false;
  return textOf(tb, fields::numeric_literal::raw.get(nodeAt(tb, digit))) ==
         (fields::boolean_literal::value.get(na) ? "0" : "1");
}

/// The key of a node whose key minify syntax may unquote: a["b"] is a.b,
/// {"b": 1} is {b: 1}; node_none for other kinds.
NodeIndex unquotableKey(const Node& node) {
  switch (node.kind) {
    case NodeKind::member_expression:
      return fields::member_expression::property.get(node);
    case NodeKind::object_property:
      return fields::object_property::key.get(node);
    case NodeKind::binding_property:
      return fields::binding_property::key.get(node);
    case NodeKind::method_definition:
      return fields::method_definition::key.get(node);
    case NodeKind::property_definition:
      return fields::property_definition::key.get(node);
    default:
      return node_none;
  }
}

/// Whether `b` is how minify syntax writes the key `a`: a string literal
/// that holds a name, written as that name.
bool isUnquotedKey(const Tree& ta, NodeIndex a, const Tree& tb, NodeIndex b) {
  if (a == node_none || b == node_none) return false;
  const Node& na = nodeAt(ta, a);
  const Node& nb = nodeAt(tb, b);
  return na.kind == NodeKind::string_literal && nb.kind == NodeKind::identifier_name &&
         textOf(ta, fields::string_literal::value.get(na)) == textOf(tb, fields::identifier_name::name.get(nb));
}

/// A name with its `\u` escapes decoded: the same name however written.
std::string decodedName(std::string_view name) {
  std::string out(name.size() + 4, '\0');
  out.resize(decodeEscapedText(name.data(), static_cast<uint32_t>(name.size()), reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

bool isNameKind(NodeKind kind) { return inFamily(kind, kind_family::name_node); }

/// "{/* comment */}": a JSX child that holds nothing but comments.
bool isCommentContainer(const Tree& tree, NodeIndex node) {
  return kindAt(tree, node) == NodeKind::jsx_expression_container &&
         kindAt(tree, fields::jsx_expression_container::expression.get(nodeAt(tree, node))) ==
             NodeKind::jsx_empty_expression;
}

/// The entries of a list; JSX children without the comment containers when
/// `drop_comment_containers`.
std::vector<NodeIndex> listEntries(const Tree& tree, ExtraRange range, bool drop_comment_containers) {
  std::vector<NodeIndex> entries(extraEntries(tree, range), extraEntries(tree, range) + range.count);
  if (drop_comment_containers) std::erase_if(entries, [&](NodeIndex n) { return isCommentContainer(tree, n); });
  return entries;
}

}  // namespace

std::string compareTrees(const Tree& ta, NodeIndex a, const Tree& tb, NodeIndex b, const CompareOptions& options) {
  const bool minify_syntax = options.minify_syntax;
  std::vector<std::pair<NodeIndex, NodeIndex>> stack{{a, b}};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if ((x == node_none) != (y == node_none)) return "a child is missing";
    if (x == node_none) continue;
    const Node& nx = nodeAt(ta, x);
    const Node& ny = nodeAt(tb, y);
    if (minify_syntax && (isMinifiedBoolean(ta, x, tb, y) || isUnquotedKey(ta, x, tb, y))) continue;
    // Dumped only on a failure: a dump is as long as the subtree.
    auto where = [&, x = x] { return " in " + dumpNode(ta, x).substr(0, 300); };
    if (nx.kind != ny.kind) {
      return std::string("kind ") + std::string(nodeKindName(nx.kind)) + " became " +
             std::string(nodeKindName(ny.kind)) + where();
    }
    const KindLayout& layout = kindLayout(nx.kind);
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      uint32_t p = field.position;
      switch (field.form) {
        case FieldForm::child:
          stack.push_back({nx.words[p], ny.words[p]});
          break;
        case FieldForm::list: {
          bool jsx_children = options.edited && (nx.kind == NodeKind::jsx_element || nx.kind == NodeKind::jsx_fragment);
          std::vector<NodeIndex> ex = listEntries(ta, {nx.words[p], nx.words[p + 1]}, jsx_children);
          std::vector<NodeIndex> ey = listEntries(tb, {ny.words[p], ny.words[p + 1]}, jsx_children);
          if (ex.size() != ey.size()) return std::string("list ") + field.name + " changed its length" + where();
          for (size_t k = 0; k < ex.size(); ++k) stack.push_back({ex[k], ey[k]});
          break;
        }
        case FieldForm::text: {
          std::string_view sx = textOf(ta, {nx.words[p], nx.words[p + 1]});
          std::string_view sy = textOf(tb, {ny.words[p], ny.words[p + 1]});
          std::string_view name = field.name;
          bool same = sx == sy;
          if (nx.kind == NodeKind::string_literal && name == "raw") {
            same = true;  // quotes and escapes are the printer's choice
          } else if (nx.kind == NodeKind::numeric_literal && minify_syntax) {
            same = numericValue(sx) == numericValue(sy);
          } else if (nx.kind == NodeKind::template_element && name == "raw") {
            // CR LF becomes LF; under minify syntax HTML-sensitive text is
            // escaped (the cooked value is compared); an element without raw
            // text is written from its cooked text.
            same = minify_syntax || withoutCarriageReturns(sx) == sy || (options.edited && sx.empty());
          } else if (isNameKind(nx.kind)) {
            same = decodedName(sx) == decodedName(sy);
          } else if (nx.kind == NodeKind::jsx_text && name == "raw" && options.edited) {
            same = true;  // the value is compared
          }
          if (!same) {
            return std::string("text ") + field.name + " '" + std::string(sx.substr(0, 80)) + "' became '" +
                   std::string(sy.substr(0, 80)) + "'" + where();
          }
          break;
        }
        case FieldForm::byte: {
          // A computed key that minify syntax unquoted is no longer computed.
          uint32_t bx = byteFieldValue(nx, field), by = byteFieldValue(ny, field);
          bool unquoted = minify_syntax && std::string_view(field.name) == "computed" && bx == 1 && by == 0 &&
                          isUnquotedKey(ta, unquotableKey(nx), tb, unquotableKey(ny));
          if (bx != by && !unquoted) return std::string("field ") + field.name + " changed" + where();
          break;
        }
      }
    }
  }
  return {};
}

}  // namespace zelk::testing
