// The result buffers of the five calls: each created through Node-API at
// its exact size and filled by the transfer writers.
#pragma once

#include "zelk/analyzer/analyzer.h"
#include "zelk/binding/napi_table.h"
#include "zelk/printer/printer.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// The tree buffer with all sections in ctx.result. The tree's node records
/// are spent (the caller only releases the tree afterwards).
[[nodiscard]] ErrorCode writeTreeResult(CallContext& ctx, Arena& arena, Tree& tree);

/// Maps positions, creates the ArrayBuffer and writes the tree part and the
/// analysis section; the buffer is then in ctx.result. The tree's node
/// records are spent (the caller only releases the tree afterwards).
[[nodiscard]] ErrorCode writeAnalysisBuffer(CallContext& ctx, Arena& arena, Tree& tree, const AnalysisResult& result,
                                            bool with_tree_sections);

/// Prints the tree and stores the print result buffer in ctx.result.
[[nodiscard]] ErrorCode printTreeToBuffer(CallContext& ctx, Arena& arena, const Tree& tree,
                                          const PrintOptions& options);

}  // namespace zelk
