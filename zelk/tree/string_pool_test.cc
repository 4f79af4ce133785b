// The string pool: references past the source, one entry per text, the
// set's growth and the refusal to wrap a reference.
#include <gtest/gtest.h>

#include <string>

#include "zelk/testing/test_allocator.h"
#include "zelk/testing/tree_builder.h"
#include "zelk/tree/tree.h"

namespace zelk {
namespace {

using testing::TestAllocator;
using testing::TreeBuilder;

TEST(Wyhash, KnownValues) {
  struct Case {
    uint64_t seed;
    const char* text;
    uint64_t hash;
  };
  const Case cases[] = {
      {0, "", 0x409638ee2bde459ull},
      {1, "a", 0xa8412d091b5fe0a9ull},
      {2, "abc", 0x32dd92e4b2915153ull},
      {3, "message digest", 0x8619124089a3a16bull},
      {4, "abcdefghijklmnopqrstuvwxyz", 0x7a43afb61d7f5f40ull},
      {5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 0xff42329b90e50d58ull},
      {6, "12345678901234567890123456789012345678901234567890123456789012345678901234567890", 0xc39cab13b115aad3ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wyhash(c.text, std::string(c.text).size(), c.seed), c.hash) << c.text;
  }
}

TEST(StringPool, ReferencesFollowTheSource) {
  TreeBuilder b("0123456789");
  EXPECT_EQ(b.text("abc"), (StringRef{10, 13}));
  EXPECT_EQ(b.text("de"), (StringRef{13, 15}));
  EXPECT_EQ(b.text("abc"), (StringRef{10, 13}));
  // The pool does not search the source.
  EXPECT_EQ(b.text("012"), (StringRef{15, 18}));
  EXPECT_EQ(textOf(b.tree(), StringRef{13, 15}), "de");
  EXPECT_EQ(textOf(b.tree(), StringRef{2, 5}), "234");
  EXPECT_EQ(b.tree().strings.count, 3u);
  EXPECT_EQ(b.tree().strings.bytes.length, 8u);
}

TEST(StringPool, EmptyTextIsZeroZeroAndChangesNothing) {
  TreeBuilder b("xy");
  EXPECT_EQ(b.text(""), (StringRef{0, 0}));
  EXPECT_EQ(b.tree().strings.capacity, 0u);
  EXPECT_EQ(b.tree().strings.bytes.length, 0u);
  EXPECT_EQ(b.tree().strings.count, 0u);
}

TEST(StringPool, SetGrowsAtEightyPercent) {
  TreeBuilder b;
  b.text("t0");
  EXPECT_EQ(b.tree().strings.capacity, 8u);
  for (int i = 1; i < 6; ++i) b.text("t" + std::to_string(i));
  EXPECT_EQ(b.tree().strings.capacity, 8u);
  EXPECT_EQ(b.tree().strings.remaining, 0u);
  // Full: even a text already present grows the set first.
  EXPECT_EQ(b.text("t3"), (StringRef{6, 8}));
  EXPECT_EQ(b.tree().strings.capacity, 16u);
  EXPECT_EQ(b.tree().strings.count, 6u);
  // Every entry is found again after the rebuild, and again after many more.
  for (int i = 6; i < 1000; ++i) b.text("t" + std::to_string(i));
  EXPECT_EQ(b.tree().strings.capacity, 2048u);
  uint32_t at = 0;
  for (int i = 0; i < 1000; ++i) {
    std::string s = "t" + std::to_string(i);
    EXPECT_EQ(b.text(s), (StringRef{at, static_cast<uint32_t>(at + s.size())})) << s;
    at += static_cast<uint32_t>(s.size());
  }
  EXPECT_EQ(b.tree().strings.count, 1000u);
}

TEST(StringPool, FailedSetGrowthStillFindsPresentText) {
  TestAllocator alloc;
  Tree tree;
  initTree(tree, alloc.allocator(), "", 0);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(internString(tree, "s" + std::to_string(i)).error, ErrorCode::none);
  ASSERT_EQ(tree.strings.remaining, 0u);
  // Exhaust the arena's block and refuse new ones: the set cannot grow.
  alloc.failFromNow();
  while (tree.arena.alloc(64, 1) != nullptr) {
  }
  StringResult present = internString(tree, "s3");
  EXPECT_EQ(present.error, ErrorCode::none);
  EXPECT_EQ(present.ref, (StringRef{6, 8}));
  EXPECT_EQ(tree.strings.capacity, 8u);
  EXPECT_EQ(internString(tree, "new").error, ErrorCode::out_of_memory);
  EXPECT_EQ(tree.strings.count, 6u);
  // Bad capacities are refused and the old set stays.
  EXPECT_EQ(growStringPool(tree.strings, tree.arena, 12), ErrorCode::out_of_memory);
  EXPECT_EQ(growStringPool(tree.strings, tree.arena, 4), ErrorCode::out_of_memory);
  EXPECT_EQ(internString(tree, "s5").ref, (StringRef{10, 12}));
  releaseTree(tree);
  EXPECT_EQ(alloc.liveBytes(), 0u);
}

TEST(StringPool, RefusesAReferenceThatWouldWrap) {
  // A source length near the top of the offset space: the text would end
  // past 2^32 - 1.
  static const char byte = 'x';
  TestAllocator alloc;
  Tree tree;
  initTree(tree, alloc.allocator(), &byte, 0xFFFFFFF0u);
  StringResult ok = internString(tree, "0123456789abcde");  // ends at 0xFFFFFFFF exactly
  EXPECT_EQ(ok.error, ErrorCode::none);
  EXPECT_EQ(ok.ref, (StringRef{0xFFFFFFF0u, 0xFFFFFFFFu}));
  StringResult wrap = internString(tree, "z");
  EXPECT_EQ(wrap.error, ErrorCode::out_of_memory);
  // Present texts are still found.
  EXPECT_EQ(internString(tree, "0123456789abcde").ref, ok.ref);
  releaseTree(tree);
  EXPECT_EQ(alloc.liveBytes(), 0u);
}

}  // namespace
}  // namespace zelk
