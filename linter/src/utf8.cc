// UTF-8 by the Unicode well-formedness table (no overlongs, no surrogates,
// nothing above U+10FFFF): decoding, validation and lossy conversion all
// read the one table of lead bytes below.
#include "utf8.h"

#include <cstring>

namespace belvik {
namespace {

struct Lead {
  uint8_t length;  // 0 for a byte that cannot start a sequence
  uint8_t lo, hi;  // allowed range of the second byte
};

constexpr Lead lead_of(uint8_t c) {
  if (c < 0x80) return {1, 0, 0};
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};  // no overlong forms
  if (c == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  return {0, 0, 0};
}

uint8_t byte_at(std::string_view text, size_t i) { return static_cast<uint8_t>(text[i]); }

// How many bytes from `pos` belong to the sequence its lead byte starts:
// all of them when it is well formed (`valid`), else its maximal well-formed
// prefix, at least one byte.
size_t sequence_length(std::string_view text, size_t pos, bool& valid) {
  const Lead lead = lead_of(byte_at(text, pos));
  valid = lead.length == 1;
  if (lead.length <= 1) return 1;
  if (pos + 1 >= text.size() || byte_at(text, pos + 1) < lead.lo || byte_at(text, pos + 1) > lead.hi) return 1;
  size_t n = 2;
  while (n < lead.length && pos + n < text.size() && (byte_at(text, pos + n) & 0xC0) == 0x80) ++n;
  valid = n == lead.length;
  return n;
}

}  // namespace

Utf8Char decode_utf8(std::string_view text, size_t pos) {
  bool valid = false;
  const size_t length = sequence_length(text, pos, valid);
  if (!valid) return {0, 0};
  static constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t c = byte_at(text, pos) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (byte_at(text, pos + i) & 0x3F);
  return {c, static_cast<uint32_t>(length)};
}

size_t invalid_utf8_offset(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Manifests are mostly ASCII: eight such bytes are passed at once.
    uint64_t word;
    if (text.size() - i >= 8 && (std::memcpy(&word, text.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    bool valid = false;
    const size_t n = sequence_length(text, i, valid);
    if (!valid) return i;
    i += n;
  }
  return text.size();
}

bool is_valid_utf8(std::string_view text) { return invalid_utf8_offset(text) == text.size(); }

std::string lossy_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool valid = false;
    const size_t n = sequence_length(text, i, valid);
    if (valid)
      out.append(text.substr(i, n));
    else
      out.append("\xEF\xBF\xBD");
    i += n;
  }
  return out;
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
