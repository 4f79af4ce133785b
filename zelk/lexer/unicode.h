// Identifier start and part tests for code points, and the space separators,
// from the generated tables in unicode_tables.cc (remade by
// tools/gen_unicode_tables.js).
#pragma once

#include <cstdint>

namespace zelk {

extern const char kUnicodeVersion[];
extern const uint8_t kIdentifierLatin1[256];  // bit 0 start, bit 1 part
extern const uint8_t kIdentifierStartIndex[4096];
extern const uint64_t kIdentifierStartLeaves[][16];
extern const uint32_t kIdentifierStartLeafCount;
extern const uint8_t kIdentifierPartIndex[4096];
extern const uint64_t kIdentifierPartLeaves[][16];
extern const uint32_t kIdentifierPartLeafCount;
extern const uint32_t kSpaceSeparators[];  // from U+0080, ascending
extern const uint32_t kSpaceSeparatorCount;

namespace detail {
inline bool inTwoLevelSet(const uint8_t* index, const uint64_t (*leaves)[16], uint32_t cp) {
  const uint64_t* leaf = leaves[index[(cp >> 9) & 0xFFF]];
  return ((leaf[(cp >> 5) & 15] >> (cp & 31)) & 1) != 0;
}
}  // namespace detail

/// ID_Start, `$` or `_`.
inline bool isIdentifierStart(uint32_t cp) {
  if (cp < 256) return (kIdentifierLatin1[cp] & 1) != 0;
  if (cp > 0x10FFFF) return false;
  return detail::inTwoLevelSet(kIdentifierStartIndex, kIdentifierStartLeaves, cp);
}

/// ID_Continue, `$`, `_`, U+200C or U+200D.
inline bool isIdentifierPart(uint32_t cp) {
  if (cp < 256) return (kIdentifierLatin1[cp] & 2) != 0;
  if (cp > 0x10FFFF) return false;
  return detail::inTwoLevelSet(kIdentifierPartIndex, kIdentifierPartLeaves, cp);
}

}  // namespace zelk
