// The printer's main check: every file of the test corpus, JavaScript and
// TypeScript, is printed (pretty with its comments, minified, and minified
// under minify syntax),
// the output is parsed again, and the two trees must agree kind by kind and
// value by value, positions aside; printing the second tree must give the
// same text, and so must printing with the source map on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/tree_dump.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

using testing::CorpusFile;
using testing::readFile;

struct Parsed {
  ParseResult result;
  Parsed(std::string_view source, const CorpusFile& file, Allocator allocator = heapAllocator()) {
    ParseOptions options;
    options.language = static_cast<uint8_t>(file.language);
    options.source_type = static_cast<uint8_t>(file.source_type);
    options.comment_mode = static_cast<uint8_t>(CommentMode::attach);
    parseProgram(result, allocator, source.data(), source.size(), options);
  }
  ~Parsed() { releaseTree(result.tree); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  const Tree& tree() const { return result.tree; }
};

struct Mode {
  const char* name;
  uint32_t print;
};
const Mode kModes[] = {
    {"pretty with comments", (2u << 9) | (1u << 6)},
    {"minified", print_minify_whitespace},
    {"minified syntax", print_minify_whitespace | print_minify_syntax},
};

/// The printed text, or a failure message in `error`.
std::string printUnit(Arena& arena, const Tree& tree, NodeIndex root, uint32_t word, std::string& error) {
  PrintOptions options;
  EXPECT_EQ(decodePrintOptions(word, &options), ErrorCode::none);
  PrintOutput out;
  if (printTree(out, arena.asAllocator(), tree, root, options) != ErrorCode::none) {
    error = "print failed";
    return {};
  }
  std::string code(out.code);
  if (out.diagnostic_count != 0) error = std::string("printer diagnostic: ") + std::string(out.diagnostics[0].message);
  releasePrintOutput(out);
  return code;
}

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

/// Compares the subtrees kind by kind and value by value; returns the first
/// difference, or "".
std::string compareTrees(const Tree& ta, NodeIndex a, const Tree& tb, NodeIndex b, bool minify_syntax) {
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
    auto where = [&, x = x] { return " in " + testing::dumpNode(ta, x).substr(0, 300); };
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
          ExtraRange rx{nx.words[p], nx.words[p + 1]};
          ExtraRange ry{ny.words[p], ny.words[p + 1]};
          if (rx.count != ry.count) return std::string("list ") + field.name + " changed its length" + where();
          for (uint32_t k = 0; k < rx.count; ++k) {
            stack.push_back({extraEntries(ta, rx)[k], extraEntries(tb, ry)[k]});
          }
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
            // escaped (the cooked value is compared).
            same = minify_syntax || withoutCarriageReturns(sx) == sy;
          }
          if (!same) {
            return std::string("text ") + field.name + " '" + std::string(sx.substr(0, 80)) + "' became '" +
                   std::string(sy.substr(0, 80)) + "'" + where();
          }
          break;
        }
        case FieldForm::byte: {
          // A computed key that minify syntax unquoted is no longer computed.
          bool unquoted = minify_syntax && std::string_view(field.name) == "computed" && payloadByte(nx, p) == 1 &&
                          payloadByte(ny, p) == 0 && isUnquotedKey(ta, unquotableKey(nx), tb, unquotableKey(ny));
          if (payloadByte(nx, p) != payloadByte(ny, p) && !unquoted) {
            return std::string("field ") + field.name + " changed" + where();
          }
          break;
        }
      }
    }
  }
  return {};
}

/// Where two texts first differ, with some context.
std::string firstDifference(const std::string& a, const std::string& b) {
  size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
  size_t from = at > 60 ? at - 60 : 0;
  return "at byte " + std::to_string(at) + ": '" + a.substr(from, 120) + "' then '" + b.substr(from, 120) + "'";
}

