// The test corpus: real-world JavaScript from the pinned development
// dependencies (three.js's ES modules, the CommonJS builds of lodash, React
// and its scheduler), for tests that run over every file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "zelk/tree/tree.h"

namespace zelk::testing {

struct CorpusFile {
  std::filesystem::path path;
  SourceType source_type;
};

/// Every .js file of the corpus, sorted by path; empty when node_modules is
/// missing.
std::vector<CorpusFile> javaScriptCorpus();

/// The bytes of a file.
std::string readFile(const std::filesystem::path& path);

}  // namespace zelk::testing
