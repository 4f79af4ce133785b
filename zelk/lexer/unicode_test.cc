// Identifier start and part sets: spot checks across the table levels; the
// whitespace test against the generated space separators.
#include "zelk/lexer/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "zelk/lexer/lexer.h"

namespace zelk {
namespace {

// Pins the table version and the number of distinct leaves; regenerating the tables changes these
// numbers, and this test flags that.
TEST(UnicodeTables, VersionAndLeafCounts) {
  EXPECT_EQ(std::string(kUnicodeVersion), "17.0");
  EXPECT_EQ(kIdentifierStartLeafCount, 79u);
  EXPECT_EQ(kIdentifierPartLeafCount, 86u);
}

// The expected verdicts of isIdentifierStart and isIdentifierPart for one code point.
struct IdCase {
  uint32_t cp;
  bool start;
  bool part;
};

// Cases span each path: below 256 the Latin-1 byte table, above it the two-level lookup (index by
// cp >> 9, then one bit in a 16-word leaf), and above 0x10FFFF a refusal before any lookup. For
// example, 0x2E2F fails both tests even though it sits among letters.
TEST(UnicodeTables, StartAndPart) {
  const IdCase cases[] = {
      {'a', true, true},        {'Z', true, true},          {'$', true, true},      {'_', true, true},
      {'0', false, true},       {'9', false, true},         {'-', false, false},    {' ', false, false},
      {'\\', false, false},     {0x7F, false, false},       {0xAA, true, true},     {0xB5, true, true},
      {0xB7, false, true},      {0xBA, true, true},         {0xC0, true, true},     {0xD7, false, false},
      {0xF7, false, false},     {0xFF, true, true},         {0xA0, false, false},   {0x100, true, true},
      {0x0387, false, true},    {0x0660, false, true},      {0x1369, false, true},  {0x1885, true, true},
      {0x19DA, false, true},    {0x200C, false, true},      {0x200D, false, true},  {0x2118, true, true},
      {0x212E, true, true},     {0x2E2F, false, false},     {0x309B, true, true},   {0x30FB, false, true},
      {0x3042, true, true},     {0x4E00, true, true},       {0xFF65, false, true},  {0xFEFF, false, false},
      {0xD800, false, false},   {0x1F600, false, false},    {0x10000, true, true},  {0x20000, true, true},
      {0x2EBF0, true, true},    {0x323B0, true, true},      {0xE0100, false, true}, {0x10FFFF, false, false},
      {0x110000, false, false}, {0xFFFFFFFF, false, false},
  };
  // std::hex prints the failing code point in hex.
  for (const IdCase& c : cases) {
    EXPECT_EQ(isIdentifierStart(c.cp), c.start) << std::hex << c.cp;
    EXPECT_EQ(isIdentifierPart(c.cp), c.part) << std::hex << c.cp;
  }
}

// Above ASCII the lexer skips the Space_Separator category and U+FEFF, and
// nothing else (not U+0085, a control character).
TEST(UnicodeTables, WhitespaceIsTheSpaceSeparatorsAndTheByteOrderMark) {
  // Exhaustive over every code point from 0x80 to 0x10FFFF; the expectation is rebuilt from the
  // generated separator list plus 0xFEFF.
  const uint32_t* separators = kSpaceSeparators;
  const uint32_t* end = kSpaceSeparators + kSpaceSeparatorCount;
  // binary_search needs an ascending list, so the sort order is checked first.
  EXPECT_TRUE(std::is_sorted(separators, end));
  for (uint32_t cp = 0x80; cp < 0x110000; ++cp) {
    bool expected = cp == 0xFEFF || std::binary_search(separators, end, cp);
    // ASSERT stops at the first mismatch rather than logging one failure per remaining code point.
    ASSERT_EQ(isUnicodeWhitespace(cp), expected) << std::hex << cp;
  }
  // 0x85 sits inside the scanned range as well; this line states the case by itself.
  EXPECT_FALSE(isUnicodeWhitespace(0x85));
}

// Exhaustive check that the start set is a subset of the part set, across the whole code-point
// range.
TEST(UnicodeTables, EveryStartIsAPart) {
  for (uint32_t cp = 0; cp < 0x110000; ++cp) {
    if (isIdentifierStart(cp)) {
      ASSERT_TRUE(isIdentifierPart(cp)) << std::hex << cp;
    }
  }
}

}  // namespace
}  // namespace zelk
