// Each result is measured, its ArrayBuffer created, then written in one pass.
#include "zelk/binding/result_buffers.h"

#include "zelk/binding/frame.h"
#include "zelk/transfer/analysis_writer.h"
#include "zelk/transfer/position_map.h"
#include "zelk/transfer/print_result.h"
#include "zelk/transfer/tree_writer.h"

namespace zelk {

// The map is built before the buffer, so a map failure creates no buffer.
ErrorCode writeTreeResult(CallContext& ctx, Arena& arena, Tree& tree) {
  PositionMap map;
  ErrorCode e = buildPositionMap(arena, tree.source, tree.source_length, &map);
  if (e != ErrorCode::none) return e;
  uint8_t* data = nullptr;
  // The same `true` flag is passed to treeBufferSize and writeTreeBuffer, so the measured size
  // matches the bytes written.
  e = createUnfilledResultBuffer(ctx, treeBufferSize(tree, true), &data);
  // The tree is released once written.
  if (e == ErrorCode::none) writeTreeBuffer(tree, map, data, true, &tree.arena);
  // The map is freed whether or not the buffer was created.
  freePositionMap(map, arena);
  return e;
}

ErrorCode writeAnalysisBuffer(CallContext& ctx, Arena& arena, Tree& tree, const AnalysisResult& result,
                              bool with_tree_sections) {
  PositionMap map;
  ErrorCode e = buildPositionMap(arena, tree.source, tree.source_length, &map);
  if (e != ErrorCode::none) return e;
  // The size is measured with the same with_tree_sections value that writeAnalysis is given, so
  // the two agree.
  uint64_t size = measureAnalysisBuffer(tree, result, with_tree_sections);
  uint8_t* data = nullptr;
  e = createResultBuffer(ctx, size, &data);
  if (e == ErrorCode::none) writeAnalysis(tree, result, map, data, with_tree_sections, &tree.arena);
  freePositionMap(map, arena);
  return e;
}

// Does what the options-word version in print_result.cc does, without decoding options; layout and
// size come from printResultSize and writePrintResult.
ErrorCode printTreeToBuffer(CallContext& ctx, Arena& arena, const Tree& tree, const PrintOptions& options) {
  PrintOutput out;
  ErrorCode e = printTree(out, arena.asAllocator(), tree, options);
  if (e != ErrorCode::none) return e;

  // Positions are converted only for diagnostics: a clean print needs no map.
  PositionMap map;
  bool mapped = tree.source_length != 0 && printDiagnosticCount(tree, out) != 0;
  if (mapped) e = buildPositionMap(arena, tree.source, tree.source_length, &map);
  if (e == ErrorCode::none) {
    uint8_t* data = nullptr;
    // A diagnostic count past the u32 range is reported as out_of_memory before any buffer is
    // requested.
    e = printDiagnosticCount(tree, out) > 0xFFFFFFFFu ? ErrorCode::out_of_memory
                                                      : createResultBuffer(ctx, printResultSize(tree, out), &data);
    // The positions are null when no map was built, that is when there are no diagnostics or no
    // source.
    if (e == ErrorCode::none) writePrintResult(data, tree, out, mapped ? &map : nullptr);
    if (mapped) freePositionMap(map, arena);
  }
  releasePrintOutput(out);
  return e;
}

}  // namespace zelk
