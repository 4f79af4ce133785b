// UTF-16 to UTF-8: runs of 64 or 16 ASCII units are narrowed in one step.
#include "zelk/transfer/utf16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

// True (and 16 bytes written) when all 16 units are below 0x80.
inline bool narrowAscii16(const char16_t* in, char* out) {
#if defined(__SSE2__)
  // Loads units 0 to 7 and 8 to 15 unaligned, so the input needs no particular alignment.
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
  // OR-ing the two halves means a lane has a bit at or above 0x80 if the unit in either half does,
  // so one mask covers all 16 units.
  __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)));
  // Each 16-bit lane that is zero gives two set bits in the byte mask, so 0xFFFF means all 8 lanes
  // were clear. On failure nothing is written.
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
  // The saturating pack leaves every value below 0x80 as it is, turning 16 units into 16 bytes in
  // order.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
  return true;
#else
  char16_t any = 0;
  for (int i = 0; i < 16; ++i) any |= in[i];
  // Without SSE2 one OR over all units stands in for the per-unit test; out is touched only after
  // the test passes.
  if (any >= 0x80) return false;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<char>(in[i]);
  return true;
#endif
}

// True (and 64 bytes written) when all 64 units are below 0x80: one test for
// four blocks, as most source text is ASCII.
inline bool narrowAscii64(const char16_t* in, char* out) {
#if defined(__SSE2__)
  const auto* p = reinterpret_cast<const __m128i*>(in);
  __m128i v[8];
  for (int k = 0; k < 8; ++k) v[k] = _mm_loadu_si128(p + k);
  __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3])),
                             _mm_or_si128(_mm_or_si128(v[4], v[5]), _mm_or_si128(v[6], v[7])));
  __m128i high = _mm_and_si128(any, _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
  auto* o = reinterpret_cast<__m128i*>(out);
  // Pairs v[0]/v[1], v[2]/v[3] and so on pack into four 16-byte stores, keeping units in order.
  for (int k = 0; k < 4; ++k) _mm_storeu_si128(o + k, _mm_packus_epi16(v[2 * k], v[2 * k + 1]));
  return true;
#else
  char16_t any = 0;
  for (int i = 0; i < 64; ++i) any |= in[i];
  if (any >= 0x80) return false;
  for (int i = 0; i < 64; ++i) out[i] = static_cast<char>(in[i]);
  return true;
#endif
}

}  // namespace

size_t utf16ToUtf8(const char16_t* in, size_t count, char* out) {
  unsigned char* o = reinterpret_cast<unsigned char*>(out);
  size_t i = 0;
  while (i < count) {
    // The 64-unit test comes first; when it fails, the 16-unit test below may still narrow part of
    // that span.
    if (count - i >= 64 && narrowAscii64(in + i, reinterpret_cast<char*>(o))) {
      i += 64;
      o += 64;
      continue;
    }
    if (count - i >= 16 && narrowAscii16(in + i, reinterpret_cast<char*>(o))) {
      i += 16;
      o += 16;
      continue;
    }
    // At most 16 units go through the slow path before the fast paths are tried again. A pair
    // starting at the 16th unit still takes its partner, so i can end one past stop.
    size_t stop = count - i >= 16 ? i + 16 : count;
    while (i < stop) {
      uint32_t u = in[i];
      if (u < 0x80) {
        *o++ = static_cast<unsigned char>(u);
        ++i;
      } else if (u < 0x800) {
        *o++ = static_cast<unsigned char>(0xC0 | (u >> 6));
        *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        ++i;
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        // The partner test checks against count, not stop, so a pair split across a 16-unit step
        // is still joined.
        if (u <= 0xDBFF && i + 1 < count && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
          // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0
          // 9F 98 80.
          uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (uint32_t{in[i + 1]} - 0xDC00);
          *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
          *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
          *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
          *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
          i += 2;
        } else {
          *o++ = 0xEF;
          *o++ = 0xBF;
          *o++ = 0xBD;
          ++i;
        }
      } else {
        *o++ = static_cast<unsigned char>(0xE0 | (u >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        ++i;
      }
    }
  }
  return static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out));
}

}  // namespace zelk
