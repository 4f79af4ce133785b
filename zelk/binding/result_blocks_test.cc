// The pool of result blocks: which block a size gets, what the pool keeps,
// and blocks taken and given back on many threads at once.
#include "zelk/binding/result_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "zelk/binding/page_memory.h"

namespace zelk {
namespace {

constexpr size_t KiB = size_t{1} << 10;
constexpr size_t MiB = size_t{1} << 20;

// A lent block that is not given back to the pool.
void discard(ResultBlockPool& pool, ResultBlock block) {
  pool.lent -= block.capacity;
  pool.lent_blocks -= 1;
  unmapResultBlock(block);
}

void drain(ResultBlockPool& pool) {
  while (pool.count > 0) unmapResultBlock(pool.slots[--pool.count]);
  pool.idle = 0;
}

TEST(ResultBlocks, CapacityRoundsToShareableSteps) {
  struct Case {
    size_t size, capacity;
  };
  const Case cases[] = {
      // Eighths of the power of two below, at least a page, with the header.
      {256 * KiB, 288 * KiB - 64},
      {300 * KiB, 320 * KiB - 64},
      {1 * MiB - 100, 1 * MiB - 64},
      {1 * MiB, 1 * MiB + 128 * KiB - 64},
      // Whole huge pages from 2 MiB on.
      {2 * MiB - 64, 2 * MiB - 64},
      {2 * MiB, 4 * MiB - 64},
      {49476968, 48 * MiB - 64},
  };
  for (const Case& c : cases) {
    size_t capacity = resultBlockCapacity(c.size);
    EXPECT_EQ(capacity, c.capacity) << c.size;
    EXPECT_GE(capacity, c.size);
    EXPECT_EQ((capacity + ResultBlock::kHeaderBytes) % kPageSize, 0u) << c.size;
  }
}

TEST(ResultBlocks, AGivenBlockServesTheNextSizeItFitsWithoutWaste) {
  ResultBlockPool pool;
  ResultBlock a = pool.take(3 * MiB);
  ASSERT_NE(a.data, nullptr);
  EXPECT_EQ(ResultBlock::at(a.data).capacity, a.capacity);
  std::memset(a.data, 0xAB, a.capacity);  // the whole capacity is writable
  EXPECT_EQ(pool.lent.load(), a.capacity);
  pool.give(a);
  EXPECT_EQ(pool.count, 1u);
  EXPECT_EQ(pool.idle, a.capacity);
  EXPECT_EQ(pool.lent.load(), 0u);

  // Too big for its block, or so small that it would waste most of it: a
  // fresh block, and the idle one stays.
  for (size_t size : {a.capacity + 1, a.capacity / 2 - 1}) {
    ResultBlock fresh = pool.take(size);
    ASSERT_NE(fresh.data, nullptr);
    EXPECT_NE(fresh.data, a.data) << size;
    EXPECT_EQ(pool.count, 1u);
    discard(pool, fresh);
  }
  ResultBlock again = pool.take(a.capacity / 2 + 1);
  EXPECT_EQ(again.data, a.data);
  EXPECT_EQ(again.capacity, a.capacity);
  EXPECT_EQ(pool.count, 0u);
  EXPECT_EQ(pool.idle, 0u);
  pool.give(again);

  // The smallest block that fits is taken.
  ResultBlock big = pool.take(5 * MiB);
  ASSERT_GT(big.capacity, again.capacity);
  pool.give(big);
  EXPECT_EQ(pool.take(3 * MiB).data, again.data);
  EXPECT_EQ(pool.take(3 * MiB).data, big.data);
  EXPECT_EQ(pool.count, 0u);
  pool.give(again);
  pool.give(big);
  EXPECT_EQ(pool.lent.load(), 0u);
  drain(pool);
}

TEST(ResultBlocks, LentAndIdleBlocksTogetherStayWithinTheBudget) {
  ResultBlockPool pool;
  // Blocks mapped but never touched: big ones cost address space only.
  const size_t each = ResultBlockPool::kBudget / 3;
  ResultBlock a = pool.take(each);
  ResultBlock b = pool.take(each);
  ASSERT_NE(a.data, nullptr);
  ASSERT_NE(b.data, nullptr);
  // Past the budget: no block, however long the blocks lent stay out.
  EXPECT_EQ(pool.take(each).data, nullptr);
  ResultBlock small = pool.take(ResultBlockPool::kMinResult);  // room is left for a small one
  ASSERT_NE(small.data, nullptr);
  pool.give(a);
  pool.give(b);
  pool.give(small);
  EXPECT_EQ(pool.count, 3u);
  EXPECT_EQ(pool.lent.load(), 0u);

  // Idle blocks too small for a request are unmapped, the last given
  // first, until it fits.
  ResultBlock large = pool.take(ResultBlockPool::kBudget / 2 + 1);
  ASSERT_NE(large.data, nullptr);
  ASSERT_EQ(pool.count, 1u);
  EXPECT_EQ(pool.slots[0].data, a.data);
  EXPECT_EQ(pool.idle + pool.lent.load(), a.capacity + large.capacity);
  EXPECT_LE(pool.idle + pool.lent.load(), ResultBlockPool::kBudget);
  EXPECT_EQ(pool.take(ResultBlockPool::kBudget + 1).data, nullptr);
  EXPECT_EQ(pool.count, 1u);  // nothing given up for a request that cannot fit
  pool.give(large);

  // At most kSlots blocks, lent and idle together: the idle ones that do
  // not fit make room for a fresh one, lent ones do not.
  drain(pool);
  pool.give(pool.take(4 * MiB));
  std::vector<ResultBlock> out;
  for (uint32_t i = 0; i < ResultBlockPool::kSlots; ++i) out.push_back(pool.take(300 * KiB));
  for (ResultBlock block : out) ASSERT_NE(block.data, nullptr);
  EXPECT_EQ(pool.count, 0u);
  EXPECT_EQ(pool.take(300 * KiB).data, nullptr);
  EXPECT_EQ(pool.lent_blocks.load(), ResultBlockPool::kSlots);
  for (ResultBlock block : out) pool.give(block);
  EXPECT_EQ(pool.count, ResultBlockPool::kSlots);
  EXPECT_EQ(pool.lent.load(), 0u);
  EXPECT_EQ(pool.lent_blocks.load(), 0u);
  drain(pool);
}

TEST(ResultBlocks, ABusyLockMeansNoBlockOnTakeAndUnmappedOnGive) {
  ResultBlockPool pool;
  pool.give(pool.take(300 * KiB));
  ResultBlock out = pool.take(300 * KiB);
  ASSERT_EQ(pool.count, 0u);
  pool.lock.state.store(1);
  EXPECT_EQ(pool.take(300 * KiB).data, nullptr);
  pool.give(out);
  EXPECT_EQ(pool.lent.load(), 0u);
  pool.lock.state.store(0);
  EXPECT_EQ(pool.count, 0u);
}

TEST(ResultBlocks, NoBlockIsHandedOutTwiceAtOnce) {
  ResultBlockPool pool;
  std::atomic<int> double_handouts{0};
  std::atomic<int> taken{0};
  // Blocks go back on another thread than the one that took them, as
  // finalizers do: a thread leaves each block it took in its own slot and
  // gives back what it finds in its neighbour's.
  constexpr int kThreads = 6;
  std::atomic<uint8_t*> handoff[kThreads] = {};
  auto give = [&](uint8_t* data) {
    if (data != nullptr) pool.give(ResultBlock::at(data));
  };
  auto run = [&](int t) {
    for (int i = 0; i < 2000; ++i) {
      ResultBlock b = pool.take(300 * KiB + (i % 3) * 40 * KiB);
      if (b.data == nullptr) continue;  // the lock stayed busy: the call would make a plain buffer
      taken++;
      // Marked while held: a block handed out twice finds the mark set.
      auto* mark = reinterpret_cast<std::atomic<int>*>(b.data);
      if (mark->exchange(1) != 0) double_handouts++;
      give(handoff[(t + 1) % kThreads].exchange(nullptr));
      mark->store(0);
      give(handoff[t].exchange(b.data));
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(run, t);
  for (std::thread& t : threads) t.join();
  for (auto& h : handoff) give(h.exchange(nullptr));
  EXPECT_EQ(double_handouts.load(), 0);
  EXPECT_GT(taken.load(), 0);
  EXPECT_LE(pool.count, ResultBlockPool::kSlots);
  EXPECT_EQ(pool.lent.load(), 0u);
  EXPECT_EQ(pool.lent_blocks.load(), 0u);
  EXPECT_LE(pool.idle, ResultBlockPool::kBudget);
  drain(pool);
}

}  // namespace
}  // namespace zelk
