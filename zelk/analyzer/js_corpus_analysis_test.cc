// Real-world JavaScript through the analyzer: the files of the parser's
// JavaScript corpus (three.js modules, the CommonJS builds of lodash, React
// and its scheduler, all pinned development dependencies). Every file must
// analyze without a failure, and every identifier reference in it must be
// recorded once and be either resolved or free.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/analysis_dump.h"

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

TEST(JavaScriptCorpusAnalysis, EveryReferenceResolvedOrFree) {
  std::vector<CorpusFile> files = corpus();
  ASSERT_GE(files.size(), 2000u) << "run scripts/setup.sh";
  uint64_t references = 0;
  uint64_t resolved = 0;
  for (const CorpusFile& file : files) {
    std::ifstream in(file.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    ParseOptions options;
    options.source_type = static_cast<uint8_t>(file.source_type);
    ParseResult parsed;
    parseProgram(parsed, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(parsed.error, ErrorCode::none) << file.path;
    AnalysisResult result;
    ASSERT_EQ(runAnalysis(result, parsed.tree, false), ErrorCode::none) << file.path;
    EXPECT_EQ(testing::checkAnalysis(parsed.tree, result), "") << file.path;
    references += result.references.count;
    resolved += result.reference_indices.count;
    releaseTree(parsed.tree);
  }
  // Most names in real code are declared in the file; a broken resolver
  // leaves them free.
  EXPECT_GT(resolved * 10, references * 6) << resolved << " of " << references;
}

}  // namespace
}  // namespace zelk
