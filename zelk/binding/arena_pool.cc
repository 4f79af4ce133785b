// Arena pool: bounded spinning, never waiting on another call.
#include "zelk/binding/arena_pool.h"

#include <new>

#include "zelk/binding/page_memory.h"

namespace zelk {
namespace {

// Each state is placed alone at the start of one page.
static_assert(sizeof(ArenaState) <= kPageSize);

}  // namespace

constinit ArenaPool g_arena_pool;

ArenaState* createArenaState() {
  void* page = mapPages(kPageSize);
  if (page == nullptr) return nullptr;
  // Built in place at the page start; the arena's blocks come from the page allocator, not the
  // page itself.
  auto* state = new (page) ArenaState{Arena(pageAllocator())};
  state->arena.setRetention(ArenaPool::kRetention);
  return state;
}

void destroyArenaState(ArenaState* state) {
  state->arena.release();
  state->~ArenaState();
  unmapPages(state, kPageSize);
}

ArenaState* ArenaPool::take() {
  // Never waits: when another thread holds the lock, a fresh state is mapped instead.
  if (lock.tryLock()) {
    ArenaState* state = nullptr;
    if (count > 0) {
      state = slots[--count];
      // The state leaves the pool, so its kept capacity no longer counts toward the total.
      retained -= state->pooled;
      state->pooled = 0;
    }
    lock.unlock();
    if (state != nullptr) return state;
  }
  return createArenaState();
}

void ArenaPool::release(ArenaState* state) {
  // Reset before taking the lock: the lock is never held across a system call.
  state->arena.reset(kRetention);
  size_t kept = state->arena.capacity();
  if (lock.tryLock()) {
    // Written as a subtraction because retained never exceeds kPoolRetention, so the test cannot
    // overflow.
    if (count < kSlots && kept <= kPoolRetention - retained) {
      state->pooled = kept;
      retained += kept;
      slots[count++] = state;
      lock.unlock();
      return;
    }
    lock.unlock();
  }
  // Reached when the pool is full, over budget or locked; the state's pages are given back.
  destroyArenaState(state);
}

void releaseArena(ArenaState* state) { g_arena_pool.release(state); }

}  // namespace zelk
