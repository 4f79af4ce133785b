// The test corpus: real-world JavaScript from the pinned development
// dependencies (three.js's ES modules, the CommonJS builds of lodash, React
// and its scheduler) and real-world TypeScript (the standard library
// declarations of `typescript`, the sources TanStack Query, RxJS and Zod
// ship), for tests that run over every file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "zelk/tree/tree.h"

namespace zelk::testing {

struct CorpusFile {
  std::filesystem::path path;
  SourceType source_type;
  Language language = Language::js;
};

/// Every .js file of the corpus, sorted by path; empty when node_modules is
/// missing.
std::vector<CorpusFile> javaScriptCorpus();

/// Every .ts, .d.ts and .tsx file of the corpus, each a module, sorted by
/// path; empty when node_modules is missing.
std::vector<CorpusFile> typeScriptCorpus();

/// The bytes of a file.
std::string readFile(const std::filesystem::path& path);

}  // namespace zelk::testing
