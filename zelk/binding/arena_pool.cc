// Arena pool: bounded spinning, never waiting on another call.
#include "zelk/binding/arena_pool.h"

#include <new>

#include "zelk/binding/page_memory.h"

namespace zelk {
namespace {

static_assert(sizeof(ArenaState) <= kPageSize);

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

}  // namespace

constinit ArenaPool g_arena_pool;

bool ArenaPool::tryLock() {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    uint8_t expected = 0;
    if (lock.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) return true;
    spinPause();
  }
  return false;
}

ArenaState* createArenaState() {
  void* page = mapPages(kPageSize);
  if (page == nullptr) return nullptr;
  return new (page) ArenaState{Arena(pageAllocator())};
}

void destroyArenaState(ArenaState* state) {
  state->arena.release();
  state->~ArenaState();
  unmapPages(state, kPageSize);
}

ArenaState* ArenaPool::take() {
  if (tryLock()) {
    ArenaState* state = nullptr;
    if (count > 0) {
      state = slots[--count];
      retained -= state->pooled;
      state->pooled = 0;
    }
    unlock();
    if (state != nullptr) return state;
  }
  return createArenaState();
}

void ArenaPool::release(ArenaState* state) {
  // Reset before taking the lock: the lock is never held across a system call.
  state->arena.reset(kRetention);
  size_t kept = state->arena.capacity();
  if (tryLock()) {
    if (count < kSlots && kept <= kPoolRetention - retained) {
      state->pooled = kept;
      retained += kept;
      slots[count++] = state;
      unlock();
      return;
    }
    unlock();
  }
  destroyArenaState(state);
}

void releaseArena(ArenaState* state) { g_arena_pool.release(state); }

}  // namespace zelk
