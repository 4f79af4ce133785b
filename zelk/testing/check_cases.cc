// Test-only: early errors as text.
#include "zelk/testing/check_cases.h"

#include <gtest/gtest.h>

#include "zelk/analyzer/analyzer.h"
#include "zelk/analyzer/checks.h"
#include "zelk/analyzer/walk.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/tree_dump.h"

namespace zelk::testing {
namespace {

// Each path reaches the same early-error rules through a different entry point, and any
// diagnostics they add are appended to the tree's list.
ErrorCode runChecks(Tree& tree, CheckPath path) {
  switch (path) {
    case CheckPath::parse: {
      AnalyzerState state;
      ErrorCode e = initAnalyzer(state, tree, false);
      return e != ErrorCode::none ? e : runEarlyErrorChecks(tree, state);
    }
    case CheckPath::analysis: {
      AnalysisResult result;
      return runAnalysis(result, tree, true);
    }
    case CheckPath::explicit_stack: {
      AnalyzerState state;
      ErrorCode e = initAnalyzer(state, tree, true);
      if (e != ErrorCode::none) return e;
      CheckContext context;
      state.checks = &context;
      // The ancestor stack lives in this frame, and its capacity of max_recursion_depth + 1 is set
      // alongside it.
      uint32_t ancestors[max_recursion_depth + 1];
      state.ancestors = ancestors;
      state.ancestor_capacity = max_recursion_depth + 1;
      e = visitDeepChecked(state, tree.root);
      // After the walk, every pushed ancestor and context must have been popped, and this is
      // expected whether or not the walk failed.
      EXPECT_EQ(state.ancestor_count, 0u);
      EXPECT_EQ(state.contexts.length, 0u);
      if (e == ErrorCode::none) e = checkModuleExports(state);
      // context lives only in this frame, so state must not keep pointing at it once the function
      // returns.
      state.checks = nullptr;
      return e;
    }
  }
  // Reached only for a value outside the three enumerators.
  return ErrorCode::none;
}

const char* pathName(CheckPath path) {
  switch (path) {
    case CheckPath::parse:
      return "parse";
    case CheckPath::analysis:
      return "analysis";
    case CheckPath::explicit_stack:
      return "explicit stack";
  }
  return "";
}

}  // namespace

CheckedSource checkSource(std::string_view source, const CaseOptions& o, CheckPath path) {
  ParseOptions options = parseOptionsOf(o);
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), source.data(), source.size(), options);
  CheckedSource out;
  out.error = parsed.error;
  if (out.error != ErrorCode::none) return out;
  // The count is taken before the checks run, so the second dump shows only what the checks added,
  // with labels, while parse_diagnostics shows the parser's own.
  uint32_t parser_count = parsed.tree.diagnostics.length;
  out.parse_diagnostics = dumpDiagnostics(parsed.tree);
  out.error = runChecks(parsed.tree, path);
  out.diagnostics = dumpDiagnostics(parsed.tree, parser_count, true);
  releaseTree(parsed.tree);
  return out;
}

void expectEarlyErrors(const std::vector<EarlyErrorCase>& cases, const CaseOptions& options) {
  for (const EarlyErrorCase& c : cases) {
    for (CheckPath path : {CheckPath::parse, CheckPath::analysis, CheckPath::explicit_stack}) {
      CheckedSource checked = checkSource(c.source, options, path);
      EXPECT_EQ(checked.error, ErrorCode::none) << c.source << " (" << pathName(path) << ")";
      EXPECT_EQ(checked.parse_diagnostics, c.parse_diagnostics) << c.source;
      EXPECT_EQ(checked.diagnostics, c.diagnostics) << c.source << " (" << pathName(path) << ")";
      // Stops trying further paths once one gives the wrong diagnostics, so a broken case yields
      // one report instead of three.
      if (checked.diagnostics != c.diagnostics) break;  // one report per case is enough
    }
  }
}

}  // namespace zelk::testing
