// The call arena's reset with a retention budget, and the pool of states.
#include "zelk/binding/arena_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "zelk/binding/page_memory.h"
#include "zelk/testing/test_allocator.h"

namespace zelk {
namespace {

// A heap child that counts live bytes and can refuse resizing or allocating.
struct CountingChild {
  size_t live = 0;
  int allocs = 0;
  bool refuse_resize = false;
  bool refuse_alloc = false;

  static void* alloc(void* ctx, size_t size, size_t) {
    auto* self = static_cast<CountingChild*>(ctx);
    if (self->refuse_alloc) return nullptr;
    self->live += size;
    self->allocs++;
    return std::malloc(size);
  }
  static bool resize(void* ctx, void*, size_t old_size, size_t new_size) {
    auto* self = static_cast<CountingChild*>(ctx);
    if (self->refuse_resize || new_size > old_size) return false;
    self->live -= old_size - new_size;
    return true;
  }
  static void free(void* ctx, void* ptr, size_t size) {
    static_cast<CountingChild*>(ctx)->live -= size;
    std::free(ptr);
  }
  static constexpr AllocatorVTable kVTable = {alloc, resize, free};
  Allocator allocator() { return Allocator{this, &kVTable}; }
};

TEST(ArenaReset, BudgetGoesToTheBumpListFirstThenTheLargeList) {
  struct Case {
    size_t small_total;  // bytes requested in 4 KiB pieces
    size_t large;        // one large request, 0 for none
    size_t budget;
    size_t bump_kept_max;
    size_t large_kept_max;
  };
  const size_t MiB = size_t{1} << 20;
  const Case cases[] = {
      {0, 0, 128 * MiB, 0, 0},
      {64 * 1024, 0, 128 * MiB, 128 * MiB, 0},
      {64 * 1024, 3 * MiB, 128 * MiB, 128 * MiB, 4 * MiB},
      {64 * 1024, 3 * MiB, 16 * 1024, 16 * 1024, 0},  // the bump list takes the whole budget
      {0, 3 * MiB, 1 * MiB, 0, 1 * MiB},
  };
  for (const Case& c : cases) {
    CountingChild child;
    {
      Arena arena(child.allocator());
      for (size_t done = 0; done < c.small_total; done += 4096) ASSERT_NE(arena.alloc(4096, 8), nullptr);
      if (c.large != 0) {
        ASSERT_NE(arena.alloc(c.large, 8), nullptr);
      }
      size_t bump_before = arena.bumpCapacity();
      arena.reset(c.budget);
      EXPECT_LE(arena.bumpCapacity(), c.bump_kept_max);
      EXPECT_LE(arena.bumpCapacity(), bump_before);
      EXPECT_LE(arena.largeCapacity(), c.large_kept_max);
      EXPECT_LE(arena.capacity(), c.budget);
      // What is kept is usable again.
      EXPECT_NE(arena.alloc(100, 8), nullptr);
      arena.release();
    }
    EXPECT_EQ(child.live, 0u);
  }
}

TEST(ArenaReset, RefusedResizeFallsBackToANewBlockOrKeepsTheOld) {
  for (bool refuse_alloc : {false, true}) {
    CountingChild child;
    Arena arena(child.allocator());
    ASSERT_NE(arena.alloc(100000, 8), nullptr);
    child.refuse_resize = true;
    child.refuse_alloc = refuse_alloc;
    size_t before = arena.capacity();
    arena.reset(20000);
    if (refuse_alloc) {
      EXPECT_EQ(arena.capacity(), before);  // unchanged, not lost
    } else {
      EXPECT_EQ(arena.capacity(), 20000u);
    }
    child.refuse_alloc = false;
    arena.release();
    EXPECT_EQ(child.live, 0u);
  }
}

TEST(ArenaLarge, MostRecentLargeRequestGrowsInPlaceThroughThePages) {
  Arena arena(pageAllocator());
  auto* p = static_cast<char*>(arena.alloc(Arena::kLargeRequest, 16));
  ASSERT_NE(p, nullptr);
  p[0] = 'x';
  EXPECT_TRUE(arena.resizeInPlace(p, Arena::kLargeRequest, 4 * Arena::kLargeRequest) ||
              arena.largeCapacity() == Arena::kLargeRequest + 16);  // mremap may refuse when the range is taken
  EXPECT_EQ(p[0], 'x');
  arena.release();
}

TEST(ArenaDiscard, GivesBackWhatResetWouldNotKeep) {
  // Three blocks: the oldest large one (which reset keeps, up to what is
  // left of the retention after the bump list), a newer large one (which
  // reset frees) and the one bump block. What reaches the child is what
  // the arena would not keep anyway.
  const size_t MiB = size_t{1} << 20;
  struct Case {
    const char* name;
    size_t retention;
    int target;  // 0 oldest large, 1 newer large, 2 bump, 3 memory of no block
    size_t offset, size;
    bool forwarded;
    size_t skipped;  // bytes of the range kept back, from its start; SIZE_MAX: the bump list's share
  };
  const Case cases[] = {
      {"nothing kept", 0, 0, 0, 2 * MiB, true, 0},
      {"all of it inside the retention", 8 * MiB, 0, 4096, MiB, false, 0},
      {"past the retention", MiB, 0, 0, 2 * MiB, true, SIZE_MAX},
      {"newer block, freed at reset", 64 * MiB, 1, 100, 2 * MiB, true, 0},
      {"bump block kept", MiB, 2, 0, 64, false, 0},
      {"bump block, nothing kept", 0, 2, 0, 64, true, 0},
      {"not of this arena", 0, 3, 0, 64, false, 0},
      {"running past its block", 0, 0, MiB, 2 * MiB, false, 0},
  };
  for (const Case& c : cases) {
    testing::TestAllocator child;
    Arena arena(child.allocator());
    arena.setRetention(c.retention);
    char* oldest = static_cast<char*>(arena.alloc(2 * MiB, 8));  // at the very start of its block
    char* newer = static_cast<char*>(arena.alloc(3 * MiB, 16));
    char* bump = static_cast<char*>(arena.alloc(100, 16));
    char outside[64];
    char* bases[] = {oldest, newer, bump, outside};
    char* start = bases[c.target] + c.offset;
    arena.discard(start, c.size);
    size_t skipped = c.skipped == SIZE_MAX ? c.retention - std::min(arena.bumpCapacity(), c.retention) : c.skipped;
    if (c.forwarded) {
      ASSERT_EQ(child.discarded().size(), 1u) << c.name;
      EXPECT_EQ(child.discarded()[0].first, start + skipped) << c.name;
      EXPECT_EQ(child.discarded()[0].second, c.size - skipped) << c.name;
    } else {
      EXPECT_TRUE(child.discarded().empty()) << c.name;
    }
    arena.release();
  }
}

TEST(ArenaDiscard, AnArenaOnAnArenaPassesItsDiscardsDown) {
  // A tree's arena draws on the call arena: its dead bytes reach the pages
  // only where the call arena does not keep them.
  const size_t MiB = size_t{1} << 20;
  for (size_t retention : {size_t{0}, 64 * MiB}) {
    testing::TestAllocator pages;
    Arena call(pages.allocator());
    call.setRetention(retention);
    Arena tree(call.asAllocator());
    char* store = static_cast<char*>(tree.alloc(4 * MiB, 4));
    ASSERT_NE(store, nullptr);
    tree.discard(store, 4 * MiB);
    EXPECT_EQ(pages.discarded().size(), retention == 0 ? 1u : 0u) << retention;
    tree.release();
    call.release();
  }
}

TEST(PageMemory, DiscardZeroesTheWholePagesInsideOnly) {
  const size_t pages = 6;
  auto* p = static_cast<unsigned char*>(mapPages(pages * kPageSize));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, pages * kPageSize);
  // From inside page 0 to inside page 4: pages 1 to 3 go back.
  discardPages(p + 100, 4 * kPageSize - 50);
  for (size_t i = 0; i < pages * kPageSize; i += 512) {
    bool inside = i >= kPageSize && i < 4 * kPageSize;
    ASSERT_EQ(p[i], inside ? 0 : 0xAB) << i;
  }
  discardPages(p + 10, kPageSize - 20);  // no whole page: nothing
  EXPECT_EQ(p[10], 0xAB);
  unmapPages(p, pages * kPageSize);
}

TEST(ArenaLarge, TheKeptBlockServesTheNextCallsLargeRequests) {
  // Each call copies a text twice and then asks for more than the budget
  // keeps. The copies must land in the same kept block every time: fresh
  // pages cost a fault each, which is most of a large call.
  CountingChild child;
  Arena arena(child.allocator());
  const size_t MiB = size_t{1} << 20;
  const size_t budget = 16 * MiB;
  for (int call = 0; call < 4; ++call) {
    int before = child.allocs;
    ASSERT_NE(arena.alloc(2 * MiB, 16), nullptr);  // a UTF-16 copy
    ASSERT_NE(arena.alloc(3 * MiB, 1), nullptr);   // its UTF-8 form
    if (call > 0) {
      EXPECT_EQ(child.allocs, before) << "call " << call << ": the copies needed new blocks";
    }
    ASSERT_NE(arena.alloc(20 * MiB, 8), nullptr);  // a presized node store
    ASSERT_NE(arena.alloc(2 * MiB, 8), nullptr);
    int before_reset = child.allocs;
    arena.reset(budget);
    EXPECT_LE(arena.capacity(), budget);
    // The first reset builds the kept block; from then on it is reused as is.
    if (call > 0) {
      EXPECT_EQ(child.allocs, before_reset) << "call " << call << ": reset mapped a new block";
    }
  }
  arena.release();
  EXPECT_EQ(child.live, 0u);
}

TEST(ArenaPool, ReusesTheStatePushedLast) {
  ArenaPool pool;
  ArenaState* a = pool.take();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pool.count, 0u);
  pool.release(a);
  EXPECT_EQ(pool.count, 1u);
  EXPECT_EQ(pool.take(), a);
  pool.release(a);
  ArenaState* b = pool.take();
  ArenaState* c = pool.take();  // pool empty again: a fresh one
  EXPECT_EQ(b, a);
  EXPECT_NE(c, a);
  pool.release(c);
  pool.release(b);
  EXPECT_EQ(pool.take(), b);
  pool.release(b);
  while (pool.count > 0) destroyArenaState(pool.slots[--pool.count]);
}

