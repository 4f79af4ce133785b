// The test corpus: real-world JavaScript from the pinned development
// dependencies (three.js's ES modules, the CommonJS builds of lodash, React
// and its scheduler) and real-world TypeScript (the standard library
// declarations of `typescript`, the sources TanStack Query, RxJS and Zod
// ship), for tests that run over every file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/tree/tree.h"

namespace zelk::testing {

struct CorpusFile {
  std::filesystem::path path;
  SourceType source_type;
  Language language = Language::js;
  std::string_view package;  // the directory it was found under, "three/src"
};

/// The directories of each corpus below node_modules, by name.
std::vector<std::string_view> javaScriptPackages();
std::vector<std::string_view> typeScriptPackages();

/// Every .js file of the corpus, sorted by path; empty when node_modules is
/// missing.
std::vector<CorpusFile> javaScriptCorpus();

/// Every .ts, .d.ts and .tsx file of the corpus, each a module, sorted by
/// path; empty when node_modules is missing.
std::vector<CorpusFile> typeScriptCorpus();

/// The packages that gave no file, joined with ", "; empty when each gave
/// some. A whole package missing is a broken install, not a smaller corpus.
std::string missingPackages(const std::vector<CorpusFile>& files, const std::vector<std::string_view>& packages);

/// The bytes of a file.
std::string readFile(const std::filesystem::path& path);

}  // namespace zelk::testing
