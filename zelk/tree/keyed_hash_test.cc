// The keyed hashes: families of names and indexes that a fixed hash sends to
// one bucket (or that an unkeyed mix zeroes) spread under the process key,
// and the key, not the text alone, decides where a text goes.
#include "zelk/tree/keyed_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zelk {
namespace {

std::string word8(uint32_t i) {
  std::string s(8, 'a');
  for (char& c : s) {
    c = static_cast<char>('a' + i % 26);
    i /= 26;
  }
  return s;
}

/// The most entries that land on one slot of a table of `slots` (a power of
/// two) and on one of the 64 filter bits (the top six bits).
struct Spread {
  uint32_t slot_load = 0;
  uint32_t filter_load = 0;
};

Spread spreadOf(const std::vector<uint64_t>& hashes, uint32_t slots) {
  std::vector<uint32_t> load(slots, 0);
  std::vector<uint32_t> filter(64, 0);
  Spread out;
  for (uint64_t h : hashes) {
    out.slot_load = std::max(out.slot_load, ++load[static_cast<uint32_t>(h) & (slots - 1)]);
    out.filter_load = std::max(out.filter_load, ++filter[h >> 58]);
  }
  return out;
}

/// Keys drawn from a fixed seed: the spread is a property of almost every
/// key, and a test run on the process's own key would fail now and then on
/// one of the rare keys that spread a family less evenly.
std::vector<HashKey> seededKeys(size_t count) {
  std::mt19937_64 draw(20261214);
  std::vector<HashKey> keys(count);
  for (HashKey& key : keys)
    for (uint64_t& word : key.words) word = draw();
  return keys;
}

TEST(KeyedHash, NameFamiliesSpread) {
  const struct {
    const char* what;
    std::function<std::string(uint32_t)> name;
  } families[] = {
      // The first eight bytes repeated, then a fixed tail.
      {"s+s+tail", [](uint32_t i) { return word8(i) + word8(i) + "tail_xyz"; }},
      {"s+s", [](uint32_t i) { return word8(i) + word8(i); }},
      {"s+s+s+s", [](uint32_t i) { return word8(i) + word8(i) + word8(i) + word8(i); }},
      // Long names that differ only in a middle word.
      {"middle word", [](uint32_t i) { return std::string(24, 'x') + word8(i) + std::string(24, 'x'); }},
      {"runs of one letter", [](uint32_t i) { return std::string(1 + i % 200, static_cast<char>('a' + i / 200)); }},
      {"short", [](uint32_t i) { return word8(i).substr(0, 1 + i % 7); }},
  };
  for (const HashKey& key : seededKeys(24)) {
    for (const auto& family : families) {
      std::vector<uint64_t> hashes;
      for (uint32_t i = 0; i < 4096; ++i) {
        std::string name = family.name(i);
        hashes.push_back(keyedTextHash(name.data(), name.size(), key));
      }
      std::vector<uint64_t> sorted = hashes;
      std::sort(sorted.begin(), sorted.end());
      std::vector<uint64_t> distinct(sorted.begin(), std::unique(sorted.begin(), sorted.end()));
      // "short" repeats names; every other family is 4096 distinct names.
      if (std::string_view(family.what) != "short") {
        EXPECT_EQ(distinct.size(), 4096u) << family.what;
      }
      // 4096 hashes over 8192 slots (about 7 expected at most) and 64 filter
      // bits (64 on average).
      Spread spread = spreadOf(distinct, 8192);
      EXPECT_LE(spread.slot_load, 16u) << family.what;
      EXPECT_LE(spread.filter_load, 2 * distinct.size() / 64 + 16) << family.what;
    }
  }
}

TEST(KeyedHash, IndexFamiliesSpread) {
  // Indexes a fixed multiplier sends into one run of slots: multiples of a
  // power of two, and consecutive ones.
  // Enough keys that a mix weak for one key in a hundred fails here.
  for (const HashKey& key : seededKeys(400)) {
    for (uint64_t stride : {1ull, 2ull, 1024ull, 1ull << 16, 1ull << 20, 40503ull}) {
      std::vector<uint64_t> hashes;
      for (uint64_t i = 0; i < 4096; ++i) hashes.push_back(keyedIndexHash(i * stride, key));
      EXPECT_LE(spreadOf(hashes, 8192).slot_load, 16u) << stride;
    }
  }
}

TEST(KeyedHash, TheKeyDecides) {
  const HashKey a{{1, 2, 3, 4}};
  const HashKey b{{1, 2, 7, 4}};
  const HashKey c{{9, 2, 3, 4}};
  for (const std::string& text : {std::string("x"), std::string("abcd"), word8(7) + word8(7),
                                  word8(1) + word8(1) + "tail_xyz", std::string(100, 'q')}) {
    uint64_t under_a = keyedTextHash(text.data(), text.size(), a);
    EXPECT_EQ(under_a, keyedTextHash(text.data(), text.size(), a)) << text;
    EXPECT_NE(under_a, keyedTextHash(text.data(), text.size(), c)) << text;
    if (text.size() > 16) {
      EXPECT_NE(under_a, keyedTextHash(text.data(), text.size(), b)) << text;
    }
  }
  EXPECT_NE(keyedIndexHash(5, a), keyedIndexHash(5, b));
  // Two draws agree with no more than chance.
  HashKey first = drawHashKey();
  HashKey second = drawHashKey();
  EXPECT_FALSE(std::equal(std::begin(first.words), std::end(first.words), std::begin(second.words)));
}

TEST(KeyedHash, EveryByteAndTheLengthCount) {
  // Lengths on both sides of every branch (0-3, 4-7, 8-16, 17+ with one and
  // several 16-byte rounds).
  const HashKey& key = hashKey();
  for (size_t length = 1; length <= 70; ++length) {
    std::string text(length, 'a');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    uint64_t base = keyedTextHash(text.data(), length, key);
    for (size_t i = 0; i < length; ++i) {
      std::string changed = text;
      changed[i] = '_';
      EXPECT_NE(keyedTextHash(changed.data(), length, key), base) << "length " << length << " byte " << i;
    }
    EXPECT_NE(keyedTextHash(text.data(), length - 1, key), base) << "length " << length;
  }
}

}  // namespace
}  // namespace zelk
