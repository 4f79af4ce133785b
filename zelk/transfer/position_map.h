// UTF-8 byte offsets to UTF-16 code units. Built once per call over the
// source, in the call's arena. Every writer of a result buffer converts
// spans, comments, tokens, diagnostics and string references through it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"

namespace zelk {

/// A byte starts a UTF-16 unit unless it continues a character (0x80-0xBF),
/// except the byte after a four-byte lead, which stands for the low
/// surrogate. The units before an offset are the offset less the bytes
/// before it that start no unit ("silent" bytes).
///
/// A text with few silent bytes (at most one per 64 bytes after the first
/// non-ASCII byte) keeps their sorted offsets and counts them by a binary
/// search. Any other keeps, per 64-byte block from the block of the first
/// non-ASCII byte to the block of the end position, the units before it and
/// a bitmap of the bytes that start a unit: constant time per position. An
/// all-ASCII text has no arrays.
struct PositionMap {
  uint32_t* prefix_counts = nullptr;
  uint64_t* bitmaps = nullptr;
  uint32_t* silent = nullptr;  // the sparse form: offsets of the silent bytes, ascending
  uint32_t silent_count = 0;
  uint32_t silent_capacity = 0;  // entries allocated
  uint32_t block_count = 0;
  uint32_t ascii_prefix = 0;  // index of the first byte >= 0x80, or byte_length
  uint32_t byte_length = 0;
  uint32_t utf16_length = 0;
  uint32_t first_block = 0;  // ascii_prefix / 64

  /// Silent bytes before offset p, p at most byte_length, in the sparse form.
  uint32_t silentBefore(uint32_t p) const {
    return static_cast<uint32_t>(std::lower_bound(silent, silent + silent_count, p) - silent);
  }

  /// A byte offset as UTF-16 units. Offsets past the end convert to the
  /// UTF-16 length rather than reading past the arrays.
  uint32_t position(uint32_t p) const {
    if (p <= ascii_prefix) return p;
    if (p > byte_length) return utf16_length;
    if (silent != nullptr) return p - silentBefore(p);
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

/// Converts positions that mostly come near the one before, as a walk over
/// the nodes or comments of a tree gives them: in the sparse form, every
/// offset between two silent bytes converts with one subtraction, and only
/// an offset in another such range searches.
class PositionCursor {
 public:
  explicit PositionCursor(const PositionMap& map) : map_(map), high_(map.silent != nullptr ? 0 : map.ascii_prefix) {
    if (map.silent != nullptr) settle(0);
  }

  [[gnu::always_inline]] uint32_t position(uint32_t p) {
    if (p - low_ <= high_ - low_) [[likely]]
      return p - below_;
    return elsewhere(p);
  }

  StringRef stringRef(StringRef ref) {
    if (ref.start < map_.byte_length) return StringRef{position(ref.start), position(ref.end)};
    return map_.stringRef(ref);
  }

 private:
  [[gnu::noinline]] uint32_t elsewhere(uint32_t p) {
    if (map_.silent == nullptr || p > map_.byte_length) return map_.position(p);
    settle(p);
    return p - below_;
  }

  // The range of offsets around p (at most byte_length) that share its count
  // of silent bytes before them.
  void settle(uint32_t p) {
    uint32_t k = map_.silentBefore(p);
    below_ = k;
    low_ = k == 0 ? 0 : map_.silent[k - 1] + 1;
    high_ = k == map_.silent_count ? map_.byte_length : map_.silent[k];
  }

  const PositionMap& map_;
  uint32_t low_ = 0;  // offsets low_ .. high_ convert to offset - below_
  uint32_t high_;
  uint32_t below_ = 0;
};

/// Builds the map of `length` bytes of UTF-8 text; out_of_memory leaves
/// nothing allocated.
[[nodiscard]] ErrorCode buildPositionMap(Arena& arena, const char* text, uint32_t length, PositionMap* map);

/// Gives the arrays back to the arena.
void freePositionMap(PositionMap& map, Arena& arena);

}  // namespace zelk