TEST(ArenaPool, SixtyFiveCallsInFlightLeaveSixtyFourStates) {
  ArenaPool pool;
  std::vector<ArenaState*> states;
  states.reserve(65);
  for (int i = 0; i < 65; ++i) states.push_back(pool.take());
  for (ArenaState* s : states) ASSERT_NE(s, nullptr);
  for (ArenaState* s : states) pool.release(s);  // the last one is destroyed
  EXPECT_EQ(pool.count, 64u);
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(pool.slots[i], states[i]);
  while (pool.count > 0) destroyArenaState(pool.slots[--pool.count]);
}

TEST(ArenaPool, BusyLockMeansFreshOnTakeAndDestroyOnRelease) {
  ArenaPool pool;
  pool.release(pool.take());
  ASSERT_EQ(pool.count, 1u);
  ArenaState* kept = pool.slots[0];
  pool.lock.state.store(1);
  ArenaState* fresh = pool.take();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, kept);
  pool.release(fresh);
  EXPECT_EQ(pool.count, 1u);
  pool.lock.state.store(0);
  destroyArenaState(pool.slots[--pool.count]);
}

TEST(ArenaPool, RetentionBudgetOnRelease) {
  ArenaPool pool;
  ArenaState* s = pool.take();
  ASSERT_NE(s, nullptr);
  pool.release(s);
  EXPECT_EQ(s->arena.capacity(), 0u);  // allocated nothing: both lists empty

  s = pool.take();
  const size_t MiB = size_t{1} << 20;
  for (int i = 0; i < 75; ++i) ASSERT_NE(s->arena.alloc(4 * MiB, 16), nullptr);  // 300 MiB
  ASSERT_NE(s->arena.alloc(1000, 16), nullptr);
  EXPECT_GE(s->arena.capacity(), 300 * MiB);
  pool.release(s);
  EXPECT_LE(s->arena.capacity(), ArenaPool::kRetention);
  EXPECT_GE(s->arena.capacity(), ArenaPool::kRetention - MiB);
  destroyArenaState(pool.slots[--pool.count]);
}

