// Position map construction: one pass over 16-byte vectors.
#include "zelk/transfer/position_map.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

// Bit i set when byte i of the 16 has its high bit set.
inline uint32_t highBits16(const uint8_t* p) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
#else
  uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(p[i] >> 7) << i;
  return bits;
#endif
}

// True when none of the 64 bytes at p has its high bit set.
inline bool ascii64(const uint8_t* p) {
#if defined(__SSE2__)
  const auto* v = reinterpret_cast<const __m128i*>(p);
  __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                             _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
  return _mm_movemask_epi8(any) == 0;
#else
  uint64_t words[8];
  std::memcpy(words, p, 64);
  uint64_t any = 0;
  for (uint64_t w : words) any |= w;
  return (any & 0x8080808080808080ull) == 0;
#endif
}

uint32_t findAsciiPrefix(const uint8_t* text, uint32_t length) {
  uint32_t i = 0;
  while (length - i >= 64 && ascii64(text + i)) i += 64;
  while (length - i >= 16) {
    uint32_t bits = highBits16(text + i);
    if (bits != 0) return i + static_cast<uint32_t>(std::countr_zero(bits));
    i += 16;
  }
  while (i < length && text[i] < 0x80) ++i;
  return i;
}

// For 64 bytes: bit i set when byte i starts a UTF-16 unit by itself (it is
// not a continuation byte 0x80-0xBF), and, in `lead4`, bit i set when byte i
// leads a four-byte sequence (0xF0 or above), whose character takes two units.
inline void classify64(const uint8_t* p, uint64_t* starts, uint64_t* lead4) {
#if defined(__SSE2__)
  uint64_t s = 0, f = 0;
  const __m128i cont_max = _mm_set1_epi8(static_cast<char>(0xBF));
  const __m128i below_f0 = _mm_set1_epi8(static_cast<char>(0xEF));
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // As signed bytes: 0x80-0xBF are -128..-65, 0xF0-0xFF are -16..-1.
    uint64_t not_cont = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, cont_max)));
    uint64_t is_f0 = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, below_f0)));
    s |= not_cont << (16 * k);
    f |= is_f0 << (16 * k);
  }
  *starts = s;
  *lead4 = f;
#else
  uint64_t s = 0, f = 0;
  for (int i = 0; i < 64; ++i) {
    if (p[i] < 0x80 || p[i] >= 0xC0) s |= uint64_t{1} << i;
    if (p[i] >= 0xF0) f |= uint64_t{1} << i;
  }
  *starts = s;
  *lead4 = f;
#endif
}

// Byte i (from `ascii`, the first byte >= 0x80) is silent when it continues
// a character and the byte before it leads no four-byte one. Collects their
// offsets while there are at most `capacity`; false once there are more.
bool collectSilentBytes(const uint8_t* text, uint32_t ascii, uint32_t length, uint32_t* silent, uint32_t capacity,
                        uint32_t* count) {
  uint32_t n = 0;
  auto visit = [&](uint32_t i) {
    if (text[i] > 0xBF || (i != 0 && text[i - 1] >= 0xF0)) return true;
    if (n == capacity) return false;
    silent[n++] = i;
    return true;
  };
  uint32_t i = ascii;
  for (; length - i >= 16; i += 16) {
    for (uint32_t bits = highBits16(text + i); bits != 0; bits &= bits - 1) {
      if (!visit(i + static_cast<uint32_t>(std::countr_zero(bits)))) return false;
    }
  }
  for (; i < length; ++i) {
    if (text[i] >= 0x80 && !visit(i)) return false;
  }
  *count = n;
  return true;
}

}  // namespace

ErrorCode buildPositionMap(Arena& arena, const char* chars, uint32_t length, PositionMap* map) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(chars);
  uint32_t ascii = findAsciiPrefix(text, length);
  *map = PositionMap{};
  map->ascii_prefix = ascii;
  map->byte_length = length;
  map->utf16_length = length;
  if (ascii == length) return ErrorCode::none;

  // Mostly ASCII with a few other characters, as most code is: their silent
  // bytes alone, at most one per 64 bytes on average.
  uint32_t capacity = std::max<uint32_t>(16, (length - ascii) / 64);
  uint32_t* silent = arena.allocArray<uint32_t>(capacity);
  if (silent == nullptr) return ErrorCode::out_of_memory;
  uint32_t silent_count = 0;
  if (collectSilentBytes(text, ascii, length, silent, capacity, &silent_count)) {
    map->silent = silent;
    map->silent_count = silent_count;
    map->silent_capacity = capacity;
    map->utf16_length = length - silent_count;
    return ErrorCode::none;
  }
  arena.freeLast(silent, size_t{capacity} * sizeof(uint32_t));

  uint32_t first = ascii / 64;
  uint32_t count = length / 64 + 1 - first;
  uint32_t* prefix = arena.allocArray<uint32_t>(count);
  if (prefix == nullptr) return ErrorCode::out_of_memory;
  uint64_t* bitmaps = arena.allocArray<uint64_t>(count);
  if (bitmaps == nullptr) {
    arena.freeLast(prefix, size_t{count} * sizeof(uint32_t));
    return ErrorCode::out_of_memory;
  }

  uint32_t running = 64 * first;  // every byte before the first block is ASCII
  uint64_t carry = 0;             // bit 0: the previous block's last byte leads four bytes
  for (uint32_t k = 0; k < count; ++k) {
    uint64_t b = uint64_t{first} + k;
    uint64_t left = uint64_t{length} - 64 * b;
    uint64_t starts, lead4;
    if (left >= 64) {
      classify64(text + 64 * b, &starts, &lead4);
    } else {
      uint8_t tail[64] = {};
      std::memcpy(tail, text + 64 * b, left);
      classify64(tail, &starts, &lead4);
    }
    // The low surrogate of a four-byte character is counted at the byte
    // after its lead, even across a block boundary.
    uint64_t bits = starts | (lead4 << 1) | carry;
    carry = lead4 >> 63;
    if (left < 64) bits &= (uint64_t{1} << left) - 1;
    prefix[k] = running;
    bitmaps[k] = bits;
    running += static_cast<uint32_t>(std::popcount(bits));
  }
  map->prefix_counts = prefix;
  map->bitmaps = bitmaps;
  map->block_count = count;
  map->first_block = first;
  map->utf16_length = running;
  return ErrorCode::none;
}

void freePositionMap(PositionMap& map, Arena& arena) {
  if (map.silent != nullptr) arena.freeLast(map.silent, size_t{map.silent_capacity} * sizeof(uint32_t));
  map.silent = nullptr;
  map.silent_count = 0;
  map.silent_capacity = 0;
  // Most recent first, so the arena can take both back.
  if (map.bitmaps != nullptr) arena.freeLast(map.bitmaps, size_t{map.block_count} * sizeof(uint64_t));
  if (map.prefix_counts != nullptr) arena.freeLast(map.prefix_counts, size_t{map.block_count} * sizeof(uint32_t));
  map.bitmaps = nullptr;
  map.prefix_counts = nullptr;
  map.block_count = 0;
}

}  // namespace zelk
