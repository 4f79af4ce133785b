// Real-world JavaScript through the analyzer: the files of the parser's
// JavaScript corpus (three.js modules, the CommonJS builds of lodash, React
// and its scheduler, all pinned development dependencies). Every file must
// analyze without a failure, and every identifier reference in it must be
// recorded once and be either resolved or free.
#include <gtest/gtest.h>

#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/corpus.h"

namespace zelk {
namespace {

TEST(JavaScriptCorpusAnalysis, EveryReferenceResolvedOrFree) {
  std::vector<testing::CorpusFile> files = testing::javaScriptCorpus();
  ASSERT_GE(files.size(), 2000u) << "run scripts/setup.sh";
  uint64_t references = 0;
  uint64_t resolved = 0;
  for (const testing::CorpusFile& file : files) {
    testing::AnalyzedSource analyzed(testing::readFile(file.path), {file.source_type, file.language});
    ASSERT_EQ(analyzed.error(), ErrorCode::none) << file.path;
    EXPECT_EQ(testing::checkAnalysis(analyzed.tree(), analyzed.result()), "") << file.path;
    references += analyzed.result().references.count;
    resolved += analyzed.result().reference_indices.count;
  }
  // Most names in real code are declared in the file; a broken resolver
  // leaves them free.
  EXPECT_GT(resolved * 10, references * 6) << resolved << " of " << references;
}

}  // namespace
}  // namespace zelk
