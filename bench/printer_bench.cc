// Printing speed on large real-world files of the pinned development
// dependencies: typescript.js (about 9 MB) and three.module.js. The parse is
// outside the timed part of the print benchmarks; "ParseAndPrint" times both,
// as "printSource" runs them. Each call prints into a pooled call arena that
// is reset between calls, as the binding's arenas are.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"

namespace zelk {
namespace {

struct Input {
  const char* path;
  SourceType source_type;
};

const Input kInputs[] = {
    {"/node_modules/typescript/lib/typescript.js", SourceType::commonjs},
    {"/node_modules/three/build/three.module.js", SourceType::module},
};

// Reads each file on its first use and keeps it in a function-local static array indexed like
// kInputs. A missing file leaves the text empty, and because emptiness means "not loaded yet" it
// is read again on the next call.
const std::string& text(size_t input) {
  static std::string texts[std::size(kInputs)];
  if (texts[input].empty()) {
    std::ifstream in(std::string(ZELK_SOURCE_DIR) + kInputs[input].path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    texts[input] = ss.str();
  }
  return texts[input];
}

// What a pooled call arena keeps between calls.
constexpr size_t kRetention = size_t{256} << 20;

// Designated initializers set only the named fields; every other print option keeps its default.
constexpr PrintOptions kMinified{.minify_whitespace = true};
constexpr PrintOptions kPretty{.indent_width = 2};
constexpr PrintOptions kMinifiedWithSourceMap{.minify_whitespace = true, .source_map = true};

// Accepts a parse only if it has neither an error nor a diagnostic, so a file that parses with
// recovered errors still skips the benchmark. On success the caller owns the tree and frees it
// with releaseTree.
bool parse(benchmark::State& state, const Input& input, const std::string& source, Allocator allocator,
           ParseResult& result) {
  ParseOptions options;
  options.source_type = input.source_type;
  parseProgram(result, allocator, source.data(), static_cast<uint32_t>(source.size()), options);
  if (result.error == ErrorCode::none && result.tree.diagnostics.length == 0) return true;
  state.SkipWithError("the input does not parse cleanly (run scripts/setup.sh)");
  return false;
}

// A nonzero diagnostic count fails the print just as an error code does. DoNotOptimize on the
// output pointer keeps the printer's work from being discarded, and the output is released at
// once.
bool print(benchmark::State& state, const Tree& tree, Allocator allocator, const PrintOptions& options) {
  PrintOutput out;
  if (printTree(out, allocator, tree, options) != ErrorCode::none || out.diagnostic_count != 0) {
    state.SkipWithError("the print failed");
    return false;
  }
  benchmark::DoNotOptimize(out.code.data());
  releasePrintOutput(out);
  return true;
}

// The tree is parsed once into the heap allocator, outside the loop, so only printTree is timed.
// The call arena that is reset after each print therefore never holds the tree. Bytes processed
// counts source bytes, not printed bytes.
void printOnly(benchmark::State& state, size_t input, const PrintOptions& options) {
  const std::string& source = text(input);
  Arena call(heapAllocator());
  ParseResult parsed;
  if (!parse(state, kInputs[input], source, heapAllocator(), parsed)) return;
  for (auto _ : state) {
    if (!print(state, parsed.tree, call.asAllocator(), options)) break;
    call.reset(kRetention);
  }
  releaseTree(parsed.tree);
  call.release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// Both the tree and the output live in the call arena, so the tree is released before the arena is
// reset. This variant always prints minified.
void parseAndPrint(benchmark::State& state, size_t input) {
  const std::string& source = text(input);
  Arena call(heapAllocator());
  for (auto _ : state) {
    ParseResult parsed;
    if (!parse(state, kInputs[input], source, call.asAllocator(), parsed)) break;
    if (!print(state, parsed.tree, call.asAllocator(), kMinified)) break;
    releaseTree(parsed.tree);
    call.reset(kRetention);
  }
  call.release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// state.range(0) is the index into kInputs that the registration below passes as Arg.
void BM_PrintMinified(benchmark::State& state) { printOnly(state, state.range(0), kMinified); }
void BM_PrintPretty(benchmark::State& state) { printOnly(state, state.range(0), kPretty); }
void BM_PrintWithSourceMap(benchmark::State& state) { printOnly(state, state.range(0), kMinifiedWithSourceMap); }
void BM_ParseAndPrint(benchmark::State& state) { parseAndPrint(state, state.range(0)); }

// Argument 0: typescript.js; 1: three.module.js.
BENCHMARK(BM_PrintMinified)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The pretty and source-map variants run on typescript.js alone.
BENCHMARK(BM_PrintPretty)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintWithSourceMap)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndPrint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk

BENCHMARK_MAIN();
