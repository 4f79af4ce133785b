// "printTree" and "analyzeTree".
#include "zelk/binding/tree_callbacks.h"

#include "zelk/analyzer/analyzer.h"
#include "zelk/binding/option_words.h"
#include "zelk/binding/result_buffers.h"
#include "zelk/printer/printer.h"

namespace zelk {

ErrorCode readTransferArrays(TransferArrays& result, const CallContext& ctx, const napi_value values[4]) {
  for (uint32_t k = 0; k < 4; ++k) {
    napi_typedarray_type type = napi_int8_array;
    size_t length = 0;
    void* data = nullptr;
    if (ctx.napi->get_typedarray_info(ctx.env, values[k], &type, &length, &data, nullptr, nullptr) != napi_ok) {
      return ErrorCode::napi_failed;
    }
    // The element width is 4 for an Int32Array, 2 for a Uint16Array and 0 for any other type.
    // setTransferArray takes that width, the element count and the data pointer for slot k, and
    // reports the refusal itself.
    uint32_t element_bytes = type == napi_int32_array ? 4 : type == napi_uint16_array ? 2 : 0;
    if (ErrorCode e = setTransferArray(result, k, element_bytes, length, data); e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

ErrorCode printTreeBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  napi_value argv[7];
  // With fewer than seven arguments the call ends here; the test passes six and expects the
  // Node-API failure.
  ErrorCode e = getArgs(ctx, info, 7, argv);
  if (e != ErrorCode::none) return e;
  const char* source = nullptr;
  uint32_t length = 0;
  // The source is read into the call's arena. It is the only argument between the arrays and the
  // two option words.
  e = readStringArg(arena, ctx, argv[4], &source, &length);
  if (e != ErrorCode::none) return e;
  uint32_t parse_word = 0;
  uint32_t print_word = 0;
  e = readWordArg(ctx, argv[5], &parse_word);
  // The parse word is read only if the source was read, and the print word only if the parse word
  // was. A bad read of either stops the call before anything is decoded.
  if (e == ErrorCode::none) e = readWordArg(ctx, argv[6], &print_word);
  if (e != ErrorCode::none) return e;
  // As in "printSource", a malformed print options word is refused before
  // any work.
  PrintOptions print_options;
  e = decodePrintWord(print_word, &print_options);
  if (e != ErrorCode::none) return e;

  TransferArrays arrays;
  // The arrays are read only after the print word has been decoded. A test case that breaks only
  // the print word therefore fails before any array is looked at.
  e = readTransferArrays(arrays, ctx, argv);
  if (e != ErrorCode::none) return e;
  // Keep parentheses, checks, comment attachment and tokens do not apply:
  // the tree has exactly the nodes and comments the arrays describe.
  ParseWord parse_options;
  e = decodeParseWord(parse_word, &parse_options);
  if (e != ErrorCode::none) return e;
  Tree tree;
  // Only the source type and language of the parse word reach the reader. The tree is built in
  // arena memory with the source as the base of its positions.
  e = decodeTransferTree(tree, arena.asAllocator(), arrays, source, length, parse_options.parse.source_type,
                         parse_options.parse.language);
  if (e != ErrorCode::none) return e;
  e = printTreeToBuffer(ctx, arena, tree, print_options);
  // The decoded tree is released whether or not printing succeeded, and e still carries the
  // printing result.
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
  e = readTransferArrays(arrays, ctx, argv);
  if (e != ErrorCode::none) return e;
  ParseWord parse_options;
  e = decodeParseWord(word, &parse_options);
  if (e != ErrorCode::none) return e;
  // No source: the positions are not needed for an analysis.
  Tree tree;
  // An empty source of length 0 is given, so the rebuilt tree has no text to map positions into.
  e = decodeTransferTree(tree, arena.asAllocator(), arrays, "", 0, parse_options.parse.source_type,
                         parse_options.parse.language);
  if (e != ErrorCode::none) return e;
  // The root is the last node record. Anything but a program is refused before analysis runs, and
  // the tree built so far is released first.
  if (kindAt(tree, tree.root) != NodeKind::program) {
    releaseTree(tree);
    return ErrorCode::malformed;
  }
  AnalysisResult analysis;
  e = runAnalysis(analysis, tree, false);
  // The buffer is written only when the analysis succeeded. Either way the tree is released on the
  // next line.
  if (e == ErrorCode::none) e = writeAnalysisBuffer(ctx, arena, tree, analysis, false);
  releaseTree(tree);
  return e;
}

}  // namespace zelk
