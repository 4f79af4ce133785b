// JavaScript strings arrive as UTF-16; libzelk works on UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelk {

/// Converts `count` units to UTF-8 in `out`, which has room for 3 x count
/// bytes; returns the bytes written. A surrogate that is not half of a pair
/// becomes U+FFFD, which, like the lone surrogate, is one UTF-16 unit, so
/// positions converted back still match the JavaScript string.
size_t utf16ToUtf8(const char16_t* in, size_t count, char* out);

}  // namespace zelk
