// The tree buffer: header, nodes, extra data, strings, comments, tokens and
// diagnostics, every position in UTF-16 units. Sized exactly before the
// ArrayBuffer exists, then written in one pass without allocating.
#pragma once

#include <cstdint>

#include "zelk/transfer/position_map.h"
#include "zelk/tree/diagnostics.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Bytes of the diagnostics section.
uint64_t diagnosticsSize(const Diagnostic* diagnostics, uint32_t count);

/// Exact bytes of the tree buffer, in 64 bits so that a size past 4 GiB is
/// seen as such rather than wrapped. Without the tree sections: header,
/// strings and diagnostics only.
uint64_t treeBufferSize(const Tree& tree, bool with_tree_sections);

/// Writes the whole buffer from offset 0 into `dest` (treeBufferSize bytes)
/// and returns the offset after the last diagnostic. With `spent`, the
/// arena of the tree's node store, whose records are not read again: they
/// are discarded as they are written, so that a large tree and its buffer
/// are not both resident in full.
uint64_t writeTreeBuffer(const Tree& tree, const PositionMap& map, uint8_t* dest, bool with_tree_sections,
                         Arena* spent = nullptr);

/// Writes the diagnostics from `offset`; positions are converted when a map
/// is given. Returns the offset after the last one.
uint64_t writeDiagnostics(uint8_t* dest, uint64_t offset, const Diagnostic* diagnostics, uint32_t count,
                          const PositionMap* map);

}  // namespace zelk
