// The printer's main check: every file of the test corpus, JavaScript and
// TypeScript, is printed (pretty with its comments, and minified under
// minify syntax), the output is parsed again, and the two trees must agree
// kind by kind and value by value, positions aside; printing the second
// tree must give the same text.
// Files that hold a kind not printed yet are checked statement by statement:
// every largest statement whose subtree prints completely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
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
  Parsed(std::string_view source, SourceType source_type, Language language, Allocator allocator = heapAllocator()) {
    ParseOptions options;
    options.source_type = static_cast<uint8_t>(source_type);
    options.language = static_cast<uint8_t>(language);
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
    {"minified", print_minify_whitespace | print_minify_syntax},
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

/// For each node: it and everything below it can be printed. Children come
/// before their parents in the store.
std::vector<bool> printableSubtrees(const Tree& tree) {
  std::vector<bool> printable(tree.nodes.count, false);
  for (NodeIndex i = 0; i < tree.nodes.count; ++i) {
    const Node& node = nodeAt(tree, i);
    bool ok = isKindPrinted(node.kind);
    forEachChildSlot(
        node, [&](NodeIndex child) { ok = ok && child < i && printable[child]; },
        [&](ExtraRange range, bool) {
          for (uint32_t k = 0; k < range.count; ++k) {
            NodeIndex child = extraEntries(tree, range)[k];
            if (child != node_none) ok = ok && child < i && printable[child];
          }
        });
    printable[i] = ok;
  }
  return printable;
}

bool isStatement(const Tree& tree, NodeIndex node) {
  static constexpr KindSet statements = kindSet({
      NodeKind::expression_statement,
      NodeKind::if_statement,
      NodeKind::switch_statement,
      NodeKind::for_statement,
      NodeKind::for_in_statement,
      NodeKind::for_of_statement,
      NodeKind::while_statement,
      NodeKind::do_while_statement,
      NodeKind::break_statement,
      NodeKind::continue_statement,
      NodeKind::labeled_statement,
      NodeKind::with_statement,
      NodeKind::return_statement,
      NodeKind::throw_statement,
      NodeKind::try_statement,
      NodeKind::debugger_statement,
      NodeKind::empty_statement,
      NodeKind::variable_declaration,
      NodeKind::block_statement,
      NodeKind::directive,
      // TypeScript
      NodeKind::ts_type_alias_declaration,
      NodeKind::ts_interface_declaration,
      NodeKind::ts_enum_declaration,
      NodeKind::ts_module_declaration,
      NodeKind::ts_global_declaration,
      NodeKind::ts_import_equals_declaration,
      NodeKind::ts_export_assignment,
      NodeKind::ts_namespace_export_declaration,
  });
  return statements.contains(kindAt(tree, node));
}

/// The largest statements whose subtrees print completely; the root alone
/// when the whole tree does.
std::vector<NodeIndex> printableUnits(const Tree& tree, const std::vector<bool>& printable) {
  if (printable[tree.root]) return {tree.root};
  std::vector<NodeIndex> units;
  // Each node with whether it stands where a statement stands (a declaration
  // in a `for` head does not).
  std::vector<std::pair<NodeIndex, bool>> stack{{tree.root, false}};
  while (!stack.empty()) {
    auto [n, statement_position] = stack.back();
    stack.pop_back();
    const Node& node = nodeAt(tree, n);
    if (printable[n] && statement_position && isStatement(tree, n)) {
      // A string statement printed alone would read back as a directive.
      bool string_statement =
          node.kind == NodeKind::expression_statement &&
          kindAt(tree, fields::expression_statement::expression.get(node)) == NodeKind::string_literal;
      if (!string_statement) units.push_back(n);
      continue;
    }
    bool for_head = node.kind == NodeKind::for_statement || node.kind == NodeKind::for_in_statement ||
                    node.kind == NodeKind::for_of_statement;
    forEachChildSlot(
        node,
        [&](NodeIndex child) {
          stack.push_back({child, !for_head || kindAt(tree, child) != NodeKind::variable_declaration});
        },
        [&](ExtraRange range, bool) {
          for (uint32_t k = range.count; k > 0; --k) {
            NodeIndex child = extraEntries(tree, range)[k - 1];
            if (child != node_none) stack.push_back({child, true});
          }
        });
  }
  return units;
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
    if (minify_syntax && isMinifiedBoolean(ta, x, tb, y)) continue;
    std::string where = " in " + testing::dumpNode(ta, x).substr(0, 300);
    if (nx.kind != ny.kind) {
      return std::string("kind ") + std::string(nodeKindName(nx.kind)) + " became " +
             std::string(nodeKindName(ny.kind)) + where;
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
          if (rx.count != ry.count) return std::string("list ") + field.name + " changed its length" + where;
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
                   std::string(sy.substr(0, 80)) + "'" + where;
          }
          break;
        }
        case FieldForm::byte:
          if (payloadByte(nx, p) != payloadByte(ny, p)) return std::string("field ") + field.name + " changed" + where;
          break;
      }
    }
  }
  return {};
}

