// The test corpus, found below the repository's node_modules.
#include "zelk/testing/corpus.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zelk::testing {

namespace fs = std::filesystem;

std::vector<CorpusFile> javaScriptCorpus() {
  struct Root {
    const char* directory;
    SourceType source_type;
  };
  const Root roots[] = {
      {"three/src", SourceType::module}, {"three/examples/jsm", SourceType::module}, {"lodash", SourceType::commonjs},
      {"react", SourceType::commonjs},   {"scheduler", SourceType::commonjs},
  };
  const fs::path modules = fs::path(__FILE__).parent_path().parent_path().parent_path() / "node_modules";
  std::vector<CorpusFile> files;
  for (const Root& root : roots) {
    std::error_code error;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(modules / root.directory, error)) {
      if (e.path().extension() == ".js") files.push_back({e.path(), root.source_type});
    }
  }
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  return files;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zelk::testing
