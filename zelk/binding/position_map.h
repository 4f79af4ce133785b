// UTF-8 byte offsets to UTF-16 code units, in constant time per position.
// Built once per call over the source, in the call's arena. Every writer of a
// result buffer converts spans, comments, tokens, diagnostics and string
// references through it.
#pragma once

#include <bit>
#include <cstdint>

#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"

namespace zelk {

/// Blocks of 64 bytes from the block of the first non-ASCII byte to the block
/// of the end position: per block the units before it and a bitmap of the
/// bytes that start a unit. An all-ASCII text has no arrays.
struct PositionMap {
  uint32_t* prefix_counts = nullptr;
  uint64_t* bitmaps = nullptr;
  uint32_t block_count = 0;
  uint32_t ascii_prefix = 0;  // index of the first byte >= 0x80, or byte_length
  uint32_t byte_length = 0;
  uint32_t utf16_length = 0;
  uint32_t first_block = 0;  // ascii_prefix / 64

  /// A byte offset as UTF-16 units. Offsets past the end convert to the
  /// UTF-16 length rather than reading past the arrays.
  uint32_t position(uint32_t p) const {
    if (p <= ascii_prefix) return p;
    if (p > byte_length) return utf16_length;
    uint32_t i = p / 64 - first_block;
    uint64_t below = (uint64_t{1} << (p % 64)) - 1;
    return prefix_counts[i] + static_cast<uint32_t>(std::popcount(bitmaps[i] & below));
  }

  /// A text reference: one into the source converts both ends as positions;
  /// one into the string pool keeps counting bytes, but from the UTF-16
  /// length of the source instead of its byte length.
  StringRef stringRef(StringRef ref) const {
    if (ref.start < byte_length) return StringRef{position(ref.start), position(ref.end)};
    uint32_t shift = byte_length - utf16_length;
    return StringRef{ref.start - shift, ref.end - shift};
  }

  bool allAscii() const { return ascii_prefix == byte_length; }
};

/// Builds the map of `length` bytes of UTF-8 text; out_of_memory leaves
/// nothing allocated.
[[nodiscard]] ErrorCode buildPositionMap(Arena& arena, const char* text, uint32_t length, PositionMap* map);

/// Gives the two arrays back to the arena.
void freePositionMap(PositionMap& map, Arena& arena);

}  // namespace zelk
