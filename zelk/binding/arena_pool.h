// The call arenas kept between calls. Every call of a JavaScript function
// takes one state at its start and gives it back at its end; the pool is the
// only mutable state that calls on different threads share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelk/binding/spin_lock.h"
#include "zelk/tree/arena.h"

namespace zelk {

/// One call arena, alone in a page of its own; its blocks come from the page
/// allocator.
struct ArenaState {
  Arena arena;
  /// Block capacity counted in the pool's total while the state waits there.
  size_t pooled = 0;
};

/// A stack of up to 64 idle states behind a one-byte spin lock. Zero
/// initialised, never torn down.
struct ArenaPool {
  static constexpr uint32_t kSlots = 64;
  /// Block capacity all idle states keep together: after a burst of large
  /// calls on many threads the process comes back down to this.
  static constexpr size_t kPoolRetention = size_t{256} << 20;
  /// Block capacity a state keeps when it goes back to the pool: all the
  /// pool may keep, so that a steady run of large inputs (a 9 MB source
  /// takes about 230 MiB of mostly untouched node-store reserve) reuses
  /// its blocks instead of mapping them afresh on every call.
  static constexpr size_t kRetention = kPoolRetention;

  uint32_t count = 0;   // guarded by lock
  size_t retained = 0;  // guarded by lock: the sum of the idle states' `pooled`
  SpinLock lock;
  ArenaState* slots[kSlots] = {};

  /// The state pushed last, or a fresh one when the pool is empty or busy;
  /// nullptr when no fresh page can be mapped.
  ArenaState* take();

  /// Resets the state's arena to the retention budget and keeps it, or
  /// destroys it, giving its pages back, when the pool is full, when keeping
  /// it would take the pool past kPoolRetention, or when the lock stays busy.
  void release(ArenaState* state);
};

/// The pool the JavaScript functions share.
extern ArenaPool g_arena_pool;

/// A state that belongs to no pool; nullptr when the page cannot be mapped.
ArenaState* createArenaState();
/// Frees the state's blocks and unmaps its page.
void destroyArenaState(ArenaState* state);

/// What each call does last: g_arena_pool.release(state).
void releaseArena(ArenaState* state);

}  // namespace zelk