TEST(ArenaPool, IdleStatesTogetherKeepAtMostThePoolRetention) {
  const size_t MiB = size_t{1} << 20;
  ArenaPool pool;
  std::vector<ArenaState*> busy;
  // Four calls in flight, each with 100 MiB of blocks (mapped, never touched).
  for (int i = 0; i < 4; ++i) {
    busy.push_back(pool.take());
    ASSERT_NE(busy.back(), nullptr);
    ASSERT_NE(busy.back()->arena.alloc(100 * MiB, 16), nullptr);
  }
  for (ArenaState* s : busy) pool.release(s);
  // Two fit under 256 MiB; the other two gave their pages back.
  ASSERT_EQ(pool.count, 2u);
  EXPECT_EQ(pool.slots[0], busy[0]);
  EXPECT_EQ(pool.slots[1], busy[1]);
  EXPECT_EQ(pool.retained, busy[0]->arena.capacity() + busy[1]->arena.capacity());
  EXPECT_GE(pool.retained, 200 * MiB);
  EXPECT_LE(pool.retained, ArenaPool::kPoolRetention);

  // A small state still fits beside them.
  ArenaState* small = createArenaState();
  ASSERT_NE(small, nullptr);
  ASSERT_NE(small->arena.alloc(1000, 16), nullptr);
  size_t before = pool.retained;
  pool.release(small);
  EXPECT_EQ(pool.count, 3u);
  EXPECT_EQ(pool.retained, before + small->arena.capacity());

  // Taking a state takes its capacity out of the total; a state that grew
  // while out comes back only if it fits beside the others.
  EXPECT_EQ(pool.take(), small);
  EXPECT_EQ(pool.retained, before);
  ArenaState* big = pool.take();
  EXPECT_EQ(big, busy[1]);
  EXPECT_EQ(pool.retained, busy[0]->arena.capacity());
  ASSERT_NE(big->arena.alloc(120 * MiB, 16), nullptr);  // 220 MiB in all
  pool.release(big);
  EXPECT_EQ(pool.count, 1u);
  EXPECT_EQ(pool.retained, busy[0]->arena.capacity());
  pool.release(small);
  ArenaState* more = pool.take();
  EXPECT_EQ(more, small);
  ASSERT_NE(more->arena.alloc(120 * MiB, 16), nullptr);
  pool.release(more);  // 120 MiB beside 100 MiB fit
  EXPECT_EQ(pool.count, 2u);
  EXPECT_EQ(pool.retained, busy[0]->arena.capacity() + more->arena.capacity());
  EXPECT_LE(pool.retained, ArenaPool::kPoolRetention);
  while (pool.count > 0) destroyArenaState(pool.slots[--pool.count]);
}

TEST(ArenaPool, NoStateIsHandedToTwoThreadsAtOnce) {
  ArenaPool pool;
  std::atomic<int> double_handouts{0};
  std::atomic<int> failures{0};
  auto run = [&] {
    for (int i = 0; i < 5000; ++i) {
      ArenaState* s = pool.take();
      if (s == nullptr) {
        failures++;
        continue;
      }
      // The first allocation of a state's reset arena marks it as in use.
      auto* mark = static_cast<std::atomic<int>*>(s->arena.alloc(sizeof(std::atomic<int>), alignof(std::atomic<int>)));
      if (mark == nullptr) {
        failures++;
      } else {
        if (mark->exchange(1) != 0) double_handouts++;
        mark->store(0);
      }
      pool.release(s);
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) threads.emplace_back(run);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(double_handouts.load(), 0);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_LE(pool.count, ArenaPool::kSlots);
  while (pool.count > 0) destroyArenaState(pool.slots[--pool.count]);
}

}  // namespace
}  // namespace zelk
