// Read-back positions and strings.
#include "zelk/transfer/read_back.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

bool hasNonAscii(const char* text, uint32_t length) {
  uint32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    if ((word & kHighBits) != 0) return true;
  }
  for (; i < length; ++i) {
    if ((static_cast<uint8_t>(text[i]) & 0x80) != 0) return true;
  }
  return false;
}

constexpr bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

/// Copies 1 to 15 units with a few overlapping loads and stores.
inline void copyUnits(uint16_t* to, const uint8_t* from, uint32_t n) {
  auto* bytes = reinterpret_cast<uint8_t*>(to);
  const size_t length = size_t{n} * 2;
  if (length >= 16) {
    std::memcpy(bytes, from, 16);
    std::memcpy(bytes + length - 16, from + length - 16, 16);
  } else if (length >= 8) {
    std::memcpy(bytes, from, 8);
    std::memcpy(bytes + length - 8, from + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(bytes, from, 4);
    std::memcpy(bytes + length - 4, from + length - 4, 4);
  } else {
    std::memcpy(bytes, from, 2);
  }
}

#if !defined(__SSE2__)
/// When all 16 units of the block are below 0x80: their 16 bytes at `out`,
/// and true.
inline bool narrowAscii16(const uint16_t* block, uint8_t* out) {
  uint16_t any = 0;
  for (int k = 0; k < 16; ++k) any |= block[k];
  if ((any & 0xFF80) != 0) return false;
  for (int k = 0; k < 16; ++k) out[k] = static_cast<uint8_t>(block[k]);
  return true;
}
#endif

/// Appends UTF-8 to `out` one UTF-16 unit at a time; a high surrogate waits
/// for the next unit to see whether it makes a pair.
struct Utf16Encoder {
  uint8_t* out;
  uint32_t high = 0;  // pending high surrogate, or 0

  void three(uint32_t u) {
    out[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
    out += 3;
  }

  void unit(uint32_t u) {
    if (high != 0) {
      uint32_t h = high;
      high = 0;
      if (u >= 0xDC00 && u <= 0xDFFF) {
        uint32_t cp = 0x10000 + ((h - 0xD800) << 10) + (u - 0xDC00);
        out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
        out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        out += 4;
        return;
      }
      three(h);
    }
    if (u < 0x80) {
      *out++ = static_cast<uint8_t>(u);
    } else if (u < 0x800) {
      out[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
      out[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      out += 2;
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      high = u;
    } else {
      three(u);
    }
  }

  // A high surrogate at the end of the slice stays alone.
  void finish() {
    if (high != 0) three(high);
    high = 0;
  }
};

}  // namespace

ErrorCode buildReversePositionTable(Allocator allocator, const char* source, uint32_t length,
                                    ReversePositionTable* table) {
  *table = ReversePositionTable{nullptr, length, length};
  if (length == 0 || !hasNonAscii(source, length)) return ErrorCode::none;
  const auto* s = reinterpret_cast<const uint8_t*>(source);
  uint64_t units = 0;
  uint32_t b = 0;
#if defined(__SSE2__)
  for (; b + 16 <= length; b += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + b));
    __m128i continuation = _mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(static_cast<char>(0xC0))),
                                          _mm_set1_epi8(static_cast<char>(0x80)));
    __m128i four = _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(static_cast<char>(0xF0))), x);
    units += 16 - __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(continuation))) +
             __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(four)));
  }
#endif
  for (; b < length; ++b) units += (isContinuation(s[b]) ? 0 : 1) + (s[b] >= 0xF0 ? 1 : 0);
  // The source came from a JavaScript string: it has no more units than bytes.
  if (units >= 0xFFFFFFFFu) return ErrorCode::out_of_memory;
  auto* entries = static_cast<uint32_t*>(allocator.alloc((units + 1) * sizeof(uint32_t), alignof(uint32_t)));
  if (entries == nullptr) return ErrorCode::out_of_memory;
  uint32_t at = 0;
  for (b = 0; b < length; ++b) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes are sixteen units at consecutive offsets.
    if ((b & 15) == 0 && b + 16 <= length) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + b));
      if (_mm_movemask_epi8(x) == 0) {
        __m128i offsets = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(b)), _mm_setr_epi32(0, 1, 2, 3));
        for (int k = 0; k < 4; ++k) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + at + 4 * k), offsets);
          offsets = _mm_add_epi32(offsets, _mm_set1_epi32(4));
        }
        at += 16;
        b += 15;
        continue;
      }
    }
