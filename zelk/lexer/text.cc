// Text decoding: UTF-8 reading and writing, `\u` escapes, JSX character
// references.
#include "zelk/lexer/text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zelk/lexer/simd.h"

namespace zelk {
namespace {

struct JsxEntityName {
  const char* name;
  uint8_t length;
};

#include "zelk/lexer/jsx_entities.inc"

// lookupJsxEntity takes the names of length L from kJsxEntityStart[L - 2] up to kJsxEntityStart[L
// - 1]. Entry 7 therefore closes the 8-byte group and must equal the count of all 253 names.
static_assert(kJsxEntityStart[7] == 253);

// Gives the value of a hex digit in either case, or -1. Both escape decoders treat -1 as the end
// of the digits.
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
  // Letters count from 10 in every base, so the base check rejects every letter in base 10. In
  // base 16 it rejects 'g' (16) and later letters, while 'F' gives 15.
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
    // The bit of the first match in the movemask gives its offset: mask 0b100 at i = 32 returns
    // 34.
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  // The last 0-15 bytes, or all of them without SSE2, go to memchr. When i == length, no range is
  // passed to it.
  const void* hit = i < length ? std::memchr(text + i, '&', length - i) : nullptr;
  return hit == nullptr ? length : static_cast<size_t>(static_cast<const char*>(hit) - text);
}

}  // namespace

// The caller keeps offset < length, because the lead byte is read unchecked. Each multi-byte form
// checks its lead range, then its continuation bytes through `cont`, which stops at `length`, then
// the decoded range. Together these reject overlong forms, surrogates and values above U+10FFFF.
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
    // For E2 82 AC: 0x2 << 12 | 0x02 << 6 | 0x2C = 0x20AC.
    uint32_t cp = (uint32_t{b0} & 0x0F) << 12 | uint32_t{s[offset + 1] & 0x3Fu} << 6 | (s[offset + 2] & 0x3F);
    // E0 can still start an overlong form (E0 9F BF decodes to 0x7FF), and ED A0-BF gives a
    // surrogate; both fail here.
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
    return {cp, 3, ErrorCode::none};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return bad;
    uint32_t cp = (uint32_t{b0} & 0x07) << 18 | uint32_t{s[offset + 1] & 0x3Fu} << 12 |
                  uint32_t{s[offset + 2] & 0x3Fu} << 6 | (s[offset + 3] & 0x3F);
    // F0 followed by 80-8F decodes below U+10000, and F4 followed by 90 or above decodes above
    // U+10FFFF; both fail.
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
      // Checking after every digit keeps value at most 0x10FFFF * 16 + 15, so it never wraps.
      // Leading zeros keep the value at 0, so any number of them is accepted.
      if (value > 0x10FFFF) return bad;
      ++i;
    }
    // The braced form needs at least one digit and a '}' right after the digits. `end` is the
    // absolute offset past the '}'.
    if (i == p + 1 || i >= length || s[i] != '}') return bad;
    return {static_cast<uint32_t>(i + 1), value, true};
  }
  // The fixed form takes exactly four hex digits: "00e9x" gives 0xE9 with end p + 4 and leaves the
  // x unread.
  if (p + 4 > length) return bad;
  uint32_t value = 0;
  for (size_t i = p; i < p + 4; ++i) {
    int d = hexValue(s[i]);
    if (d < 0) return bad;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return {static_cast<uint32_t>(p + 4), value, true};
}

namespace {

/// Joins 3-byte surrogate pairs in `b` into 4-byte forms, in place; returns
/// the new length.
uint32_t pairSurrogates(uint8_t* b, uint32_t n) {
  uint32_t out = 0;
  for (uint32_t i = 0; i < n;) {
    // ED A0-AF starts a high surrogate and ED B0-BF a low one in the generalized form. A pair is
    // joined only when a high is followed directly by a low.
    if (i + 6 <= n && b[i] == 0xED && b[i + 1] >= 0xA0 && b[i + 1] <= 0xAF && b[i + 3] == 0xED && b[i + 4] >= 0xB0 &&
        b[i + 4] <= 0xBF) {
      uint32_t high = 0xD000 | ((b[i + 1] & 0x3Fu) << 6) | (b[i + 2] & 0x3Fu);
      uint32_t low = 0xD000 | ((b[i + 4] & 0x3Fu) << 6) | (b[i + 5] & 0x3Fu);
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      uint32_t cp = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
      // Writing in place works because four bytes replace six, so out never passes i.
      out += encodeUtf8(cp, reinterpret_cast<char*>(b + out));
      i += 6;
      continue;
    }
    b[out++] = b[i++];
  }
  return out;
}

}  // namespace

