// Lossy UTF-8: ill-formed sequences become U+FFFD, one per maximal
// ill-formed subpart.
#include "paths.h"

#include <cstdint>

#include "utf8.h"

namespace belvik {
namespace {

struct Lead {
  size_t length;   // 0 for a byte that cannot start a sequence
  uint8_t lo, hi;  // allowed range of the second byte
};

Lead lead_of(uint8_t c) {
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

// How many bytes at the start of `s` form one sequence (`valid` tells
// whether it is well formed). An ill-formed one is its maximal valid prefix,
// at least one byte, which becomes one U+FFFD.
size_t sequence_length(std::string_view s, bool& valid) {
  const Lead lead = lead_of(static_cast<uint8_t>(s[0]));
  valid = false;
  if (lead.length == 0) return 1;
  if (lead.length == 1) {
    valid = true;
    return 1;
  }
  if (s.size() < 2 || static_cast<uint8_t>(s[1]) < lead.lo || static_cast<uint8_t>(s[1]) > lead.hi) return 1;
  size_t n = 2;
  while (n < lead.length && n < s.size() && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) ++n;
  valid = n == lead.length;
  return n;
}

}  // namespace

std::string lossy_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool valid;
    const size_t n = sequence_length(text.substr(i), valid);
    if (valid)
      out.append(text.substr(i, n));
    else
      out.append("\xEF\xBF\xBD");
    i += n;
  }
  return out;
}

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace belvik