#endif
    if (isContinuation(s[b])) continue;
    entries[at++] = b;
    // Both units of a surrogate pair map to the first byte of its character.
    if (s[b] >= 0xF0) entries[at++] = b;
  }
  entries[at] = length;
  table->entries = entries;
  table->utf16_length = static_cast<uint32_t>(units);
  return ErrorCode::none;
}

void freeReversePositionTable(Allocator allocator, ReversePositionTable& table) {
  if (table.entries != nullptr) allocator.free(table.entries, (size_t{table.utf16_length} + 1) * sizeof(uint32_t));
  table.entries = nullptr;
}

ErrorCode appendUtf16Slice(ReaderContext& context, uint32_t start, uint32_t end, StringRef* ref) {
  *ref = StringRef{0, 0};
  if (start > end || end > context.string_count) return ErrorCode::malformed;
  if (start == end) return ErrorCode::none;
  ArenaList<uint8_t>& pool = *context.pool;
  uint32_t count = end - start;
  if (uint64_t{count} * 3 > pool.capacity - pool.length) return ErrorCode::malformed;
  // Texts that share units can outgrow 3 bytes per unit of the array, but
  // never the u32 space of string references.
  if (uint64_t{context.source_length} + pool.length + uint64_t{count} * 3 > 0xFFFFFFFFu) return ErrorCode::malformed;

  const uint8_t* in = context.strings + uint64_t{start} * 2;
  Utf16Encoder encoder{pool.data + pool.length};
  const uint8_t* const room_end = pool.data + pool.capacity;
  uint32_t i = 0;
  while (i < count) {
    // Each unit is loaded once, into registers or the block; every decision
    // and every byte written comes from them.
    alignas(16) uint16_t block[16];
    uint32_t n = count - i < 16 ? count - i : 16;
#if defined(__SSE2__)
    __m128i low_units;
    __m128i high_units;
    if (uint64_t{start} + i + 16 <= context.string_count) {
      // Sixteen units lie in the array: loaded whole, those past the slice
      // cleared.
      low_units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + uint64_t{i} * 2));
      high_units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + uint64_t{i} * 2 + 16));
      if (n < 16) {
        const __m128i limit = _mm_set1_epi16(static_cast<short>(n));
        low_units = _mm_and_si128(low_units, _mm_cmplt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), limit));
        high_units = _mm_and_si128(high_units, _mm_cmplt_epi16(_mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15), limit));
      }
    } else {
      std::memset(block, 0, sizeof block);
      copyUnits(block, in + uint64_t{i} * 2, n);
      low_units = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
      high_units = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 8));
    }
    i += n;
    if (encoder.high == 0 && room_end - encoder.out >= 16) {
      __m128i high = _mm_and_si128(_mm_or_si128(low_units, high_units), _mm_set1_epi16(static_cast<short>(0xFF80)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(encoder.out), _mm_packus_epi16(low_units, high_units));
        encoder.out += n;
        continue;
      }
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(block), low_units);
    _mm_store_si128(reinterpret_cast<__m128i*>(block + 8), high_units);
#else
    if (n == 16) {
      std::memcpy(block, in + uint64_t{i} * 2, 32);
    } else {
      std::memset(block, 0, sizeof block);
      copyUnits(block, in + uint64_t{i} * 2, n);
    }
    i += n;
    if (encoder.high == 0 && room_end - encoder.out >= 16 && narrowAscii16(block, encoder.out)) {
      encoder.out += n;
      continue;
    }
#endif
    for (uint32_t k = 0; k < n; ++k) encoder.unit(block[k]);
  }
  encoder.finish();
  uint32_t old_length = pool.length;
  pool.length = static_cast<uint32_t>(encoder.out - pool.data);
  // One store of both halves: the caller reads the reference whole, and a
  // read over two smaller stores waits until both have reached the cache.
  const uint64_t both = (uint64_t{context.source_length + pool.length} << 32) | (context.source_length + old_length);
  static_assert(sizeof(StringRef) == sizeof both && offsetof(StringRef, end) == 4);
  std::memcpy(ref, &both, sizeof both);
  return ErrorCode::none;
}

}  // namespace zelk