uint32_t decodeEscapedText(const char* text, uint32_t length, uint8_t* b) {
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  const uint32_t end = length;
  uint32_t n = 0;
  for (uint32_t i = 0; i < end;) {
    // Text between escapes and carriage returns is copied in one piece.
    auto stop = static_cast<uint32_t>(findAny4(text, i, end, '\\', '\r', '\\', '\r'));
    if (stop != i) {
      std::memcpy(b + n, s + i, stop - i);
      n += stop - i;
      i = stop;
      if (i == end) break;
    }
    if (s[i] == '\r') {
      b[n++] = '\n';
      // CR and CR LF both become one LF.
      i += (i + 1 < end && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (i + 1 >= end) break;  // a lone trailing backslash gives nothing
    uint8_t d = s[i + 1];
    // i now points past the escape letter. The cases below advance further over any digits they
    // take.
    i += 2;
    switch (d) {
      case 'b':
        b[n++] = 0x08;
        break;
      case 'f':
        b[n++] = 0x0C;
        break;
      case 'n':
        b[n++] = 0x0A;
        break;
      case 'r':
        b[n++] = 0x0D;
        break;
      case 't':
        b[n++] = 0x09;
        break;
      case 'v':
        b[n++] = 0x0B;
        break;
      case '\n':
        break;
      case '\r':
        // An escaped CR LF is one line continuation and drops both bytes.
        if (i < end && s[i] == '\n') ++i;
        break;
      case 'u': {
        UnicodeEscape escape = decodeUnicodeEscape(text, length, i);
        if (escape.ok) {
          n += encodeUtf8(escape.code_point, reinterpret_cast<char*>(b + n));
          i = escape.end;
        } else {
          b[n++] = 'u';
        }
        break;
      }
      case 'x': {
        int h1 = i < end ? hexValue(s[i]) : -1;
        int h2 = i + 1 < end ? hexValue(s[i + 1]) : -1;
        if (h1 >= 0 && h2 >= 0) {
          // \x escapes cover 0-255, so values from 0x80 take two UTF-8 bytes.
          n += encodeUtf8(static_cast<uint32_t>(h1 * 16 + h2), reinterpret_cast<char*>(b + n));
          i += 2;
        } else {
          b[n++] = 'x';
        }
        break;
      }
      default:
        if (d >= '0' && d <= '7') {
          uint32_t value = d - '0';
          // Octal escapes stay within 255: a first digit 0-3 allows three digits (\377 = 255), and
          // 4-7 allows only two (\77 = 63). For example, \101 reads 1 * 64 + 0 * 8 + 1 = 65.
          uint32_t max_digits = d <= '3' ? 3 : 2;
          for (uint32_t k = 1; k < max_digits && i < end && s[i] >= '0' && s[i] <= '7'; ++k) {
            value = value * 8 + (s[i] - '0');
            ++i;
          }
          n += encodeUtf8(value, reinterpret_cast<char*>(b + n));
        } else if (d == 0xE2 && i + 1 < end && s[i] == 0x80 && (s[i + 1] == 0xA8 || s[i + 1] == 0xA9)) {
          i += 2;  // line continuation with U+2028 or U+2029
        } else {
          // Any other escaped byte stands for itself. That includes the lead byte of a multi-byte
          // character, whose continuation bytes are then copied as text on the next pass.
          b[n++] = d;
        }
        break;
    }
  }
  // Only an escaped surrogate (a lead byte 0xED) can need pairing.
  return n != 0 && std::memchr(b, 0xED, n) != nullptr ? pairSurrogates(b, n) : n;
}

// There is no range check: every value below 0x10000, surrogates included, takes the three-byte
// form, and anything larger takes the four-byte form.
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
  // Only names of 2-8 bytes exist, and this check also keeps both start-table indexes within 0-7.
  if (length < 2 || length > 8) return 0;
  // Only the names in the group of this exact length are compared.
  for (uint32_t i = kJsxEntityStart[length - 2]; i < kJsxEntityStart[length - 1]; ++i) {
    if (std::memcmp(kJsxEntityNames[i].name, name, length) == 0) return kJsxEntityCodePoints[i];
  }
  return 0;
}

bool findJsxEntity(const char* text, size_t length, size_t from, size_t* at, size_t* after, uint32_t* cp) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  // After a rejected '&', the search resumes at the next byte, so "&&amp;" keeps the first '&' and
  // decodes the second.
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
        // Once the value reaches 0x110000 it stays there. An arbitrarily long run of digits
        // therefore cannot wrap the uint32 and still ends as invalid.
        if (value < 0x110000) value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        if (value > 0x110000) value = 0x110000;
        ++i;
      }
      // At least one digit is required. Only a lowercase 'x' selects hex, so "&#X41;" reads no
      // digit and is skipped. A value of 0 is accepted here, unlike for a named reference.
      if (i == digits_start || value >= 0x110000) continue;
    } else {
      while (i < length && i - o <= 9 && isAsciiAlnum(s[i])) ++i;
      // The scan stops after at most nine bytes, and the lookup rejects anything longer than
      // eight, so "thetasymx" fails.
      value = lookupJsxEntity(text + o + 1, i - o - 1);
      if (value == 0) continue;
    }
    // Every reference must end in ';' right after its name or digits.
    if (i >= length || s[i] != ';') continue;
    *at = o;
    *after = i + 1;
    *cp = value;
    return true;
  }
  return false;
}

}  // namespace zelk
