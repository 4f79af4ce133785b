// Real-world TypeScript through the parser: the standard library
// declaration files of the `typescript` package and the `.ts`/`.tsx`
// sources that TanStack Query, RxJS and Zod ship, all pinned development
// dependencies. Every file must parse without a diagnostic, and the root
// must reach every node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

TEST(TypeScriptCorpus, ParsesWithoutDiagnostics) {
  std::vector<testing::CorpusFile> files = testing::typeScriptCorpus();
  // The package set is pinned: a missing package is a broken install.
  ASSERT_EQ(testing::missingPackages(files, testing::typeScriptPackages()), "") << "run scripts/setup.sh";
  for (const testing::CorpusFile& file : files) {
    std::string source = testing::readFile(file.path);
    ParseOptions options;
    options.language = file.language;
    options.source_type = file.source_type;
    options.keep_parentheses = 1;  // see the JavaScript corpus test
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(result.error, ErrorCode::none) << file.path;
    EXPECT_EQ(testing::dumpDiagnostics(result.tree).substr(0, 2000), "") << file.path;
    EXPECT_EQ(testing::dumpUnreachedNodes(result.tree, source).substr(0, 2000), "") << file.path;
    releaseTree(result.tree);
  }
}

}  // namespace
}  // namespace zelk
