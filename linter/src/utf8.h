// UTF-8 decoding and encoding for the few places that look at characters
// rather than bytes (quoting, escaping, YAML scalar checks).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace belvik {

/// One decoded character; `length` is 0 when the bytes at the position are
/// not valid UTF-8 (overlong forms and surrogates included).
struct Utf8Char {
  uint32_t code_point;
  uint32_t length;
};

/// Decodes the character that starts at byte `pos` of `text`.
Utf8Char decode_utf8(std::string_view text, size_t pos);

/// The byte offset of the first ill-formed sequence, or the text's size
/// when there is none.
size_t invalid_utf8_offset(std::string_view text);

/// Whether the whole text is valid UTF-8.
bool is_valid_utf8(std::string_view text);

/// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD, one per
/// maximal ill-formed subpart.
std::string lossy_utf8(std::string_view text);

/// Appends the UTF-8 form of a code point (surrogates are written as such).
void append_utf8(std::string& out, uint32_t code_point);

}  // namespace belvik
