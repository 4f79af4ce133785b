// A one-byte lock for the pools that calls on different threads share. It
// spins a bounded number of times and then gives up, so a call never waits
// on another: a caller that cannot lock does without the pool.
#pragma once

#include <atomic>
#include <cstdint>

namespace zelk {

struct SpinLock {
  static constexpr int kAttempts = 1024;

  std::atomic<uint8_t> state{0};

  /// False when the lock stayed busy for kAttempts tries.
  bool tryLock() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      uint8_t expected = 0;
      if (state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        return true;
      }
      pause();
    }
    return false;
  }
  void unlock() { state.store(0, std::memory_order_release); }

 private:
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
  }
};

}  // namespace zelk
