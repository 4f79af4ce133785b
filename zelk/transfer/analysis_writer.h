// The result of "analyze" (and "analyzeTree"): a tree buffer followed by the
// analysis section, sized exactly before the buffer exists and written in
// one pass without allocating.
#pragma once

#include <cstdint>

#include "zelk/analyzer/analyzer.h"
#include "zelk/transfer/position_map.h"
#include "zelk/transfer/transfer_format.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Exact bytes of the whole buffer, in 64 bits: the tree part (with or
/// without the tree sections) padded to 4, then the analysis section.
uint64_t measureAnalysisBuffer(const Tree& tree, const AnalysisResult& result, bool with_tree_sections);

/// Writes the whole buffer from offset 0 into `dest` (measureAnalysisBuffer
/// bytes, 4-aligned) and returns the offset after the last node scope.
/// `spent` as for writeTreeBuffer.
uint64_t writeAnalysis(const Tree& tree, const AnalysisResult& result, const PositionMap& map, uint8_t* dest,
                       bool with_tree_sections, Arena* spent = nullptr);

}  // namespace zelk