/// Prints the tree, reads the output back and compares the trees. Returns
/// the failure or ""; the printed text in `printed`.
std::string printAndReadBack(Arena& arena, const Tree& tree, const CorpusFile& file, const Mode& mode,
                             std::string& printed, std::optional<Parsed>& again) {
  std::string error;
  printed = printUnit(arena, tree, tree.root, mode.print, error);
  if (!error.empty()) return error;
  again.emplace(printed, file, arena.asAllocator());
  if (again->result.error != ErrorCode::none) return "the output does not parse";
  std::string diagnostics = testing::dumpDiagnostics(again->tree());
  if (!diagnostics.empty()) return "the output reads back with diagnostics: " + diagnostics.substr(0, 300);
  return compareTrees(tree, tree.root, again->tree(), again->tree().root, (mode.print & print_minify_syntax) != 0);
}

/// Checks one file in one mode; returns the failure or "". Everything it
/// allocates comes from `arena`, whose blocks serve file after file.
std::string checkFile(Arena& arena, const CorpusFile& file, const Tree& tree, const Mode& mode) {
  std::string first;
  std::optional<Parsed> again;
  std::string error = printAndReadBack(arena, tree, file, mode, first, again);
  if (!error.empty()) return error;
  // Bytes and short tokens are written inline unless the source map is on:
  // both ways give the same text.
  std::string mapped = printUnit(arena, tree, tree.root, mode.print | print_source_map, error);
  if (!error.empty()) return error;
  if (mapped != first) return "the source map changes the text " + firstDifference(first, mapped);
  std::string second;
  std::optional<Parsed> third;
  error = printAndReadBack(arena, again->tree(), file, mode, second, third);
  if (!error.empty()) return "read back a second time: " + error;
  if (second == first) return {};
  // Where a comment belongs depends on the layout around it (a comment
  // before a ")" of the source, or before a line break, that the printed
  // text no longer has), so a comment may move to a neighbour once. After
  // that the layout is the printer's own and must stay.
  if ((mode.print & (7u << 6)) != 0) {
    std::string settled = printUnit(arena, third->tree(), third->tree().root, mode.print, error);
    if (!error.empty()) return error;
    if (settled == second) return {};
    return "printing it a third time differs " + firstDifference(second, settled);
  }
  return "printing it again differs " + firstDifference(first, second);
}

void checkCorpus(const std::vector<CorpusFile>& files) {
  // The sanitizer build checks a quarter of the files, spread over the
  // corpus, to stay within its time.
#if defined(__SANITIZE_ADDRESS__)
  constexpr size_t kStride = 4;
#else
  constexpr size_t kStride = 1;
#endif
  uint64_t checked = 0;
  uint64_t bytes = 0;
  int failures = 0;
  Arena arena(heapAllocator());
  for (size_t f = 0; f < files.size() && failures < 20; f += kStride) {
    const CorpusFile& file = files[f];
    std::string source = readFile(file.path);
    Parsed parsed(source, file);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << file.path;
    ++checked;
    bytes += source.size();
    for (const Mode& mode : kModes) {
      std::string error = checkFile(arena, file, parsed.tree(), mode);
      arena.reset(size_t{64} << 20);
      if (error.empty()) continue;
      ADD_FAILURE() << file.path.string() << " (" << mode.name << "): " << error;
      ++failures;
    }
  }
  arena.release();
  std::cout << "round trip: " << checked << " files (" << bytes << " bytes)\n";
}

TEST(PrintRoundTrip, JavaScriptCorpusPrintsAndReadsBackTheSame) {
  std::vector<CorpusFile> files = testing::javaScriptCorpus();
  ASSERT_GE(files.size(), 2000u) << "run scripts/setup.sh";
  checkCorpus(files);
}

TEST(PrintRoundTrip, TypeScriptCorpusPrintsAndReadsBackTheSame) {
  std::vector<CorpusFile> files = testing::typeScriptCorpus();
  ASSERT_GE(files.size(), 700u) << "run scripts/setup.sh";
  checkCorpus(files);
}

}  // namespace
}  // namespace zelk
