// Position map: the fixed cases, and every boundary of random mixed texts
// against a plain count of UTF-16 units.
#include "zelk/transfer/position_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>


namespace zelk {
namespace {

struct MapFixture : ::testing::Test {
  Arena arena{heapAllocator()};
  ~MapFixture() override { arena.release(); }
  PositionMap build(const std::string& text) {
    PositionMap map;
    EXPECT_EQ(buildPositionMap(arena, text.data(), static_cast<uint32_t>(text.size()), &map), ErrorCode::none);
    return map;
  }
};

// UTF-16 units before each byte offset that starts a character, and at the end.
std::vector<std::pair<uint32_t, uint32_t>> boundaries(const std::string& text) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  uint32_t units = 0;
  for (uint32_t i = 0; i < text.size();) {
    out.push_back({i, units});
    auto b = static_cast<uint8_t>(text[i]);
    uint32_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  out.push_back({static_cast<uint32_t>(text.size()), units});
  return out;
}

TEST_F(MapFixture, FixedCases) {
  struct Case {
    std::string text;
    uint32_t utf16_length;
    std::vector<std::pair<uint32_t, uint32_t>> positions;
  };
  const Case cases[] = {
      {"", 0, {{0, 0}}},
      {"let a = 1;", 10, {{0, 0}, {4, 4}, {10, 10}}},
      {"\xC3\xA9"
       "a",
       2,
       {{0, 0}, {2, 1}, {3, 2}}},
      {"\xF0\x9F\x98\x80", 2, {{0, 0}, {4, 2}}},
      {std::string(70, 'a') + "\xC3\xA9" + std::string(56, 'b'), 127, {{70, 70}, {72, 71}, {128, 127}}},
      // A four-byte character from byte 63 to 66: its low surrogate is counted
      // in the next block.
      {std::string(63, 'x') + "\xF0\x9F\x98\x80" + "y", 66, {{63, 63}, {67, 65}, {68, 66}}},
  };
  for (const Case& c : cases) {
    PositionMap map = build(c.text);
    EXPECT_EQ(map.utf16_length, c.utf16_length) << c.text;
    for (auto [byte, unit] : c.positions) EXPECT_EQ(map.position(byte), unit) << c.text << " @" << byte;
  }
}

TEST_F(MapFixture, ExactlyTwoBlocksAfterTheFirstNonAsciiByte) {
  // Dense enough for the block form: 29 two-byte characters from byte 70.
  std::string text(70, 'a');
  for (int i = 0; i < 29; ++i) text += "\xC3\xA9";
  PositionMap map = build(text);
  ASSERT_NE(map.bitmaps, nullptr);
  EXPECT_EQ(map.first_block, 1u);
  EXPECT_EQ(map.block_count, 2u);  // block 2 is empty and holds position 128
  EXPECT_EQ(map.position(128), 99u);
}

// The units before offset p by definition: the bytes before p that start a
// unit (no continuation byte, or the one after a four-byte lead).
uint32_t unitsBefore(const std::string& text, uint32_t p) {
  uint32_t units = 0;
  for (uint32_t i = 0; i < p && i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    bool lead4_before = i > 0 && static_cast<uint8_t>(text[i - 1]) >= 0xF0;
    if (b < 0x80 || b > 0xBF || lead4_before) ++units;
  }
  return units;
}

// Both forms, at every offset (inside characters too, and for bytes that
// are no UTF-8), and the cursor over the same offsets in several orders.
TEST_F(MapFixture, EveryOffsetOfSparseAndDenseTexts) {
  std::string euro = "\xE2\x82\xAC", emoji = "\xF0\x9F\x98\x80";
  std::string sparse_long = std::string(300, 'x') + euro + std::string(500, 'y') + emoji + std::string(200, 'z');
  std::string dense;
  for (int i = 0; i < 40; ++i) dense += "ab" + euro + emoji;
  const std::string texts[] = {
      "\xC3\xA9",
      "\xA9"
      "abc",                                                 // a continuation byte first
      std::string(63, 'q') + emoji + std::string(90, 'r'),   // the low surrogate in the next block
      std::string(40, 'q') + "\xF0" + std::string(40, 'r'),  // a four-byte lead cut short
      std::string(30, 'q') + "\xBF\xBF\xF0\x80\x80" + std::string(60, 'r'),
      sparse_long,
      dense,
      std::string(100, 'w') + dense + sparse_long,
  };
  for (const std::string& text : texts) {
    PositionMap map = build(text);
    auto length = static_cast<uint32_t>(text.size());
    EXPECT_EQ(map.utf16_length, unitsBefore(text, length));
    std::vector<uint32_t> offsets;
    for (uint32_t p = 0; p <= length + 2; ++p) {
      offsets.push_back(p);
      EXPECT_EQ(map.position(p), std::min(unitsBefore(text, p), map.utf16_length)) << text.size() << " @" << p;
    }
    // Forward, backward and a shuffle, as a tree walk gives them.
    std::vector<uint32_t> shuffled = offsets;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    for (const std::vector<uint32_t>& order :
         {offsets, std::vector<uint32_t>(offsets.rbegin(), offsets.rend()), shuffled}) {
      PositionCursor cursor(map);
      for (uint32_t p : order) ASSERT_EQ(cursor.position(p), map.position(p)) << text.size() << " @" << p;
      EXPECT_EQ(cursor.stringRef({length + 1, length + 4}), map.stringRef({length + 1, length + 4}));
    }
    freePositionMap(map, arena);
  }
}

TEST_F(MapFixture, FewNonAsciiCharactersKeepOnlyTheirSilentBytes) {
  std::string text = std::string(500, 'a') + "\xC3\xA9" + std::string(500, 'b') + "\xF0\x9F\x98\x80";
  PositionMap map = build(text);
  EXPECT_EQ(map.bitmaps, nullptr);
  ASSERT_NE(map.silent, nullptr);
  EXPECT_EQ(map.silent_count, 3u);     // the A9, and the 98 and 80 after the emoji's low surrogate
  EXPECT_EQ(map.utf16_length, 1003u);  // 1,006 bytes
}

TEST_F(MapFixture, AsciiTextHasNoArraysAndMapsToItself) {
  std::string text(1000, 'q');
  PositionMap map = build(text);
  EXPECT_EQ(map.bitmaps, nullptr);
  EXPECT_TRUE(map.allAscii());
  for (uint32_t p : {0u, 63u, 64u, 999u, 1000u}) EXPECT_EQ(map.position(p), p);
}

TEST_F(MapFixture, PositionsPastTheEndClampToTheLength) {
  const std::string texts[] = {"abc", "\xC3\xA9\xC3\xA9", "\xE2\x82\xAC" + std::string(61, 'z')};
  for (const std::string& text : texts) {
    PositionMap map = build(text);
    for (uint32_t p : {uint32_t(text.size()) + 1, uint32_t(text.size()) + 64, 0xFFFFFFFFu}) {
      EXPECT_EQ(map.position(p), map.utf16_length) << p;
    }
  }
}

TEST_F(MapFixture, StringReferences) {
  std::string text = "\xC3\xA9xyz";  // 5 bytes, 4 units
  PositionMap map = build(text);
  EXPECT_EQ(map.stringRef({2, 5}), (StringRef{1, 4}));
  EXPECT_EQ(map.stringRef({5, 9}), (StringRef{4, 8}));  // pool bytes 0-4
  PositionMap empty = build("");
  EXPECT_EQ(empty.stringRef({0, 3}), (StringRef{0, 3}));
}

TEST_F(MapFixture, RandomTextsMatchAPlainCount) {
  const char* pieces[] = {"a", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"};
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    size_t n = rng() % 400;
    size_t ascii_run = rng() % 200;
    text.append(ascii_run, 'k');
    while (text.size() < ascii_run + n) text += pieces[rng() % 6];
    PositionMap map = build(text);
    auto expected = boundaries(text);
    EXPECT_EQ(map.utf16_length, expected.back().second);
    for (auto [byte, unit] : expected) ASSERT_EQ(map.position(byte), unit) << "round " << round << " @" << byte;
    freePositionMap(map, arena);
  }
}

TEST(PositionMapMemory, FailedAllocationLeavesNothing) {
  // An arena with no child allocator refuses everything.
  Arena refusing;
  PositionMap map;
  EXPECT_EQ(buildPositionMap(refusing, "\xC3\xA9", 2, &map), ErrorCode::out_of_memory);
  EXPECT_EQ(buildPositionMap(refusing, "ascii", 5, &map), ErrorCode::none);
}

}  // namespace
}  // namespace zelk
