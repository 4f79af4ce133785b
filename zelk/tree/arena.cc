// Arena and heap allocator.
#include "zelk/tree/arena.h"

#include <cstdlib>
#include <new>

namespace zelk {
namespace {

void* heapAlloc(void*, size_t size, size_t align) {
  if (align <= alignof(std::max_align_t)) return std::malloc(size == 0 ? 1 : size);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
bool heapResize(void*, void*, size_t old_size, size_t new_size) { return new_size <= old_size; }
void heapFree(void*, void* ptr, size_t) { std::free(ptr); }

constexpr AllocatorVTable kHeapVTable = {heapAlloc, heapResize, heapFree};

void* arenaAllocThunk(void* ctx, size_t size, size_t align) { return static_cast<Arena*>(ctx)->alloc(size, align); }
bool arenaResizeThunk(void* ctx, void* ptr, size_t old_size, size_t new_size) {
  return static_cast<Arena*>(ctx)->resizeInPlace(ptr, old_size, new_size);
}
void arenaFreeThunk(void* ctx, void* ptr, size_t size) { static_cast<Arena*>(ctx)->freeLast(ptr, size); }

constexpr AllocatorVTable kArenaVTable = {arenaAllocThunk, arenaResizeThunk, arenaFreeThunk};

size_t alignUp(size_t value, size_t align) { return (value + align - 1) & ~(align - 1); }

}  // namespace

Allocator heapAllocator() { return Allocator{nullptr, &kHeapVTable}; }

Allocator Arena::asAllocator() { return Allocator{this, &kArenaVTable}; }

Arena::Block* Arena::newBlock(size_t min_usable) {
  size_t want = kMinBlock;
  if (head_ != nullptr && head_->size < (SIZE_MAX / 4)) want = head_->size * 2;
  if (min_usable > SIZE_MAX - kHeader - 64) return nullptr;
  size_t need = min_usable + kHeader + 64;  // room for alignment padding
  if (want < need) want = need;
  void* mem = child_.alloc(want, alignof(std::max_align_t));
  if (mem == nullptr && want > need) {
    want = need;
    mem = child_.alloc(want, alignof(std::max_align_t));
  }
  if (mem == nullptr) return nullptr;
  Block* b = static_cast<Block*>(mem);
  b->prev = head_;
  b->size = want;
  b->used = 0;
  head_ = b;
  return b;
}

void* Arena::alloc(size_t size, size_t align) {
  if (child_.vtable == nullptr) return nullptr;
  if (align == 0) align = 1;
  Block* b = head_;
  if (b != nullptr) {
    uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
    size_t offset = alignUp(base + b->used, align) - base;
    if (offset <= b->size - kHeader && size <= b->size - kHeader - offset) {
      b->used = offset + size;
      last_ = blockData(b) + offset;
      last_size_ = size;
      return blockData(b) + offset;
    }
  }
  b = newBlock(size + align);
  if (b == nullptr) return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
  size_t offset = alignUp(base, align) - base;
  b->used = offset + size;
  last_ = blockData(b) + offset;
  last_size_ = size;
  return blockData(b) + offset;
}

bool Arena::isMostRecent(const void* ptr, size_t size) const {
  return ptr != nullptr && ptr == last_ && size == last_size_;
}

bool Arena::resizeInPlace(void* ptr, size_t old_size, size_t new_size) {
  if (!isMostRecent(ptr, old_size) || head_ == nullptr) return false;
  size_t offset = static_cast<size_t>(static_cast<char*>(ptr) - blockData(head_));
  if (new_size > head_->size - kHeader - offset) return false;
  head_->used = offset + new_size;
  last_size_ = new_size;
  return true;
}

void Arena::freeLast(void* ptr, size_t size) {
  if (!isMostRecent(ptr, size) || head_ == nullptr) return;
  head_->used = static_cast<size_t>(static_cast<char*>(ptr) - blockData(head_));
  last_ = nullptr;
  last_size_ = 0;
}

void Arena::release() {
  Block* b = head_;
  while (b != nullptr) {
    Block* prev = b->prev;
    child_.free(b, b->size);
    b = prev;
  }
  head_ = nullptr;
  last_ = nullptr;
  last_size_ = 0;
}

void Arena::reset(size_t retain) {
  if (head_ == nullptr) return;
  Block* keep = head_;
  Block* b = keep->prev;
  while (b != nullptr) {
    Block* prev = b->prev;
    child_.free(b, b->size);
    b = prev;
  }
  keep->prev = nullptr;
  keep->used = 0;
  head_ = keep;
  last_ = nullptr;
  last_size_ = 0;
  if (keep->size - kHeader > retain) {
    child_.free(keep, keep->size);
    head_ = nullptr;
  }
}

size_t Arena::capacity() const {
  size_t total = 0;
  for (Block* b = head_; b != nullptr; b = b->prev) total += b->size - kHeader;
  return total;
}

}  // namespace zelk
