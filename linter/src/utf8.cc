// UTF-8 decoding by the Unicode well-formedness table (no overlongs, no
// surrogates, nothing above U+10FFFF).
#include "utf8.h"

#include <cstring>

namespace belvik {

Utf8Char decode_utf8(std::string_view text, size_t pos) {
  auto byte = [&](size_t i) -> uint32_t {
    return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0x100;
  };
  auto cont = [&](size_t i) { return (byte(i) & 0xc0) == 0x80; };
  uint32_t b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  if (b0 >= 0xc2 && b0 <= 0xdf && cont(1)) return {((b0 & 0x1f) << 6) | (byte(1) & 0x3f), 2};
  if (b0 >= 0xe0 && b0 <= 0xef && cont(1) && cont(2)) {
    uint32_t b1 = byte(1);
    if (b0 == 0xe0 && b1 < 0xa0) return {0, 0};
    if (b0 == 0xed && b1 >= 0xa0) return {0, 0};
    return {((b0 & 0x0f) << 12) | ((b1 & 0x3f) << 6) | (byte(2) & 0x3f), 3};
  }
  if (b0 >= 0xf0 && b0 <= 0xf4 && cont(1) && cont(2) && cont(3)) {
    uint32_t b1 = byte(1);
    if (b0 == 0xf0 && b1 < 0x90) return {0, 0};
    if (b0 == 0xf4 && b1 >= 0x90) return {0, 0};
    return {((b0 & 0x07) << 18) | ((b1 & 0x3f) << 12) | ((byte(2) & 0x3f) << 6) | (byte(3) & 0x3f), 4};
  }
  return {0, 0};
}

bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Manifests are mostly ASCII: eight such bytes are passed at once.
    uint64_t word;
    if (text.size() - i >= 8 && (std::memcpy(&word, text.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Char c = decode_utf8(text, i);
    if (c.length == 0) return false;
    i += c.length;
  }
  return true;
}

void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

}  // namespace belvik
