// The two conversions of a tree read back from JavaScript: node positions
// from UTF-16 units to byte offsets of the source, and texts from UTF-16
// ranges of the strings array to UTF-8 in the tree's string pool. The input
// may be shared with another thread that changes it while it is read, so
// each unit is loaded once and every decision is made on the loaded value.
#pragma once

#include <cstdint>

#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"

namespace zelk {

/// UTF-16 unit -> byte offset of the source. Built only for a source with a
/// byte of 0x80 or above; otherwise units and bytes agree.
struct ReversePositionTable {
  uint32_t* entries = nullptr;  // utf16_length + 1 values; the last is the byte length
  uint32_t utf16_length = 0;    // the byte length when there is no table
  uint32_t byte_length = 0;
};

/// Builds the table of `length` bytes of UTF-8 text from `allocator`;
/// out_of_memory leaves nothing allocated.
[[nodiscard]] ErrorCode buildReversePositionTable(Allocator allocator, const char* source, uint32_t length,
                                                  ReversePositionTable* table);

/// Gives the entries back to `allocator`.
void freeReversePositionTable(Allocator allocator, ReversePositionTable& table);

/// A node's span (UTF-16 units as read) as byte offsets. Positions never
/// leave the source: a reversed span, one past the source's end, and every
/// span of an empty source become (0, 0), which the printer takes as "no
/// position".
inline Span readBackSpan(const ReversePositionTable& table, uint32_t start, uint32_t end) {
  if (start > end || end > table.utf16_length || table.byte_length == 0) return Span{0, 0};
  if (table.entries == nullptr) return Span{start, end};
  return Span{table.entries[start], table.entries[end]};
}

/// What appendUtf16Slice reads and writes.
struct ReaderContext {
  const uint8_t* strings = nullptr;  // UTF-16 units, little-endian, maybe shared
  uint64_t string_count = 0;         // units
  ArenaList<uint8_t>* pool = nullptr;
  uint32_t source_length = 0;
};

/// Transcodes strings[start, end) to UTF-8 at the end of the pool and gives
/// its reference in `ref`: (0, 0) for an empty slice, otherwise
/// (source length + old pool length, source length + new pool length). A
/// pair of surrogates inside the slice becomes one four-byte character; any
/// other surrogate keeps its three-byte form. malformed for a reversed
/// slice, one past the array, or when the pool has less than 3 bytes of
/// spare room per unit (it is never grown here) or when the reference
/// would pass 0xFFFFFFFF.
[[nodiscard]] ErrorCode appendUtf16Slice(ReaderContext& context, uint32_t start, uint32_t end, StringRef* ref);

}  // namespace zelk
