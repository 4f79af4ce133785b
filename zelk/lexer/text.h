// Text decoding shared by the lexer, the literal decoders and the printer:
// strict UTF-8 reading, `\u` escapes, UTF-8 writing into arena buffers and
// HTML character references in JSX text. No state; the only allocation is
// the buffer growth the caller asks for.
#pragma once

#include <cstdint>
#include <cstring>

#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"

namespace zelk {

/// One decoded UTF-8 character; on an invalid form {0, 0, invalid_utf8}.
struct Utf8Char {
  uint32_t code_point;
  uint8_t length;  // 1-4
  ErrorCode error;
};

/// Decodes the well-formed (RFC 3629) character at `offset` < `length`.
/// Never reads past `length`.
Utf8Char decodeUtf8At(const char* text, size_t length, size_t offset);

/// The result of reading the part of a `\u` escape after the `u`.
struct UnicodeEscape {
  uint32_t end;  // offset after the escape
  uint32_t code_point;
  bool ok;
};

/// Reads `XXXX` or `{X...}` at `p` (just after `\u`). The braced form takes
/// hex digits up to the first other byte, which must be `}`; the value may
/// not exceed U+10FFFF. Surrogates are returned as they are.
UnicodeEscape decodeUnicodeEscape(const char* text, size_t length, size_t p);

/// The value of a string body or template text with escapes, as the parser
/// stores it: every escape decoded (an escaped surrogate pair as one
/// character, a lone surrogate in its three-byte form), a line continuation
/// dropped, CR and CR LF read as LF. Writes to `out`, which holds at least
/// `length` + 4 bytes (no escape decodes to more bytes than it is written
/// with), and returns the byte count.
uint32_t decodeEscapedText(const char* text, uint32_t length, uint8_t* out);

/// Number of bytes appendCodePointUtf8 writes for `cp`.
constexpr uint32_t utf8Length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

/// Writes `cp` as UTF-8 at `out` (room for 4 bytes); surrogates get the
/// generalized three-byte form. Returns the byte count.
uint32_t encodeUtf8(uint32_t cp, char* out);

/// Appends the UTF-8 form of `cp` (surrogates in the generalized form).
template <typename Byte>
[[nodiscard]] ErrorCode appendCodePointUtf8(ArenaList<Byte>& buffer, Arena& arena, uint32_t cp) {
  static_assert(sizeof(Byte) == 1);
  if (uint64_t{buffer.length} + 4 > buffer.capacity) {
    ErrorCode e = buffer.reserve(arena, uint64_t{buffer.length} + utf8Length(cp), 128);
    if (e != ErrorCode::none) return e;
  }
  buffer.length += encodeUtf8(cp, reinterpret_cast<char*>(buffer.data + buffer.length));
  return ErrorCode::none;
}

/// Appends `size` raw bytes.
template <typename Byte>
[[nodiscard]] ErrorCode appendBytes(ArenaList<Byte>& buffer, Arena& arena, const char* bytes, size_t size) {
  static_assert(sizeof(Byte) == 1);
  if (size == 0) return ErrorCode::none;
  ErrorCode e = buffer.reserve(arena, uint64_t{buffer.length} + size, 128);
  if (e != ErrorCode::none) return e;
  std::memcpy(buffer.data + buffer.length, bytes, size);
  buffer.length += static_cast<uint32_t>(size);
  return ErrorCode::none;
}

/// Code point of a named character reference of XHTML 1.0 (253 names,
/// case-sensitive, 2-8 bytes), or 0 when `name` is none of them.
uint32_t lookupJsxEntity(const char* name, size_t length);

/// Finds the next character reference in [from, length): its offset, the
/// offset after its `;` and its code point. Returns false when none is left.
/// A `&` that starts no valid reference is skipped.
bool findJsxEntity(const char* text, size_t length, size_t from, size_t* at, size_t* after, uint32_t* cp);

/// Appends `text` with every valid character reference (`&name;`, `&#123;`,
/// `&#x7b;`) replaced by its character; everything else is copied as it is.
template <typename Byte>
[[nodiscard]] ErrorCode decodeJsxEntities(Arena& arena, const char* text, size_t length, ArenaList<Byte>& buffer) {
  size_t copied = 0, at = 0, after = 0;
  uint32_t cp = 0;
  while (findJsxEntity(text, length, copied, &at, &after, &cp)) {
    ErrorCode e = appendBytes(buffer, arena, text + copied, at - copied);
    if (e == ErrorCode::none) e = appendCodePointUtf8(buffer, arena, cp);
    if (e != ErrorCode::none) return e;
    copied = after;
  }
  return appendBytes(buffer, arena, text + copied, length - copied);
}

}  // namespace zelk
