// Text decoding: UTF-8 reading and writing, `\u` escapes, JSX character
// references.
#include "zelk/lexer/text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

struct JsxEntityName {
  const char* name;
  uint8_t length;
};

#include "zelk/lexer/jsx_entities.inc"

static_assert(kJsxEntityStart[7] == 253);

constexpr int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of c as a digit of base 10 or 16 in a numeric reference, or -1.
constexpr int referenceDigit(unsigned char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'A' && c <= 'Z')
    v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'z')
    v = c - 'a' + 10;
  return v < base ? v : -1;
}

// Offset of the next '&' at or after `from`, or `length`.
size_t findAmpersand(const char* text, size_t length, size_t from) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi8('&');
  while (i + 16 <= length) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, amp)));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  const void* hit = i < length ? std::memchr(text + i, '&', length - i) : nullptr;
  return hit == nullptr ? length : static_cast<size_t>(static_cast<const char*>(hit) - text);
}

}  // namespace

Utf8Char decodeUtf8At(const char* text, size_t length, size_t offset) {
  constexpr Utf8Char bad{0, 0, ErrorCode::invalid_utf8};
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  unsigned char b0 = s[offset];
  if (b0 < 0x80) return {b0, 1, ErrorCode::none};
  size_t left = length - offset;
  auto cont = [&](size_t i) { return i < left && (s[offset + i] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) return bad;
    return {(uint32_t{b0} & 0x1F) << 6 | (s[offset + 1] & 0x3F), 2, ErrorCode::none};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return bad;
    uint32_t cp = (uint32_t{b0} & 0x0F) << 12 | uint32_t{s[offset + 1] & 0x3Fu} << 6 | (s[offset + 2] & 0x3F);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
    return {cp, 3, ErrorCode::none};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return bad;
    uint32_t cp = (uint32_t{b0} & 0x07) << 18 | uint32_t{s[offset + 1] & 0x3Fu} << 12 |
                  uint32_t{s[offset + 2] & 0x3Fu} << 6 | (s[offset + 3] & 0x3F);
    if (cp < 0x10000 || cp > 0x10FFFF) return bad;
    return {cp, 4, ErrorCode::none};
  }
  return bad;  // continuation byte, C0/C1, F5-FF
}

UnicodeEscape decodeUnicodeEscape(const char* text, size_t length, size_t p) {
  constexpr UnicodeEscape bad{0, 0, false};
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (p < length && s[p] == '{') {
    // Digits up to the first other byte, which must be the closing brace:
    // stopping there keeps hostile input such as "\u{0000..." linear.
    size_t i = p + 1;
    uint32_t value = 0;
    while (i < length) {
      int d = hexValue(s[i]);
      if (d < 0) break;
      value = value * 16 + static_cast<uint32_t>(d);
      if (value > 0x10FFFF) return bad;
      ++i;
    }
    if (i == p + 1 || i >= length || s[i] != '}') return bad;
    return {static_cast<uint32_t>(i + 1), value, true};
  }
  if (p + 4 > length) return bad;
  uint32_t value = 0;
  for (size_t i = p; i < p + 4; ++i) {
    int d = hexValue(s[i]);
    if (d < 0) return bad;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return {static_cast<uint32_t>(p + 4), value, true};
}

uint32_t encodeUtf8(uint32_t cp, char* out) {
  auto* o = reinterpret_cast<unsigned char*>(out);
  if (cp < 0x80) {
    o[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

uint32_t lookupJsxEntity(const char* name, size_t length) {
  if (length < 2 || length > 8) return 0;
  for (uint32_t i = kJsxEntityStart[length - 2]; i < kJsxEntityStart[length - 1]; ++i) {
    if (std::memcmp(kJsxEntityNames[i].name, name, length) == 0) return kJsxEntityCodePoints[i];
  }
  return 0;
}

bool findJsxEntity(const char* text, size_t length, size_t from, size_t* at, size_t* after, uint32_t* cp) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (size_t o = findAmpersand(text, length, from); o < length; o = findAmpersand(text, length, o + 1)) {
    size_t i = o + 1;
    uint32_t value = 0;
    if (i < length && s[i] == '#') {
      ++i;
      int base = 10;
      if (i < length && s[i] == 'x') {
        base = 16;
        ++i;
      }
      size_t digits_start = i;
      while (i < length) {
        int d = referenceDigit(s[i], base);
        if (d < 0) break;
        if (value < 0x110000) value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        if (value > 0x110000) value = 0x110000;
        ++i;
      }
      if (i == digits_start || value >= 0x110000) continue;
    } else {
      while (i < length && i - o <= 9 && isAsciiAlnum(s[i])) ++i;
      value = lookupJsxEntity(text + o + 1, i - o - 1);
      if (value == 0) continue;
    }
    if (i >= length || s[i] != ';') continue;
    *at = o;
    *after = i + 1;
    *cp = value;
    return true;
  }
  return false;
}

}  // namespace zelk
