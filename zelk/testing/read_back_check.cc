// Test-only: a tree read back from its transfer arrays, compared with the
// tree itself.
#include "zelk/testing/read_back_check.h"

#include <string_view>

#include <gtest/gtest.h>

#include "zelk/analyzer/analyzer.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/option_words.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/transfer/tree_reader.h"

namespace zelk::testing {
namespace {

// One print's results as plain strings, so the prints of two trees compare by value.
struct Printed {
  ErrorCode error = ErrorCode::none;
  std::string code;
  std::string mappings;
  std::string diagnostics;
};

Printed printWith(const Tree& tree, uint32_t word) {
  Printed printed;
  PrintOptions options;
  // A word that fails to decode leaves code, mappings and diagnostics empty, so two trees refused
  // the same way compare equal.
  printed.error = decodePrintOptions(word, &options);
  if (printed.error != ErrorCode::none) return printed;
  PrintOutput out;
  printed.error = printTree(out, heapAllocator(), tree, options);
  if (printed.error == ErrorCode::none) {
    printed.code = out.code;
    printed.mappings = out.mappings;
    for (uint32_t i = 0; i < out.diagnostic_count; ++i) {
      const Diagnostic& d = out.diagnostics[i];
      printed.diagnostics +=
          std::string(d.message) + " @" + std::to_string(d.span.start) + "-" + std::to_string(d.span.end) + "; ";
    }
  }
  releasePrintOutput(out);
  return printed;
}

std::string analysisText(Tree& tree) {
  AnalysisResult result;
  // Analysis runs without early-error checks. A failure gives a fixed text, so if both trees fail
  // analysis they still compare equal.
  if (runAnalysis(result, tree, false) != ErrorCode::none) return "analysis failed";
  std::string text = dumpScopes(result) + "\n" + dumpSymbols(tree, result) + "\n" + dumpReferences(tree, result) +
                     "\nmodule flags " + std::to_string(result.module_flags);
  // Names are compared as text through each tree's own strings, since the two trees may store the
  // same name under different references.
  auto name = [&](StringRef ref) { return std::string(textOf(tree, ref)); };
  for (const ModuleImport& r : result.imports) {
    text += "\nimport " + std::to_string(r.flags) + " " + std::to_string(r.local_symbol) + " " + name(r.imported) +
            " " + name(r.specifier) + " " + std::to_string(r.node) + " " + std::to_string(r.body_scope);
  }
  for (const ModuleExport& r : result.exports) {
    text += "\nexport " + std::to_string(r.flags) + " " + name(r.exported) + " " + std::to_string(r.local_symbol) +
            " " + name(r.local) + " " + name(r.specifier) + " " + std::to_string(r.node);
  }
  return text;
}

/// Whether the parse reported an error in the tree, or the early-error
/// checks do (they append theirs to the tree's diagnostics).
bool hasReportedErrors(Tree& tree) {
  // Errors already in the tree skip the analysis. Otherwise analysis runs with checks, which may
  // append to this tree's diagnostics, and counts only if it succeeded.
  if (tree.diagnostics.length != 0) return true;
  AnalysisResult result;
  return runAnalysis(result, tree, true) == ErrorCode::none && tree.diagnostics.length != 0;
}

}  // namespace

std::string readBackDifference(Tree& tree, uint32_t print_word, ErrorCode* read_error) {
  TransferInput input = transferInputOf(tree);
  Tree back;
  // The read-back tree shares the original's source text, source type and language, so only the
  // transfer arrays can make it differ.
  ErrorCode error =
      decodeTransferTree(back, heapAllocator(), input.arrays(), tree.source, tree.source_length, tree.source_type,
                         tree.language);
  // The read status is reported before any early return, so expectReadsBack sees it even when the
  // read fails.
  if (read_error != nullptr) *read_error = error;
  // A refused read is reported at once; nothing is printed or analyzed.
  if (error != ErrorCode::none) return "not read back: error " + std::to_string(static_cast<int>(error));
  std::string difference;
  Printed expected = printWith(tree, print_word);
  Printed got = printWith(back, print_word);
  // Every mismatch is appended rather than returned, so an empty string means all parts matched.
  if (got.error != expected.error) difference += "print error differs; ";
  if (got.code != expected.code) difference += "code:\n" + got.code + "\ninstead of\n" + expected.code + "\n";
  if (got.mappings != expected.mappings) difference += "mappings differ; ";
  if (got.diagnostics != expected.diagnostics)
    difference += "diagnostics: " + got.diagnostics + "instead of " + expected.diagnostics;
  std::string analysis = analysisText(back);
  std::string expected_analysis = analysisText(tree);
  if (analysis != expected_analysis) difference += "analysis:\n" + analysis + "\ninstead of\n" + expected_analysis;
  // Only the read-back tree is freed here; the caller keeps ownership of `tree`.
  releaseTree(back);
  return difference;
}

void expectReadsBack(Tree& tree, uint32_t print_word, std::string_view source) {
  ErrorCode read_error = ErrorCode::none;
  std::string difference = readBackDifference(tree, print_word, &read_error);
  // A malformed refusal is excused only when the tree reports errors. Any other read error, or
  // malformed with no reported error, fails. hasReportedErrors runs, and may change diagnostics,
  // only after a malformed read.
  if (read_error == ErrorCode::malformed && hasReportedErrors(tree)) return;
  EXPECT_EQ(difference, "") << "source: " << source;
}

}  // namespace zelk::testing
