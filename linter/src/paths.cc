// UTF-8 checks and the two ways paths are shown: plain (lossy) and quoted.
#include "paths.h"

#include <cstdint>
#include <cstdio>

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

bool is_valid_utf8(std::string_view text) {
  bool valid = true;
  for (size_t i = 0; i < text.size() && valid;) i += sequence_length(text.substr(i), valid);
  return valid;
}

std::string lossy_utf8(std::string_view text) {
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

std::string quote_path(std::string_view text) {
  std::string out = "\"";
  char buf[16];
  for (size_t i = 0; i < text.size();) {
    bool valid;
    const size_t n = sequence_length(text.substr(i), valid);
    if (!valid) {
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(text[i])));
      out += buf;
      ++i;
      continue;
    }
    const char c = text[i];
    if (n == 1) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
          if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
            out += buf;
          } else {
            out += c;
          }
      }
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

std::string quote_path(const std::filesystem::path& path) { return quote_path(std::string_view(path.native())); }

}  // namespace belvik
