// The walk with checks as a whole: rules reached past depth 255 report as
// they do near the root, the binding work is the same as without checks,
// real-world code has no early errors, and out of memory at any allocation
// is reported and leaks nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/check_cases.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

const testing::CaseOptions kModule{SourceType::module, Language::js};

// Something for most rules, inside a function.
const char* const kRules =
    "(function f(a, a) { 'use strict'; with (o) {} eval = 1; 010; '\\07'; l: l: ; super.x; new.target; "
    "class A extends B { #x; #x; constructor() { super(); } constructor() {} m() { this.#y; delete this.#x; } } "
    "let b; var b; switch (x) { default: default: } ({ __proto__: 1, __proto__: 2 }); "
    "function* g(p = yield) {} static: for (;;) { continue static; } })";

std::string chain(const std::string& head, int links, const std::string& tail) {
  std::string out = head;
  for (int i = 0; i < links; ++i) out += ".a";
  return out + tail;
}

TEST(EarlyErrorWalk, DeepTreesGiveTheDiagnosticsOfShallowOnes) {
  // The function at the bottom of a 300-deep member chain is walked by the
  // explicit stack.
  std::string shallow = "export { missing }; " + chain(kRules, 1, ";");
  std::string deep = "export { missing }; " + chain(kRules, 300, ";");
  testing::CheckedSource near_root = testing::checkSource(shallow, kModule);
  ASSERT_EQ(near_root.parse_diagnostics, "");
  EXPECT_EQ(
      near_root.diagnostics.size() > 0 && near_root.diagnostics.find("Duplicate private name") != std::string::npos,
      true)
      << near_root.diagnostics;
  for (testing::CheckPath path :
       {testing::CheckPath::parse, testing::CheckPath::analysis, testing::CheckPath::explicit_stack}) {
    testing::CheckedSource far = testing::checkSource(deep, kModule, path);
    EXPECT_EQ(far.error, ErrorCode::none);
    EXPECT_EQ(far.diagnostics, near_root.diagnostics);
  }

  // The statements a rule looks for are found across the switch to the
  // explicit stack.
  const std::string loop = "l: for (;;) { x";
  const std::string body = ".b(() => { break l; }, function () { continue l; }, () => { continue; }); }";
  std::string expected = testing::checkSource(chain(loop, 1, body), kModule).diagnostics;
  EXPECT_EQ(expected,
            "A 'break' statement cannot jump to label 'l' across a function boundary @28-36 | A 'continue' statement "
            "cannot jump to label 'l' across a function boundary @54-65 | A 'continue' statement can only be used "
            "within an enclosing iteration statement @77-86");
  std::string deep_loop = chain(loop, 300, body);
  testing::CheckedSource far = testing::checkSource(deep_loop, kModule);
  // The same diagnostics, 598 bytes further on.
  EXPECT_EQ(far.diagnostics,
            "A 'break' statement cannot jump to label 'l' across a function boundary @626-634 | A 'continue' statement "
            "cannot jump to label 'l' across a function boundary @652-663 | A 'continue' statement can only be used "
            "within an enclosing iteration statement @675-684");
}

struct Dumps {
  std::string scopes, symbols, references;
};

Dumps analyze(Tree& tree, bool checks) {
  AnalysisResult result;
  EXPECT_EQ(runAnalysis(result, tree, checks), ErrorCode::none);
  return {testing::dumpScopes(result), testing::dumpSymbols(tree, result), testing::dumpReferences(tree, result)};
}

TEST(EarlyErrorWalk, ChecksChangeNothingOfTheAnalysis) {
  std::vector<std::string> sources = {kRules, chain(kRules, 300, ";"),
                                      "export const a = 1; export { a }; import x from 'm'; let x;"};
  for (const std::string& source : sources) {
    ParseOptions options;
    options.source_type = SourceType::module;
    ParseResult parsed;
    parseProgram(parsed, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(parsed.error, ErrorCode::none);
    Dumps plain = analyze(parsed.tree, false);
    uint32_t before = parsed.tree.diagnostics.length;
    Dumps checked = analyze(parsed.tree, true);
    EXPECT_GT(parsed.tree.diagnostics.length, before);
    EXPECT_EQ(checked.scopes, plain.scopes);
    EXPECT_EQ(checked.symbols, plain.symbols);
    EXPECT_EQ(checked.references, plain.references);
    releaseTree(parsed.tree);
  }
}

TEST(EarlyErrorWalk, RealWorldCodeHasNoEarlyErrors) {
  std::vector<testing::CorpusFile> files = testing::javaScriptCorpus();
  std::vector<testing::CorpusFile> typescript = testing::typeScriptCorpus();
  ASSERT_GE(files.size(), 2000u) << "run scripts/setup.sh";
  ASSERT_GE(typescript.size(), 700u) << "run scripts/setup.sh";
  files.insert(files.end(), typescript.begin(), typescript.end());
  for (const testing::CorpusFile& file : files) {
    testing::CheckedSource checked =
        testing::checkSource(testing::readFile(file.path), {file.source_type, file.language});
    EXPECT_EQ(checked.error, ErrorCode::none) << file.path;
    EXPECT_EQ(checked.parse_diagnostics, "") << file.path;
    EXPECT_EQ(checked.diagnostics, "") << file.path;
  }
}

TEST(EarlyErrorWalk, OutOfMemoryAtEveryAllocation) {
  // Many diagnostics with built messages and labels, a deep part, and the
  // export tables: large enough that the lists need blocks of their own.
  std::string source = chain(kRules, 300, ";");
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    source += std::string(kRules) + "; export const e" + n + " = 1; export { e" + n + ", m" + n + " }; let v" + n +
              "; var v" + n + ";\n";
  }
  uint64_t points = testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        ParseResult parsed;
        ParseOptions options;
        options.source_type = SourceType::module;
        parseProgram(parsed, allocator.allocator(), source.data(), source.size(), options);
        if (parsed.error != ErrorCode::none) return parsed.error;
        AnalyzerState state;
        ErrorCode e = initAnalyzer(state, parsed.tree, false);
        if (e == ErrorCode::none) e = runEarlyErrorChecks(parsed.tree, state);
        releaseTree(parsed.tree);
        return e;
      },
      "early errors");
  EXPECT_GT(points, 5u);
}

}  // namespace
}  // namespace zelk
