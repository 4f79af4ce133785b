// "parse" (with the early-error checks on request), "analyze" and
// "printSource".
#include "zelk/binding/callbacks.h"

#include "zelk/analyzer/analyzer.h"
#include "zelk/binding/result_buffers.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"

namespace zelk {

ErrorCode decodeParseOptions(uint32_t word, ParseOptions* options) {
  if (!optionWordFits(parse_option_fields, word)) return ErrorCode::malformed;
  options->nesting_limit = default_nesting_limit;
  options->source_type = static_cast<uint8_t>(parse_option::source_type.of(word));
  options->language = static_cast<uint8_t>(parse_option::language.of(word));
  options->keep_parentheses = static_cast<uint8_t>(parse_option::keep_parentheses.of(word));
  options->comment_mode = static_cast<uint8_t>(parse_option::attach_comments.of(word) != 0 ? CommentMode::attach
                                                                                             : CommentMode::collect);
  options->collect_tokens = static_cast<uint8_t>(parse_option::collect_tokens.of(word));
  options->run_checks = static_cast<uint8_t>(parse_option::run_checks.of(word));
  return ErrorCode::none;
}

namespace {

/// The head "parse" and "analyze" share: the source and the options word
/// read, the word decoded, the source parsed.
[[nodiscard]] ErrorCode parseSourceArgs(CallContext& ctx, Arena& arena, napi_callback_info info, ParseResult& result,
                                        ParseOptions& options) {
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
  e = decodeParseOptions(word, &options);
  if (e != ErrorCode::none) return e;
  parseProgram(result, arena.asAllocator(), source, length, options);
  return result.error;
}

}  // namespace

ErrorCode parseBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  ParseResult result;
  ParseOptions options;
  ErrorCode e = parseSourceArgs(ctx, arena, info, result, options);
  if (e != ErrorCode::none) return e;
  if (options.run_checks != 0) {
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
  ParseOptions options;
  ErrorCode e = parseSourceArgs(ctx, arena, info, parsed, options);
  if (e != ErrorCode::none) return e;
  // The checks bit asks for the early errors as well, appended to the
  // tree's diagnostics.
  AnalysisResult analysis;
  e = runAnalysis(analysis, parsed.tree, options.run_checks != 0);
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
  ParseOptions options;
  e = decodeParseOptions(parse_word, &options);
  if (e != ErrorCode::none) return e;
  // A malformed print options word is refused before anything is parsed.
  PrintOptions print_options;
  e = decodePrintOptions(print_word, &print_options);
  if (e != ErrorCode::none) return e;

  ParseResult result;
  parseProgram(result, arena.asAllocator(), source, length, options);
  if (result.error != ErrorCode::none) return result.error;
  e = printTreeToBuffer(ctx, arena, result.tree, print_options);
  releaseTree(result.tree);
  return e;
}

}  // namespace zelk
