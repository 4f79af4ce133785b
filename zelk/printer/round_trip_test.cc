// The printer's main check: every file of the test corpus, JavaScript and
// TypeScript, is printed (pretty with its comments, minified, and minified
// under minify syntax),
// the output is parsed again, and the two trees must agree kind by kind and
// value by value, positions aside; printing the second tree must give the
// same text, and so must printing with the source map on.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/option_words.h"
#include "zelk/testing/tree_compare.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::CorpusFile;
using testing::readFile;

struct Parsed {
  ParseResult result;
  Parsed(std::string_view source, const CorpusFile& file, Allocator allocator = heapAllocator()) {
    ParseOptions options;
    options.language = file.language;
    options.source_type = file.source_type;
    options.comment_mode = CommentMode::attach;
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
    {"pretty with comments", printIndent(2) | print_all_comments},
    {"minified", print_minify_whitespace},
    {"minified syntax", print_minify_whitespace | print_minify_syntax},
};

/// The printed text, or a failure message in `error`.
std::string printUnit(Arena& arena, const Tree& tree, NodeIndex root, uint32_t word, std::string& error) {
  PrintOptions options;
  EXPECT_EQ(testing::decodePrintOptions(word, &options), ErrorCode::none);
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
  testing::CompareOptions compare;
  compare.minify_syntax = (mode.print & print_minify_syntax) != 0;
  return testing::compareTrees(tree, tree.root, again->tree(), again->tree().root, compare);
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
  if (print_option::comment_mode.of(mode.print) != 0) {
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
