// Reading trees back as "printTree" and "analyzeTree" do, on three.js's
// sources (every file of three/src, parsed as modules with their comments
// attached, and turned into the four typed arrays a caller hands back):
// "ReadBack" is decodeTree alone, the records checked and rebuilt, the texts
// transcoded and the tree's rules held; "ReadBackAndPrint" decodeTree and
// then the print of "printTree" (pretty, indent 2, every comment);
// "ParseAndPrint" is what "printSource" does with the same files, for
// comparison. Each call works in a call arena that is reset and reused like
// the binding's pooled arenas.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zelk/transfer/tree_reader.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/transfer_input.h"

namespace zelk {
namespace {

// What a pooled call arena keeps between calls.
constexpr size_t kRetention = size_t{256} << 20;

constexpr PrintOptions kPrettyWithComments{.comment_mode = PrintCommentMode::all_comments, .indent_width = 2};

struct File {
  std::string source;
  testing::TransferInput input;
};

ParseOptions moduleWithComments() {
  ParseOptions options;
  options.source_type = SourceType::module;
  options.comment_mode = CommentMode::attach;
  return options;
}

const std::vector<File>& files() {
  static std::vector<File> loaded = [] {
    std::vector<File> out;
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    const auto root = std::filesystem::path(ZELK_SOURCE_DIR) / "node_modules/three/src";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root, error)) {
      if (e.path().extension() == ".js") paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      File file{text.str(), {}};
      ParseResult parsed;
      parseProgram(parsed, heapAllocator(), file.source.data(), static_cast<uint32_t>(file.source.size()),
                   moduleWithComments());
      if (parsed.error != ErrorCode::none) continue;
      file.input = testing::transferInputOf(parsed.tree);
      releaseTree(parsed.tree);
      out.push_back(std::move(file));
    }
    return out;
  }();
  return loaded;
}

uint64_t totalBytes() {
  uint64_t bytes = 0;
  for (const File& f : files()) bytes += f.source.size();
  return bytes;
}

/// Reads one file back into `tree`; false when it was refused.
bool readBack(Allocator allocator, const File& file, Tree& tree) {
  const TransferArrays arrays = file.input.arrays();
  return decodeTransferTree(tree, allocator, arrays, file.source.data(), static_cast<uint32_t>(file.source.size()),
                            SourceType::module, Language::js) == ErrorCode::none;
}

bool print(const Tree& tree, Allocator allocator) {
  PrintOutput out;
  if (printTree(out, allocator, tree, kPrettyWithComments) != ErrorCode::none) return false;
  benchmark::DoNotOptimize(out.code.data());
  releasePrintOutput(out);
  return true;
}

enum class Work { read, read_and_print, parse_and_print };

void run(benchmark::State& state, Work work) {
  if (files().empty()) {
    state.SkipWithError("no file of three/src (run scripts/setup.sh)");
    return;
  }
  Arena call(heapAllocator());
  for (auto _ : state) {
    for (const File& file : files()) {
      ParseResult parsed;
      Tree& tree = parsed.tree;
      bool ok;
      if (work == Work::parse_and_print) {
        parseProgram(parsed, call.asAllocator(), file.source.data(), static_cast<uint32_t>(file.source.size()),
                     moduleWithComments());
        ok = parsed.error == ErrorCode::none;
      } else {
        ok = readBack(call.asAllocator(), file, tree);
      }
      if (ok && work != Work::read) ok = print(tree, call.asAllocator());
      if (!ok) {
        state.SkipWithError("a file was refused");
        return;
      }
      releaseTree(tree);
      call.reset(kRetention);
    }
  }
  call.release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes()));
}

void BM_ReadBack(benchmark::State& state) { run(state, Work::read); }
void BM_ReadBackAndPrint(benchmark::State& state) { run(state, Work::read_and_print); }
void BM_ParseAndPrint(benchmark::State& state) { run(state, Work::parse_and_print); }

BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackAndPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndPrint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk

BENCHMARK_MAIN();
