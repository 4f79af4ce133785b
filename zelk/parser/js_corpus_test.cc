// Real-world JavaScript through the parser, with comments attached: the
// ES-module sources of three.js (classes, imports and exports throughout)
// and the CommonJS builds of lodash, React and its scheduler, all pinned
// development dependencies. Every file must parse without a diagnostic, and
// every comment must end up owned by exactly one node.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

fs::path repositoryRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

struct CorpusFile {
  fs::path path;
  SourceType source_type;
};

void collect(const fs::path& directory, SourceType source_type, std::vector<CorpusFile>& files) {
  std::error_code error;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(directory, error)) {
    if (e.path().extension() == ".js") files.push_back({e.path(), source_type});
  }
}

std::vector<CorpusFile> corpus() {
  std::vector<CorpusFile> files;
  const fs::path modules = repositoryRoot() / "node_modules";
  collect(modules / "three" / "src", SourceType::module, files);
  collect(modules / "three" / "examples" / "jsm", SourceType::module, files);
  collect(modules / "lodash", SourceType::commonjs, files);
  collect(modules / "react", SourceType::commonjs, files);
  collect(modules / "scheduler", SourceType::commonjs, files);
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  return files;
}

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
  std::vector<CorpusFile> files = corpus();
  // The package set is pinned: a missing directory is a broken install.
  ASSERT_GE(files.size(), 2000u) << "run scripts/setup.sh";
  for (const CorpusFile& file : files) {
    std::ifstream in(file.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    ParseOptions options;
    options.source_type = static_cast<uint8_t>(file.source_type);
    options.comment_mode = static_cast<uint8_t>(CommentMode::attach);
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(result.error, ErrorCode::none) << file.path;
    EXPECT_EQ(testing::dumpDiagnostics(result.tree).substr(0, 2000), "") << file.path;
    EXPECT_EQ(ownedComments(result.tree), result.tree.comment_count) << file.path;
    releaseTree(result.tree);
  }
}

}  // namespace
}  // namespace zelk
