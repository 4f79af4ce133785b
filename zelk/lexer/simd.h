// Byte searches of the scanner, 16 bytes at a time with SSE2 (the x86-64
// baseline) and a plain loop elsewhere and for the last 15 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zelk/lexer/char_classes.h"

namespace zelk {

/// Offset of the first byte in [from, end) that equals one of a, b, c, d;
/// `end` when there is none.
inline size_t findAny4(const char* s, size_t from, size_t end, char a, char b, char c, char d) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
  while (i + 16 <= end) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                             _mm_or_si128(_mm_cmpeq_epi8(x, vc), _mm_cmpeq_epi8(x, vd)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(m));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  for (; i < end; ++i) {
    char x = s[i];
    if (x == a || x == b || x == c || x == d) return i;
  }
  return end;
}

/// Bit i set when byte p[i] is one of A-Z a-z 0-9 _ $. Reads 16 bytes.
inline uint32_t identMask16(const char* p) {
#if defined(__SSE2__)
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i l = _mm_sub_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(25)), l);
  __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
  __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  __m128i m = _mm_or_si128(_mm_or_si128(letter, digit),
                           _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('_')), _mm_cmpeq_epi8(x, _mm_set1_epi8('$'))));
  return static_cast<uint32_t>(_mm_movemask_epi8(m));
#else
  uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= uint32_t{isAsciiIdentPart(static_cast<uint8_t>(p[i]))} << i;
  return bits;
#endif
}

/// The same for 64 bytes.
inline uint64_t identBitmap64(const char* p) {
  uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) bits |= uint64_t{identMask16(p + 16 * k)} << (16 * k);
  return bits;
}

/// The same from a plain loop, for windows that reach past the end of the
/// text (those bytes count as non-identifier bytes).
inline uint64_t identBitmapBounded(const char* s, size_t base, size_t length) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 64 && base + i < length; ++i) {
    bits |= uint64_t{isAsciiIdentPart(static_cast<uint8_t>(s[base + i]))} << i;
  }
  return bits;
}

/// Mask of the 16 bytes at p: bit i set when p[i] is not TAB, SPACE, LF or
/// CR; *newlines gets the bits of LF and CR.
inline uint32_t nonBlankMask16(const char* p, uint32_t* newlines) {
#if defined(__SSE2__)
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i nl = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')));
  __m128i bl = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')));
  *newlines = static_cast<uint32_t>(_mm_movemask_epi8(nl));
  return static_cast<uint32_t>(~_mm_movemask_epi8(_mm_or_si128(nl, bl))) & 0xFFFFu;
#else
  uint32_t other = 0, lines = 0;
  for (int i = 0; i < 16; ++i) {
    char c = p[i];
    if (c == '\n' || c == '\r')
      lines |= 1u << i;
    else if (c != ' ' && c != '\t')
      other |= 1u << i;
  }
  *newlines = lines;
  return other;
#endif
}

}  // namespace zelk
