// Real-world TypeScript through the parser: the standard library
// declaration files of the `typescript` package and the `.ts`/`.tsx`
// sources that TanStack Query, RxJS and Zod ship, all pinned development
// dependencies. Every file must parse without a diagnostic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

/// The repository root, from this file's own path.
fs::path repositoryRoot() {
  fs::path self = fs::path(__FILE__);
  return self.parent_path().parent_path().parent_path();
}

struct CorpusFile {
  fs::path path;
  Language language;
  SourceType source_type;
};

/// Every `.ts`, `.d.ts` and `.tsx` file under `directory`, each as a module.
void collect(const fs::path& directory, bool recursive, std::vector<CorpusFile>& files) {
  auto add = [&](const fs::path& path) {
    std::string name = path.filename().string();
    if (name.ends_with(".tsx")) {
      files.push_back({path, Language::tsx, SourceType::module});
    } else if (name.ends_with(".ts")) {
      files.push_back({path, name.ends_with(".d.ts") ? Language::dts : Language::ts, SourceType::module});
    }
  };
  std::error_code error;
  if (recursive) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(directory, error)) add(e.path());
  } else {
    for (const fs::directory_entry& e : fs::directory_iterator(directory, error)) add(e.path());
  }
}

std::vector<CorpusFile> corpus() {
  std::vector<CorpusFile> files;
  const fs::path modules = repositoryRoot() / "node_modules";
  collect(modules / "typescript" / "lib", false, files);
  collect(modules / "@tanstack" / "query-core" / "src", true, files);
  collect(modules / "@tanstack" / "react-query" / "src", true, files);
  collect(modules / "rxjs" / "src", true, files);
  collect(modules / "zod" / "src", true, files);
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  return files;
}

TEST(TypeScriptCorpus, ParsesWithoutDiagnostics) {
  std::vector<CorpusFile> files = corpus();
  // The package set is pinned: a missing directory is a broken install.
  ASSERT_GE(files.size(), 700u) << "run scripts/setup.sh";
  for (const CorpusFile& file : files) {
    std::ifstream in(file.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    ParseOptions options;
    options.language = static_cast<uint8_t>(file.language);
    options.source_type = static_cast<uint8_t>(file.source_type);
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(result.error, ErrorCode::none) << file.path;
    std::string diagnostics = testing::dumpDiagnostics(result.tree);
    EXPECT_EQ(diagnostics.substr(0, 2000), "") << file.path;
    releaseTree(result.tree);
  }
}

}  // namespace
}  // namespace zelk
