// Real-world code through the analyzer: every file of the test corpus
// (zelk/testing/corpus.h), JavaScript and TypeScript, declaration files
// included. Each must analyze without a failure, and every identifier
// reference in it must be recorded once and be either resolved or free.
#include <gtest/gtest.h>

#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/corpus.h"

namespace zelk {
namespace {

struct Totals {
  uint64_t references = 0;
  uint64_t resolved = 0;
};

Totals analyzeAll(const std::vector<testing::CorpusFile>& files) {
  Totals totals;
  for (const testing::CorpusFile& file : files) {
    testing::AnalyzedSource analyzed(testing::readFile(file.path), {file.source_type, file.language});
    EXPECT_EQ(analyzed.error(), ErrorCode::none) << file.path;
    if (analyzed.error() != ErrorCode::none) continue;
    EXPECT_EQ(testing::checkAnalysis(analyzed.tree(), analyzed.result()), "") << file.path;
    totals.references += analyzed.result().references.count;
    totals.resolved += analyzed.result().reference_indices.count;
  }
  return totals;
}

TEST(CorpusAnalysis, JavaScriptReferencesResolvedOrFree) {
  std::vector<testing::CorpusFile> files = testing::javaScriptCorpus();
  ASSERT_GE(files.size(), 2000u) << "run scripts/setup.sh";
  Totals totals = analyzeAll(files);
  // Most names in real code are declared in the file; a broken resolver
  // leaves them free.
  EXPECT_GT(totals.resolved * 10, totals.references * 6) << totals.resolved << " of " << totals.references;
}

TEST(CorpusAnalysis, TypeScriptReferencesResolvedOrFree) {
  std::vector<testing::CorpusFile> files = testing::typeScriptCorpus();
  ASSERT_GE(files.size(), 700u) << "run scripts/setup.sh";
  Totals totals = analyzeAll(files);
  EXPECT_GT(totals.resolved * 10, totals.references * 6) << totals.resolved << " of " << totals.references;
}

}  // namespace
}  // namespace zelk
