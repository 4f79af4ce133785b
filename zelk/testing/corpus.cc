// The test corpus, found below the repository's node_modules.
#include "zelk/testing/corpus.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zelk::testing {

namespace fs = std::filesystem;

namespace {

// Three levels up from this file: zelk/testing/corpus.cc gives zelk/testing, then zelk, then the
// directory holding zelk, where node_modules is looked for; this relies on __FILE__ holding the
// path with those directories.
fs::path nodeModules() { return fs::path(__FILE__).parent_path().parent_path().parent_path() / "node_modules"; }

void sortByPath(std::vector<CorpusFile>& files) {
  // Directory iteration order is unspecified, so sorting by path makes the corpus order the same
  // on every run.
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
}

// One directory to scan; source_type is used only for JavaScript files, because the TypeScript
// corpus makes every file a module.
struct Root {
  std::string_view directory;
  SourceType source_type;  // of JavaScript files
  bool recursive;
};

constexpr Root kJavaScriptRoots[] = {
    {"three/src", SourceType::module, true},   {"three/examples/jsm", SourceType::module, true},
    {"lodash", SourceType::commonjs, true},    {"react", SourceType::commonjs, true},
    {"scheduler", SourceType::commonjs, true},
};

constexpr Root kTypeScriptRoots[] = {
    {"typescript/lib", SourceType::module, false},
    {"@tanstack/query-core/src", SourceType::module, true},
    {"@tanstack/react-query/src", SourceType::module, true},
    {"rxjs/src", SourceType::module, true},
    {"zod/src", SourceType::module, true},
};

template <size_t N>
std::vector<std::string_view> namesOf(const Root (&roots)[N]) {
  std::vector<std::string_view> names;
  for (const Root& root : roots) names.push_back(root.directory);
  return names;
}

/// Every file below the root that `add` takes.
template <typename Add>
void listRoot(const Root& root, Add&& add) {
  const fs::path directory = nodeModules() / root.directory;
  // The error_code overloads make a missing directory yield no entries instead of throwing, which
  // is how an absent node_modules gives an empty corpus.
  std::error_code error;
  if (root.recursive) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(directory, error)) add(e.path(), root);
  } else {
    for (const fs::directory_entry& e : fs::directory_iterator(directory, error)) add(e.path(), root);
  }
}

}  // namespace

std::vector<std::string_view> javaScriptPackages() { return namesOf(kJavaScriptRoots); }

std::vector<std::string_view> typeScriptPackages() { return namesOf(kTypeScriptRoots); }

std::vector<CorpusFile> javaScriptCorpus() {
  std::vector<CorpusFile> files;
  for (const Root& root : kJavaScriptRoots) {
    listRoot(root, [&files](const fs::path& path, const Root& r) {
      // Only the exact extension ".js" counts; package is the root's directory view, which points
      // into the static table and so stays valid.
      if (path.extension() == ".js") files.push_back({path, r.source_type, Language::js, r.directory});
    });
  }
  sortByPath(files);
  return files;
}

std::vector<CorpusFile> typeScriptCorpus() {
  std::vector<CorpusFile> files;
  for (const Root& root : kTypeScriptRoots) {
    listRoot(root, [&files](const fs::path& path, const Root& r) {
      std::string name = path.filename().string();
      // .tsx is tested first; ".d.ts" also ends with ".ts", so it is told apart inside that
      // branch: "lib.dom.d.ts" gives dts and "index.ts" gives ts.
      if (name.ends_with(".tsx")) {
        files.push_back({path, SourceType::module, Language::tsx, r.directory});
      } else if (name.ends_with(".ts")) {
        files.push_back(
            {path, SourceType::module, name.ends_with(".d.ts") ? Language::dts : Language::ts, r.directory});
      }
    });
  }
  sortByPath(files);
  return files;
}

std::string missingPackages(const std::vector<CorpusFile>& files, const std::vector<std::string_view>& packages) {
  std::string missing;
  for (std::string_view package : packages) {
    // Matches on the exact root string, so each name in packages must be spelled as it is in the
    // root tables.
    bool found =
        std::any_of(files.begin(), files.end(), [package](const CorpusFile& f) { return f.package == package; });
    if (found) continue;
    if (!missing.empty()) missing += ", ";
    missing += package;
  }
  return missing;
}

std::string readFile(const fs::path& path) {
  // Binary mode keeps the bytes as they are, with no line-ending translation.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zelk::testing
