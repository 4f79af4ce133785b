// The failing, counting test allocator.
#include "zelk/testing/test_allocator.h"

#include <cstdlib>

namespace zelk::testing {

Allocator TestAllocator::allocator() {
  static constexpr AllocatorVTable kVTable = {allocThunk, resizeThunk, freeThunk, discardThunk};
  return Allocator{this, &kVTable};
}

void* TestAllocator::allocThunk(void* ctx, size_t size, size_t align) {
  auto* self = static_cast<TestAllocator*>(ctx);
  // Every attempt advances the counter, refused ones too, so n is a 0-based index. With fail_at 2,
  // the third call is refused, and with keep_failing so are all later calls.
  uint64_t n = self->allocations_++;
  if (n == self->fail_at_ || (self->keep_failing_ && n > self->fail_at_)) {
    ++self->failures_;
    return nullptr;
  }
  if (align < alignof(std::max_align_t)) align = alignof(std::max_align_t);
  // aligned_alloc needs a size that is a multiple of align, so size is rounded up and zero gets
  // one unit. With align 16, size 10 asks for 16, and size 0 asks for 16.
  void* p = std::aligned_alloc(align, (size + align - 1) / align * align + (size == 0 ? align : 0));
  if (p != nullptr) {
    self->live_bytes_ += size;
    ++self->live_blocks_;
  }
  return p;
}

// Resizing in place is always refused, so callers must take their fallback path.
bool TestAllocator::resizeThunk(void*, void*, size_t, size_t) { return false; }

void TestAllocator::freeThunk(void* ctx, void* ptr, size_t size) {
  auto* self = static_cast<TestAllocator*>(ctx);
  // Live counts assume the size passed here matches the one allocated.
  self->live_bytes_ -= size;
  --self->live_blocks_;
  std::free(ptr);
}

void TestAllocator::discardThunk(void* ctx, void* ptr, size_t size) {
  // A discard only records the range; nothing is freed or taken off the live counts.
  static_cast<TestAllocator*>(ctx)->discarded_.emplace_back(ptr, size);
}

}  // namespace zelk::testing
