// An allocator for tests: counts allocations and live bytes, and can refuse
// the Nth allocation so that every failure path can be driven in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "zelk/tree/arena.h"

namespace zelk::testing {

class TestAllocator {
 public:
  static constexpr uint64_t never = UINT64_MAX;

  /// Refuses allocation number `fail_at` (0-based); with `keep_failing`,
  /// also every one after it.
  explicit TestAllocator(uint64_t fail_at = never, bool keep_failing = false)
      : fail_at_(fail_at), keep_failing_(keep_failing) {}
  TestAllocator(const TestAllocator&) = delete;
  TestAllocator& operator=(const TestAllocator&) = delete;

  Allocator allocator();

  /// Refuses every allocation from now on.
  void failFromNow() {
    fail_at_ = allocations_;
    keep_failing_ = true;
  }
  /// Accepts every allocation from now on.
  void stopFailing() {
    fail_at_ = never;
    keep_failing_ = false;
  }

  uint64_t allocations() const { return allocations_; }  // attempts, refused ones included
  uint64_t failures() const { return failures_; }
  size_t liveBytes() const { return live_bytes_; }
  uint64_t liveBlocks() const { return live_blocks_; }
  /// The ranges handed to discard, in order (the memory itself is kept).
  const std::vector<std::pair<const void*, size_t>>& discarded() const { return discarded_; }

 private:
  static void* allocThunk(void* ctx, size_t size, size_t align);
  static bool resizeThunk(void* ctx, void* ptr, size_t old_size, size_t new_size);
  static void freeThunk(void* ctx, void* ptr, size_t size);
  static void discardThunk(void* ctx, void* ptr, size_t size);

  uint64_t fail_at_;
  bool keep_failing_;
  uint64_t allocations_ = 0;
  uint64_t failures_ = 0;
  size_t live_bytes_ = 0;
  uint64_t live_blocks_ = 0;
  std::vector<std::pair<const void*, size_t>> discarded_;
};

}  // namespace zelk::testing
