// "printTree" and "analyzeTree".
#include "zelk/binding/tree_callbacks.h"

#include "zelk/analyzer/analyzer.h"
#include "zelk/binding/analysis_writer.h"
#include "zelk/binding/print_result.h"
#include "zelk/binding/tree_reader.h"
#include "zelk/printer/printer.h"

namespace zelk {

ErrorCode printTreeBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  napi_value argv[7];
  ErrorCode e = getArgs(ctx, info, 7, argv);
  if (e != ErrorCode::none) return e;
  const char* source = nullptr;
  uint32_t length = 0;
  e = readStringArg(arena, ctx, argv[4], &source, &length);
  if (e != ErrorCode::none) return e;
  uint32_t parse_word = 0;
  uint32_t print_word = 0;
  e = readWordArg(ctx, argv[5], &parse_word);
  if (e == ErrorCode::none) e = readWordArg(ctx, argv[6], &print_word);
  if (e != ErrorCode::none) return e;
  // As in "printSource", a malformed print options word is refused before
  // any work.
  PrintOptions print_options;
  e = decodePrintOptions(print_word, &print_options);
  if (e != ErrorCode::none) return e;

  TransferArrays arrays;
  readTransferArrays(arrays, ctx, argv);
  if (arrays.error != ErrorCode::none) return arrays.error;
  Tree tree;
  e = decodeTransferTree(tree, arena.asAllocator(), arrays, source, length, parse_word);
  if (e != ErrorCode::none) return e;
  e = printTreeToBuffer(ctx, arena, tree, print_word);
  releaseTree(tree);
  return e;
}

ErrorCode analyzeTreeBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  napi_value argv[5];
  ErrorCode e = getArgs(ctx, info, 5, argv);
  if (e != ErrorCode::none) return e;
  uint32_t word = 0;
  e = readWordArg(ctx, argv[4], &word);
  if (e != ErrorCode::none) return e;
  TransferArrays arrays;
  readTransferArrays(arrays, ctx, argv);
  if (arrays.error != ErrorCode::none) return arrays.error;
  // No source: the positions are not needed for an analysis.
  Tree tree;
  e = decodeTransferTree(tree, arena.asAllocator(), arrays, "", 0, word);
  if (e != ErrorCode::none) return e;
  if (kindAt(tree, tree.root) != NodeKind::program) {
    releaseTree(tree);
    return ErrorCode::malformed;
  }
  AnalysisResult analysis;
  e = runAnalysis(analysis, tree, false);
  if (e == ErrorCode::none) e = writeAnalysisBuffer(ctx, arena, tree, analysis, false);
  releaseTree(tree);
  return e;
}

}  // namespace zelk
