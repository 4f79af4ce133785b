// "parse" (with the early-error checks on request), "analyze" and
// "printSource".
#include "zelk/binding/callbacks.h"

#include "zelk/analyzer/analyzer.h"
#include "zelk/binding/option_words.h"
#include "zelk/binding/result_buffers.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"

namespace zelk {

namespace {

/// The head "parse" and "analyze" share: the source and the options word
/// read, the word decoded, the source parsed.
[[nodiscard]] ErrorCode parseSourceArgs(CallContext& ctx, Arena& arena, napi_callback_info info, ParseResult& result,
                                        ParseWord& options) {
  napi_value argv[2];
  ErrorCode e = getArgs(ctx, info, 2, argv);
  if (e != ErrorCode::none) return e;
  const char* source = nullptr;
  uint32_t length = 0;
  e = readStringArg(arena, ctx, argv[0], &source, &length);
  if (e != ErrorCode::none) return e;
  uint32_t word = 0;
  e = readWordArg(ctx, argv[1], &word);
  if (e != ErrorCode::none) return e;
  e = decodeParseWord(word, &options);
  if (e != ErrorCode::none) return e;
  parseProgram(result, arena.asAllocator(), source, length, options.parse);
  return result.error;
}

}  // namespace

ErrorCode parseBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  ParseResult result;
  ParseWord options;
  ErrorCode e = parseSourceArgs(ctx, arena, info, result, options);
  if (e != ErrorCode::none) return e;
  if (options.run_checks) {
    // The early errors follow the parser's diagnostics; nothing else of the
    // analysis is kept.
    AnalyzerState state;
    e = initAnalyzer(state, result.tree, false);
    if (e == ErrorCode::none) e = runEarlyErrorChecks(result.tree, state);
    if (e != ErrorCode::none) {
      releaseTree(result.tree);
      return e;
    }
  }
  e = writeTreeResult(ctx, arena, result.tree);
  releaseTree(result.tree);
  return e;
}

ErrorCode analyzeBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  ParseResult parsed;
  ParseWord options;
  ErrorCode e = parseSourceArgs(ctx, arena, info, parsed, options);
  if (e != ErrorCode::none) return e;
  // The checks bit asks for the early errors as well, appended to the
  // tree's diagnostics.
  AnalysisResult analysis;
  e = runAnalysis(analysis, parsed.tree, options.run_checks);
  if (e == ErrorCode::none) e = writeAnalysisBuffer(ctx, arena, parsed.tree, analysis, true);
  releaseTree(parsed.tree);
  return e;
}

ErrorCode printSourceBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  napi_value argv[3];
  ErrorCode e = getArgs(ctx, info, 3, argv);
  if (e != ErrorCode::none) return e;
  const char* source = nullptr;
  uint32_t length = 0;
  e = readStringArg(arena, ctx, argv[0], &source, &length);
  if (e != ErrorCode::none) return e;
  uint32_t parse_word = 0;
  uint32_t print_word = 0;
  e = readWordArg(ctx, argv[1], &parse_word);
  if (e == ErrorCode::none) e = readWordArg(ctx, argv[2], &print_word);
  if (e != ErrorCode::none) return e;
  ParseWord options;
  e = decodeParseWord(parse_word, &options);
  if (e != ErrorCode::none) return e;
  // A malformed print options word is refused before anything is parsed.
  PrintOptions print_options;
  e = decodePrintWord(print_word, &print_options);
  if (e != ErrorCode::none) return e;

  ParseResult result;
  parseProgram(result, arena.asAllocator(), source, length, options.parse);
  if (result.error != ErrorCode::none) return result.error;
  e = printTreeToBuffer(ctx, arena, result.tree, print_options);
  releaseTree(result.tree);
  return e;
}

}  // namespace zelk
