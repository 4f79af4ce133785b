// What the analyzer adds to a parse, on the files bench/parse.js times:
// "parse" is parseProgram alone, "parse+checks" parseProgram and then the
// early-error checks as "parse" runs them with bit 6 (nothing recorded),
// "parse+analysis" parseProgram and then runAnalysis, all in a call arena
// that is reset and reused like the binding's pooled arenas. After the runs
// a table gives, per file, the median of each and the share each adds to
// the parse. `--once=WORK/FILE` (WORK parse, parse+checks or parse+analysis,
// FILE a part of a corpus path) runs that work once after one warm-up and
// nothing else, for instruction counts under
// `valgrind --tool=callgrind --toggle-collect='zelk::runAnalysis*'`;
// `--rounds=N` runs it N times instead (for a sampling profiler).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"

namespace zelk {
namespace {

// What a pooled call arena keeps between calls.
constexpr size_t kRetention = size_t{256} << 20;

struct CorpusFile {
  const char* name;
  SourceType source_type;
  Language language;
};

// The corpus of bench/parse.js.
constexpr CorpusFile kCorpus[] = {
    {"typescript/lib/typescript.js", SourceType::commonjs, Language::js},
    {"typescript/lib/lib.dom.d.ts", SourceType::module, Language::dts},
    {"three/build/three.module.js", SourceType::module, Language::js},
    {"react-dom/cjs/react-dom-client.development.js", SourceType::commonjs, Language::js},
    {"lodash/lodash.js", SourceType::commonjs, Language::js},
    {"zod/src/v4/core/schemas.ts", SourceType::module, Language::ts},
    {"@tanstack/react-query/src/HydrationBoundary.tsx", SourceType::module, Language::tsx},
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

enum class Work { parse, checks, analysis };
constexpr const char* kWorkNames[] = {"parse/", "parse+checks/", "parse+analysis/"};

/// The work after the parse; false when it failed.
bool afterParse(Work work, Tree& tree, uint32_t* references) {
  if (work == Work::checks) {
    AnalyzerState analyzer;
    return initAnalyzer(analyzer, tree, false) == ErrorCode::none &&
           runEarlyErrorChecks(tree, analyzer) == ErrorCode::none;
  }
  if (work == Work::analysis) {
    AnalysisResult result;
    if (runAnalysis(result, tree, false) != ErrorCode::none) return false;
    *references = result.references.count;
    benchmark::DoNotOptimize(result);
  }
  return true;
}

void run(benchmark::State& state, const std::string* text, const CorpusFile* file, Work work) {
  ParseOptions options;
  options.source_type = file->source_type;
  options.language = file->language;
  Arena call(heapAllocator());
  uint32_t references = 0;
  // Two untimed rounds first, so the arena holds its pages in one block as
  // a pooled one does.
  for (int warm = 0; warm < 2; ++warm) {
    ParseResult parsed;
    parseProgram(parsed, call.asAllocator(), text->data(), text->size(), options);
    if (parsed.error == ErrorCode::none) (void)afterParse(work, parsed.tree, &references);
    releaseTree(parsed.tree);
    call.reset(kRetention);
  }
  for (auto _ : state) {
    ParseResult parsed;
    parseProgram(parsed, call.asAllocator(), text->data(), text->size(), options);
    if (parsed.error != ErrorCode::none) {
      state.SkipWithError("parse failed");
      break;
    }
    if (!afterParse(work, parsed.tree, &references)) {
      state.SkipWithError("analysis failed");
      break;
    }
    benchmark::DoNotOptimize(parsed.tree.root);
    state.PauseTiming();
    releaseTree(parsed.tree);
    call.reset(kRetention);
    state.ResumeTiming();
  }
  call.release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
  if (work == Work::analysis) state.counters["references"] = benchmark::Counter(references);
}

/// The console output, plus the medians kept for the closing table.
class ShareReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      std::string name = r.run_name.function_name;
      // Without repetitions the single run stands for the median.
      medians_[name] = r.GetAdjustedRealTime();
    }
  }
  void printShares() const {
    std::printf("\n%-50s %10s %14s %8s %16s %8s\n", "file", "parse ms", "parse+checks", "share", "parse+analysis",
                "share");
    for (const CorpusFile& file : kCorpus) {
      auto parse = medians_.find(std::string("parse/") + file.name);
      auto checks = medians_.find(std::string("parse+checks/") + file.name);
      auto both = medians_.find(std::string("parse+analysis/") + file.name);
      if (parse == medians_.end() || checks == medians_.end() || both == medians_.end()) continue;
      std::printf("%-50s %10.2f %14.2f %7.0f%% %16.2f %7.0f%%\n", file.name, parse->second, checks->second,
                  100.0 * (checks->second - parse->second) / parse->second, both->second,
                  100.0 * (both->second - parse->second) / parse->second);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

/// The --once run: false when WORK or FILE names nothing.
bool runOnce(const std::string& what, int rounds, const std::vector<std::string>& texts) {
  size_t slash = what.find('/');
  if (slash == std::string::npos) return false;
  std::string work_name = what.substr(0, slash + 1);
  std::string file_part = what.substr(slash + 1);
  int work = -1;
  for (int w = 0; w < 3; ++w) {
    if (work_name == kWorkNames[w]) work = w;
  }
  for (size_t i = 0; work >= 0 && i < texts.size(); ++i) {
    if (std::string(kCorpus[i].name).find(file_part) == std::string::npos) continue;
    ParseOptions options;
    options.source_type = kCorpus[i].source_type;
    options.language = kCorpus[i].language;
    Arena call(heapAllocator());
    uint32_t references = 0;
    std::vector<double> times;
    for (int round = 0; round <= rounds; ++round) {
      ParseResult parsed;
      parseProgram(parsed, call.asAllocator(), texts[i].data(), texts[i].size(), options);
      auto start = std::chrono::steady_clock::now();
      if (parsed.error == ErrorCode::none) (void)afterParse(static_cast<Work>(work), parsed.tree, &references);
      if (round != 0)
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      releaseTree(parsed.tree);
      call.reset(kRetention);
    }
    call.release();
    // The time after the parse: the least and the median of the rounds.
    std::sort(times.begin(), times.end());
    std::printf("%s%s after the parse: least %.3f ms, median %.3f ms\n", kWorkNames[work], kCorpus[i].name,
                times.front(), times[times.size() / 2]);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace zelk

int main(int argc, char** argv) {
  using namespace zelk;
  std::vector<std::string> texts;
  texts.reserve(sizeof(kCorpus) / sizeof(kCorpus[0]));
  for (const CorpusFile& file : kCorpus) {
    texts.push_back(readFile(std::string(ZELK_SOURCE_DIR "/node_modules/") + file.name));
    if (texts.back().empty()) {
      std::fprintf(stderr, "analyzer_bench: %s is missing: run scripts/setup.sh\n", file.name);
      return 1;
    }
  }
  int rounds = 1;
  for (int a = 1; a < argc; ++a) {
    if (std::strncmp(argv[a], "--rounds=", 9) == 0) rounds = std::atoi(argv[a] + 9);
  }
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg.rfind("--once=", 0) != 0) continue;
    if (runOnce(arg.substr(7), rounds, texts)) return 0;
    std::fprintf(stderr, "analyzer_bench: %s names no work and corpus file\n", argv[a]);
    return 1;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    for (Work work : {Work::parse, Work::checks, Work::analysis}) {
      std::string name = std::string(kWorkNames[static_cast<int>(work)]) + kCorpus[i].name;
      benchmark::RegisterBenchmark(name.c_str(), run, &texts[i], &kCorpus[i], work)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  // Rounds of the variants interleaved, so a busy moment hits both.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  ShareReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printShares();
  benchmark::Shutdown();
  return 0;
}
