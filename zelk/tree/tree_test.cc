// The node store and the extra list: growth formulas, appends and copies,
// and release giving every byte back.
#include "zelk/tree/tree.h"

#include <gtest/gtest.h>

#include "zelk/testing/test_allocator.h"
#include "zelk/testing/tree_builder.h"

namespace zelk {
namespace {

using testing::TestAllocator;
using testing::TreeBuilder;

TEST(NodeStore, GrowsByHalfPlusTwo) {
  TreeBuilder b;
  Tree& tree = b.tree();
  EXPECT_EQ(tree.nodes.capacity, 0u);
  b.add(NodeKind::super);
  EXPECT_EQ(tree.nodes.capacity, 3u);  // needed 1: 1 + 0 + 2

  TreeBuilder c;
  // A reserve sets the capacity to exactly the requested count. Growth through appends uses the
  // formula instead.
  ASSERT_EQ(reserveNodes(c.tree(), 10), ErrorCode::none);
  for (int i = 0; i < 10; ++i) c.add(NodeKind::super);
  EXPECT_EQ(c.tree().nodes.capacity, 10u);
  c.add(NodeKind::super);
  EXPECT_EQ(c.tree().nodes.capacity, 18u);  // needed 11: 11 + 5 + 2
  // The formula is computed in 64 bits and clamped to the 32-bit maximum.
  EXPECT_EQ(grownNodeCapacity(0xFFFFFFF0u), 0xFFFFFFFFu);
}

TEST(NodeStore, KeepsRecordsAndSpansAcrossGrowth) {
  TreeBuilder b;
  for (uint32_t i = 0; i < 100; ++i) {
    // The returned index is the node count before the append, so it equals i.
    EXPECT_EQ(b.add(draft::identifier_reference{.name = {i, i + 1}}, Span{i, i + 1}), i);
  }
  for (uint32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(kindAt(b.tree(), i), NodeKind::identifier_reference);
    EXPECT_EQ(fields::identifier_reference::name.get(nodeAt(b.tree(), i)), (StringRef{i, i + 1}));
    EXPECT_EQ(spanAt(b.tree(), i), (Span{i, i + 1}));
  }
}

TEST(NodeStore, GrowthMovesLargeStoresWholeAndDiscardsTheOldBlock) {
  // Past 4 MiB of records the move goes in slices; each old block goes back
  // to the allocator once its records are in the new one.
  TestAllocator alloc;
  Tree tree;
  initTree(tree, alloc.allocator(), "", 0);
  std::vector<std::pair<const void*, size_t>> old_blocks;
  const uint32_t count = 250000;
  for (uint32_t i = 0; i < count; ++i) {
    // The block and capacity are noted before each append, so a move can be seen by a change of
    // capacity.
    const void* block = tree.nodes.nodes;
    uint32_t capacity = tree.nodes.capacity;
    ASSERT_TRUE(appendNode(tree, toNode(draft::identifier_reference{.name = {i, i + 3}}), Span{i, i + 7}).present());
    if (tree.nodes.capacity != capacity && block != nullptr) {
      // The size matches the discard of the old block, capacity times one record plus one span.
      old_blocks.emplace_back(block, size_t{capacity} * (sizeof(Node) + sizeof(Span)));
    }
  }
  ASSERT_GE(old_blocks.size(), 5u);
  for (uint32_t i = 0; i < count; ++i) {
    ASSERT_EQ(fields::identifier_reference::name.get(nodeAt(tree, i)), (StringRef{i, i + 3})) << i;
    ASSERT_EQ(spanAt(tree, i), (Span{i, i + 7})) << i;
  }
  for (const auto& [block, bytes] : old_blocks) {
    bool covered = false;
    // A match needs both the exact block address and its full size.
    for (const auto& [at, size] : alloc.discarded()) covered |= at == block && size == bytes;
    EXPECT_TRUE(covered) << bytes;
  }
  // The live store itself was never discarded.
  for (const auto& [at, size] : alloc.discarded()) EXPECT_NE(at, static_cast<const void*>(tree.nodes.nodes));
  releaseTree(tree);
  EXPECT_EQ(alloc.liveBytes(), 0u);
}

TEST(NodeStore, FailedGrowthLeavesStoreUnchanged) {
  TestAllocator alloc(0, true);  // every block is refused
  Tree tree;
  initTree(tree, alloc.allocator(), "", 0);
  // The empty store must grow for its first node, and the allocator refuses every block.
  NodeResult r = appendNode(tree, makeNode(NodeKind::super), Span{0, 0});
  EXPECT_EQ(r.error(), ErrorCode::out_of_memory);
  EXPECT_FALSE(r.present());
  EXPECT_EQ(tree.nodes.count, 0u);
  EXPECT_EQ(tree.nodes.capacity, 0u);
  releaseTree(tree);
  EXPECT_EQ(alloc.liveBytes(), 0u);
}

TEST(ExtraList, GrowsByHalfPlusThirtyTwo) {
  struct Case {
    uint32_t additional;
    uint32_t capacity;
  };
  // With length 0, needed equals additional: 1 + 0 + 32 = 33 and 100 + 50 + 32 = 182.
  for (Case c : {Case{1, 33}, Case{100, 182}}) {
    TreeBuilder b;
    ASSERT_EQ(ensureExtraCapacity(b.tree(), c.additional), ErrorCode::none);
    EXPECT_EQ(b.tree().extra.capacity, c.capacity) << c.additional;
  }
  TreeBuilder b;
  // Both requests exceed the 32-bit ceiling. A refused request leaves the capacity at 0.
  EXPECT_EQ(ensureExtraCapacity(b.tree(), uint64_t{1} << 33), ErrorCode::out_of_memory);
  EXPECT_EQ(ensureExtraCapacity(b.tree(), UINT64_MAX), ErrorCode::out_of_memory);
  EXPECT_EQ(b.tree().extra.capacity, 0u);
}

TEST(ExtraList, CopyToExtraAppendsAndNamesTheRange) {
  TreeBuilder b;
  uint32_t stack[] = {7, 8, 9, 10, 11};
  // An empty slice appends nothing but still names a range at the current length.
  ListResult empty = copyToExtra(b.tree(), stack, 2, 2);
  EXPECT_EQ(empty.error, ErrorCode::none);
  EXPECT_EQ(empty.range, (ExtraRange{0, 0}));
  // Entries 1 to 3 of the stack (8, 9, 10) land at 0.
  ListResult first = copyToExtra(b.tree(), stack, 1, 4);
  EXPECT_EQ(first.range, (ExtraRange{0, 3}));
  ListResult second = copyToExtra(b.tree(), stack, 0, 2);
  EXPECT_EQ(second.range, (ExtraRange{3, 2}));
  ListResult none = copyToExtra(b.tree(), stack, 3, 3);
  EXPECT_EQ(none.range, (ExtraRange{5, 0}));
  const uint32_t* e = b.tree().extra.data;
  // Both copies sit back to back in order.
  EXPECT_EQ((std::vector<uint32_t>(e, e + 5)), (std::vector<uint32_t>{8, 9, 10, 7, 8}));
}

TEST(Tree, ReleaseGivesBackEveryBlock) {
  TestAllocator alloc;
  Tree tree;
  initTree(tree, alloc.allocator(), "abc", 3);
  // Five thousand appends force several moves, leaving abandoned blocks in the arena beside the
  // live one.
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(appendNode(tree, makeNode(NodeKind::super), {0, 0}).present());
  ASSERT_EQ(ensureExtraCapacity(tree, 10000), ErrorCode::none);
  EXPECT_GT(alloc.liveBytes(), 0u);
  releaseTree(tree);
  EXPECT_EQ(alloc.liveBytes(), 0u);
  // Abandoned store blocks are returned too, not only the live ones.
  EXPECT_EQ(alloc.liveBlocks(), 0u);
  EXPECT_EQ(tree.nodes.count, 0u);
  // The release ends by re-initialising the tree, so the root goes back to node_none.
  EXPECT_EQ(tree.root, node_none);
}

}  // namespace
}  // namespace zelk
