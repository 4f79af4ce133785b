// The comment-attachment store: chains in attachment order, first and last
// per node, the per-node bit, and failures that keep earlier attachments.
#include <gtest/gtest.h>

#include <vector>

#include "zelk/testing/failure_injection.h"
#include "zelk/testing/test_allocator.h"
#include "zelk/tree/tree.h"

namespace zelk {
namespace {

using testing::TestAllocator;

// Follows the chain from the node's first comment through next_comment until comment_chain_end; a
// node with no map entry yields an empty vector.
std::vector<uint32_t> commentsOf(const CommentAttachmentStore& store, NodeIndex node) {
  std::vector<uint32_t> out;
  const CommentFirstLast* e = findCommentAttachment(store, node);
  if (e == nullptr) return out;
  for (uint32_t c = e->first; c != comment_chain_end; c = store.next_comment.data[c]) out.push_back(c);
  return out;
}

TEST(CommentStore, ChainsCommentsPerNodeInOrder) {
  TestAllocator alloc;
  Arena arena(alloc.allocator());
  CommentAttachmentStore store;
  const struct {
    NodeIndex node;
    uint32_t comment;
  } attach[] = {{5, 0}, {70, 1}, {5, 2}, {5, 4}, {70, 3}};
  // Attachments interleave two nodes, yet each chain keeps its own order: node 5 gets 0, 2, 4 and
  // node 70 gets 1, 3.
  for (auto a : attach) ASSERT_EQ(storeCommentAttachment(store, arena, a.node, a.comment), ErrorCode::none);

  EXPECT_EQ(commentsOf(store, 5), (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(commentsOf(store, 70), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(findCommentAttachment(store, 5)->first, 0u);
  EXPECT_EQ(findCommentAttachment(store, 5)->last, 4u);
  EXPECT_EQ(store.map_count, 2u);
  EXPECT_TRUE(nodeHasComments(store, 5));
  EXPECT_TRUE(nodeHasComments(store, 70));
  EXPECT_FALSE(nodeHasComments(store, 6));
  EXPECT_FALSE(nodeHasComments(store, 100000));
  EXPECT_EQ(findCommentAttachment(store, 6), nullptr);
  // Node 70 sits in word 70 >> 6 = 1, so the bitset grows to two 64-bit words.
  EXPECT_EQ(store.has_comments_bitset.length, 2u);  // words cover node 70
  // next_comment is extended to the highest comment index plus one, 4 + 1 = 5.
  EXPECT_EQ(store.next_comment.length, 5u);
  EXPECT_EQ(store.next_comment.data[4], comment_chain_end);
  arena.release();
  // Every block drawn from the test allocator goes back on release.
  EXPECT_EQ(alloc.liveBytes(), 0u);
}

TEST(CommentStore, ManyNodesSurviveMapGrowth) {
  TestAllocator alloc;
  Arena arena(alloc.allocator());
  CommentAttachmentStore store;
  // Keeping the map at most 3/4 full makes it double from 16 slots; 3000 entries end at 4096
  // slots, since 2048 * 3 is below 3001 * 4.
  for (uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(storeCommentAttachment(store, arena, i * 7, i), ErrorCode::none);
  EXPECT_EQ(store.map_count, 3000u);
  for (uint32_t i = 0; i < 3000; ++i) {
    EXPECT_EQ(commentsOf(store, i * 7), std::vector<uint32_t>{i});
    EXPECT_TRUE(nodeHasComments(store, i * 7));
  }
  arena.release();
}

TEST(CommentStore, RefusesNoNode) {
  TestAllocator alloc;
  Arena arena(alloc.allocator());
  CommentAttachmentStore store;
  // The node is checked before any list grows, so the map stays empty.
  EXPECT_EQ(storeCommentAttachment(store, arena, node_none, 0), ErrorCode::malformed);
  EXPECT_EQ(store.map_count, 0u);
  arena.release();
}

TEST(CommentStore, FailureKeepsEarlierAttachments) {
  testing::failAtEveryAllocation(
      [](TestAllocator& alloc) {
        Arena arena(alloc.allocator());
        CommentAttachmentStore store;
        ErrorCode result = ErrorCode::none;
        uint32_t done = 0;
        // The loop stops at the first failed attachment; done counts those that succeeded.
        for (uint32_t i = 0; i < 400 && result == ErrorCode::none; ++i) {
          // Fifty nodes, multiples of 3, each take every fiftieth comment: node 3k gets k, k + 50,
          // k + 100 and so on.
          result = storeCommentAttachment(store, arena, (i % 50) * 3, i);
          if (result == ErrorCode::none) done = i + 1;
        }
        // Whatever was attached before the failure reads back whole.
        for (uint32_t node = 0; node < 50; ++node) {
          std::vector<uint32_t> expected;
          for (uint32_t i = node; i < done; i += 50) expected.push_back(i);
          EXPECT_EQ(commentsOf(store, node * 3), expected);
        }
        arena.release();
        return result;
      },
      "storeCommentAttachment");
}

}  // namespace
}  // namespace zelk
