// Real-world JavaScript through the parser, with comments attached: the
// ES-module sources of three.js (classes, imports and exports throughout)
// and the CommonJS builds of lodash, React and its scheduler, all pinned
// development dependencies. Every file must parse without a diagnostic,
// every comment must end up owned by exactly one node, and the root must
// reach every node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

/// How many comments the store's chains reach.
uint32_t ownedComments(const Tree& tree) {
  uint32_t owned = 0;
  for (NodeIndex n = 0; n < tree.nodes.count; ++n) {
    if (!nodeHasComments(tree.attachments, n)) continue;
    for (uint32_t c = findCommentAttachment(tree.attachments, n)->first; c != comment_chain_end;
         c = tree.attachments.next_comment.data[c]) {
      ++owned;
    }
  }
  return owned;
}

TEST(JavaScriptCorpus, ParsesWithoutDiagnostics) {
  std::vector<testing::CorpusFile> files = testing::javaScriptCorpus();
  // The package set is pinned: a missing package is a broken install.
  ASSERT_EQ(testing::missingPackages(files, testing::javaScriptPackages()), "") << "run scripts/setup.sh";
  for (const testing::CorpusFile& file : files) {
    std::string source = testing::readFile(file.path);
    ParseOptions options;
    options.source_type = file.source_type;
    options.comment_mode = CommentMode::attach;
    // Kept, so that only what the parser drops is unreached: the collapse of
    // parentheses leaves the nodes under them behind by design.
    options.keep_parentheses = 1;
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(result.error, ErrorCode::none) << file.path;
    EXPECT_EQ(testing::dumpDiagnostics(result.tree).substr(0, 2000), "") << file.path;
    EXPECT_EQ(ownedComments(result.tree), result.tree.comment_count) << file.path;
    EXPECT_EQ(testing::dumpUnreachedNodes(result.tree, source).substr(0, 2000), "") << file.path;
    releaseTree(result.tree);
  }
}

}  // namespace
}  // namespace zelk