/// The reparsed counterpart of a unit: the program for the whole tree, else
/// the one statement of the reparsed program.
NodeIndex counterpart(const Tree& original, NodeIndex unit, const Tree& reparsed, std::string& error) {
  if (kindAt(original, unit) == NodeKind::program) return reparsed.root;
  ExtraRange statements = fields::program::statements.get(nodeAt(reparsed, reparsed.root));
  if (statements.count != 1) {
    error = "the statement read back as " + std::to_string(statements.count) + " statements";
    return node_none;
  }
  return extraEntries(reparsed, statements)[0];
}

struct Totals {
  uint64_t files = 0;
  uint64_t whole_files = 0;
  uint64_t units = 0;
  uint64_t bytes = 0;
  KindSet skipped;
};

/// Checks one unit in one mode; returns the failure or "". Everything it
/// allocates comes from `arena`, whose blocks serve unit after unit.
std::string checkUnit(Arena& arena, const CorpusFile& file, const Tree& tree, NodeIndex unit, const Mode& mode) {
  std::string error;
  std::string first = printUnit(arena, tree, unit, mode.print, error);
  if (!error.empty()) return error;
  bool whole = unit == tree.root;
  // A statement printed alone may hold a `return`: it is read back as a
  // CommonJS script.
  Parsed again(first, whole ? file.source_type : SourceType::commonjs, file.language, arena.asAllocator());
  if (again.result.error != ErrorCode::none) return "the output does not parse";
  std::string diagnostics = testing::dumpDiagnostics(again.tree());
  if (!diagnostics.empty()) return "the output reads back with diagnostics: " + diagnostics.substr(0, 300);
  NodeIndex other = counterpart(tree, unit, again.tree(), error);
  if (!error.empty()) return error;
  error = compareTrees(tree, unit, again.tree(), other, (mode.print & print_minify_syntax) != 0);
  if (!error.empty()) return error;
  std::string second = printUnit(arena, again.tree(), other, mode.print, error);
  if (!error.empty()) return error;
  if (second != first) {
    size_t at = std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
    size_t from = at > 60 ? at - 60 : 0;
    return "printing it again differs at byte " + std::to_string(at) + ": '" + first.substr(from, 120) + "' then '" +
           second.substr(from, 120) + "'";
  }
  return {};
}

void checkCorpus(const std::vector<CorpusFile>& files) {
  // The sanitizer build checks a quarter of the files, spread over the
  // corpus, to stay within its time.
#if defined(__SANITIZE_ADDRESS__)
  constexpr size_t kStride = 4;
#else
  constexpr size_t kStride = 1;
#endif
  Totals totals;
  int failures = 0;
  Arena arena(heapAllocator());
  for (size_t f = 0; f < files.size() && failures < 20; f += kStride) {
    const CorpusFile& file = files[f];
    std::string source = readFile(file.path);
    Parsed parsed(source, file.source_type, file.language);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << file.path;
    const Tree& tree = parsed.tree();
    std::vector<bool> printable = printableSubtrees(tree);
    for (NodeIndex i = 0; i < tree.nodes.count; ++i) {
      if (!isKindPrinted(kindAt(tree, i))) {
        auto k = static_cast<uint32_t>(kindAt(tree, i));
        totals.skipped.bits[k >> 6] |= uint64_t{1} << (k & 63);
      }
    }
    std::vector<NodeIndex> units = printableUnits(tree, printable);
    ++totals.files;
    totals.bytes += source.size();
    if (units.size() == 1 && units[0] == tree.root) ++totals.whole_files;
    totals.units += units.size();
    for (NodeIndex unit : units) {
      for (const Mode& mode : kModes) {
        std::string error = checkUnit(arena, file, tree, unit, mode);
        arena.reset(size_t{64} << 20);
        if (error.empty()) continue;
        ADD_FAILURE() << file.path.string() << " at byte " << spanAt(tree, unit).start << " (" << mode.name
                      << "): " << error;
        ++failures;
      }
    }
  }
  arena.release();
  std::string skipped;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (totals.skipped.contains(k))
      skipped += std::string(skipped.empty() ? "" : " ") + std::string(nodeKindName(static_cast<NodeKind>(k)));
  }
  std::cout << "round trip: " << totals.files << " files (" << totals.bytes << " bytes), " << totals.whole_files
            << " whole, " << totals.units << " units; kinds not printed yet: " << (skipped.empty() ? "none" : skipped)
            << "\n";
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
