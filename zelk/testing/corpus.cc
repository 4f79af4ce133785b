// The test corpus, found below the repository's node_modules.
#include "zelk/testing/corpus.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zelk::testing {

namespace fs = std::filesystem;

namespace {

fs::path nodeModules() { return fs::path(__FILE__).parent_path().parent_path().parent_path() / "node_modules"; }

void sortByPath(std::vector<CorpusFile>& files) {
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
}

/// The TypeScript files of one directory, and of those below it when
/// `recursive`.
void collectTypeScript(const fs::path& directory, bool recursive, std::vector<CorpusFile>& files) {
  auto add = [&](const fs::path& path) {
    std::string name = path.filename().string();
    if (name.ends_with(".tsx")) {
      files.push_back({path, SourceType::module, Language::tsx});
    } else if (name.ends_with(".ts")) {
      files.push_back({path, SourceType::module, name.ends_with(".d.ts") ? Language::dts : Language::ts});
    }
  };
  std::error_code error;
  if (recursive) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(directory, error)) add(e.path());
  } else {
    for (const fs::directory_entry& e : fs::directory_iterator(directory, error)) add(e.path());
  }
}

}  // namespace

std::vector<CorpusFile> javaScriptCorpus() {
  struct Root {
    const char* directory;
    SourceType source_type;
  };
  const Root roots[] = {
      {"three/src", SourceType::module}, {"three/examples/jsm", SourceType::module}, {"lodash", SourceType::commonjs},
      {"react", SourceType::commonjs},   {"scheduler", SourceType::commonjs},
  };
  const fs::path modules = nodeModules();
  std::vector<CorpusFile> files;
  for (const Root& root : roots) {
    std::error_code error;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(modules / root.directory, error)) {
      if (e.path().extension() == ".js") files.push_back({e.path(), root.source_type});
    }
  }
  sortByPath(files);
  return files;
}

std::vector<CorpusFile> typeScriptCorpus() {
  const fs::path modules = nodeModules();
  std::vector<CorpusFile> files;
  collectTypeScript(modules / "typescript" / "lib", false, files);
  collectTypeScript(modules / "@tanstack" / "query-core" / "src", true, files);
  collectTypeScript(modules / "@tanstack" / "react-query" / "src", true, files);
  collectTypeScript(modules / "rxjs" / "src", true, files);
  collectTypeScript(modules / "zod" / "src", true, files);
  sortByPath(files);
  return files;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zelk::testing
