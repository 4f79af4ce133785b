// Position map: the fixed cases, and every boundary of random mixed texts
// against a plain count of UTF-16 units.
#include "zelk/binding/position_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "zelk/binding/page_memory.h"

namespace zelk {
namespace {

// The arena is released only in the destructor, so every map built in a test stays valid until the
// test ends.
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
  // "\xC3\xA9" and "a" are split because a is a hex digit and would otherwise extend the escape.
  // The 70-a case has its first non-ASCII byte in block 1 and 128 bytes making 127 units.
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
  std::string text(128, 'a');
  text[70] = '\xC3';
  text[71] = '\xA9';
  PositionMap map = build(text);
  // The é at byte 70 gives first_block 70 / 64 = 1. End position 128 falls in block 2, so blocks 1
  // and 2 are kept.
  EXPECT_EQ(map.first_block, 1u);
  EXPECT_EQ(map.block_count, 2u);  // block 2 is empty and holds position 128
  EXPECT_EQ(map.position(128), 127u);
}

TEST_F(MapFixture, AsciiTextHasNoArraysAndMapsToItself) {
  std::string text(1000, 'q');
  PositionMap map = build(text);
  // No arrays are allocated, and every position takes the p <= ascii_prefix branch.
  EXPECT_EQ(map.bitmaps, nullptr);
  EXPECT_TRUE(map.allAscii());
  for (uint32_t p : {0u, 63u, 64u, 999u, 1000u}) EXPECT_EQ(map.position(p), p);
}

TEST_F(MapFixture, PositionsPastTheEndClampToTheLength) {
  const std::string texts[] = {"abc", "\xC3\xA9\xC3\xA9", "\xE2\x82\xAC" + std::string(61, 'z')};
  for (const std::string& text : texts) {
    PositionMap map = build(text);
    // Each of these, 0xFFFFFFFF included, takes the p > byte_length branch before any array index
    // is formed.
    for (uint32_t p : {uint32_t(text.size()) + 1, uint32_t(text.size()) + 64, 0xFFFFFFFFu}) {
      EXPECT_EQ(map.position(p), map.utf16_length) << p;
    }
  }
}

TEST_F(MapFixture, StringReferences) {
  std::string text = "\xC3\xA9xyz";  // 5 bytes, 4 units
  PositionMap map = build(text);
  // {2, 5} starts inside the 5-byte source, so both ends convert: 2 to 1 and 5 to 4. {5, 9} starts
  // at byte_length, so it is shifted by 5 - 4 = 1. For the empty text the shift is 0.
  EXPECT_EQ(map.stringRef({2, 5}), (StringRef{1, 4}));
  EXPECT_EQ(map.stringRef({5, 9}), (StringRef{4, 8}));  // pool bytes 0-4
  PositionMap empty = build("");
  EXPECT_EQ(empty.stringRef({0, 3}), (StringRef{0, 3}));
}

TEST_F(MapFixture, RandomTextsMatchAPlainCount) {
  const char* pieces[] = {"a", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"};
  // The fixed seed repeats the same texts on every run. The ASCII run of up to 199 bytes moves the
  // first non-ASCII byte across block offsets.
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
    // Gives each map's arrays back, which also exercises freePositionMap.
    freePositionMap(map, arena);
  }
}

TEST(PositionMapMemory, FailedAllocationLeavesNothing) {
  // An arena with no child allocator refuses everything.
  Arena refusing;
  PositionMap map;
  // é needs arrays, which the refusing arena cannot give. Pure ASCII needs none, so it still
  // succeeds.
  EXPECT_EQ(buildPositionMap(refusing, "\xC3\xA9", 2, &map), ErrorCode::out_of_memory);
  EXPECT_EQ(buildPositionMap(refusing, "ascii", 5, &map), ErrorCode::none);
}

}  // namespace
}  // namespace zelk
