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
  struct Root {
    const char* directory;
    bool recursive;
  };
  const Root roots[] = {
      {"typescript/lib", false},
      {"@tanstack/query-core/src", true},
      {"@tanstack/react-query/src", true},
      {"rxjs/src", true},
      {"zod/src", true},
  };
  const fs::path modules = nodeModules();
  std::vector<CorpusFile> files;
  auto add = [&files](const fs::path& path) {
    std::string name = path.filename().string();
    if (name.ends_with(".tsx")) {
      files.push_back({path, SourceType::module, Language::tsx});
    } else if (name.ends_with(".ts")) {
      files.push_back({path, SourceType::module, name.ends_with(".d.ts") ? Language::dts : Language::ts});
    }
  };
  for (const Root& root : roots) {
    std::error_code error;
    if (root.recursive) {
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(modules / root.directory, error)) {
        add(e.path());
      }
    } else {
      for (const fs::directory_entry& e : fs::directory_iterator(modules / root.directory, error)) add(e.path());
    }
  }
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
