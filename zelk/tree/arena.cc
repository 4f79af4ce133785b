// Arena and heap allocator.
#include "zelk/tree/arena.h"

#include <cstdlib>
#include <initializer_list>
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
  b->first = 0;
  head_ = b;
  return b;
}

void* Arena::take(Block* b, size_t offset, size_t size) {
  b->used = offset + size;
  last_block_ = b;
  last_ = blockData(b) + offset;
  last_size_ = size;
  return blockData(b) + offset;
}

void* Arena::alloc(size_t size, size_t align) {
  if (child_.vtable == nullptr) return nullptr;
  if (align == 0) align = 1;
  if (size >= kLargeRequest) return allocLarge(size, align);
  Block* b = head_;
  if (b != nullptr) {
    uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
    size_t offset = alignUp(base + b->used, align) - base;
    if (offset <= b->size - kHeader && size <= b->size - kHeader - offset) return take(b, offset, size);
  }
  b = newBlock(size + align);
  if (b == nullptr) return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
  return take(b, alignUp(base, align) - base, size);
}

void* Arena::allocLarge(size_t size, size_t align) {
  // Large requests share the newest large block while they fit, so the one
  // block that reset() keeps serves all of the next call's large requests.
  Block* b = large_;
  if (b != nullptr) {
    uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
    size_t offset = alignUp(base + b->used, align) - base;
    if (offset <= b->size - kHeader && size <= b->size - kHeader - offset) {
      if (b->used == 0) b->first = offset;
      return take(b, offset, size);
    }
  }
  if (size > SIZE_MAX - kHeader - align) return nullptr;
  size_t want = kHeader + size + align;
  void* mem = child_.alloc(want, alignof(std::max_align_t));
  if (mem == nullptr) return nullptr;
  b = static_cast<Block*>(mem);
  b->prev = large_;
  b->size = want;
  b->used = 0;
  large_ = b;
  uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
  b->first = alignUp(base, align) - base;
  return take(b, b->first, size);
}

bool Arena::isMostRecent(const void* ptr, size_t size) const {
  return ptr != nullptr && ptr == last_ && size == last_size_;
}

bool Arena::resizeInPlace(void* ptr, size_t old_size, size_t new_size) {
  if (!isMostRecent(ptr, old_size) || last_block_ == nullptr) return false;
  Block* b = last_block_;
  size_t offset = static_cast<size_t>(static_cast<char*>(ptr) - blockData(b));
  if (new_size <= b->size - kHeader - offset) {
    b->used = offset + new_size;
    last_size_ = new_size;
    return true;
  }
  // The most recent request ends its large block, so the block may grow
  // where it lies.
  if (b != large_ || new_size > SIZE_MAX - kHeader - offset) return false;
  size_t want = kHeader + offset + new_size;
  if (!child_.resize(b, b->size, want)) return false;
  b->size = want;
  b->used = offset + new_size;
  last_size_ = new_size;
  return true;
}

void Arena::freeLast(void* ptr, size_t size) {
  if (isMostRecent(ptr, size) && last_block_ != nullptr) {
    last_block_->used = static_cast<size_t>(static_cast<char*>(ptr) - blockData(last_block_));
    last_ = nullptr;
    last_size_ = 0;
    return;
  }
  if (ptr != nullptr && size >= kLargeRequest) freeLargeTop(ptr, size);
}

void Arena::freeLargeTop(void* ptr, size_t size) {
  // A list grown by copying leaves its old block behind; when that was the
  // top of its large block the space comes back, and an emptied block that
  // is not the newest goes back to the child, so growing a large output
  // keeps one old copy at a time instead of every one.
  Block* newer = nullptr;
  for (Block* b = large_; b != nullptr; newer = b, b = b->prev) {
    char* data = blockData(b);
    if (static_cast<char*>(ptr) < data || static_cast<char*>(ptr) >= data + (b->size - kHeader)) continue;
    auto offset = static_cast<size_t>(static_cast<char*>(ptr) - data);
    if (b->used != offset + size) return;
    b->used = offset;
    if (offset > b->first || newer == nullptr) return;  // not empty, or the newest: it serves the next request
    newer->prev = b->prev;
    if (last_block_ == b) {
      last_block_ = nullptr;
      last_ = nullptr;
      last_size_ = 0;
    }
    child_.free(b, b->size);
    return;
  }
}

void Arena::release() {
  for (Block* list : {head_, large_}) {
    Block* b = list;
    while (b != nullptr) {
      Block* prev = b->prev;
      child_.free(b, b->size);
      b = prev;
    }
  }
  head_ = nullptr;
  large_ = nullptr;
  last_block_ = nullptr;
  last_ = nullptr;
  last_size_ = 0;
}

Arena::Block* Arena::resetList(Block* newest, size_t keep) {
  if (newest == nullptr) return nullptr;
  // Keep the oldest block, the last in the chain: it is the one the next call
  // fills first, so once it holds the whole budget its pages stay warm from
  // call to call instead of being mapped afresh.
  Block* oldest = newest;
  while (oldest->prev != nullptr) {
    Block* b = oldest;
    oldest = oldest->prev;
    child_.free(b, b->size);
  }
  oldest->used = 0;
  keep &= ~size_t{1};
  if (keep == 0) {
    child_.free(oldest, oldest->size);
    return nullptr;
  }
  size_t want = keep + kHeader;
  if (oldest->size == want) return oldest;
  if (child_.resize(oldest, oldest->size, want)) {
    oldest->size = want;
    return oldest;
  }
  void* mem = child_.alloc(want, alignof(std::max_align_t));
  if (mem == nullptr) return oldest;
  child_.free(oldest, oldest->size);
  Block* fresh = static_cast<Block*>(mem);
  fresh->prev = nullptr;
  fresh->size = want;
  fresh->used = 0;
  fresh->first = 0;
  return fresh;
}

void Arena::reset(size_t budget) {
  size_t bump = listCapacity(head_);
  size_t keep_bump = bump < budget ? bump : budget;
  size_t large = listCapacity(large_);
  size_t keep_large = large < budget - keep_bump ? large : budget - keep_bump;
  head_ = resetList(head_, keep_bump);
  large_ = resetList(large_, keep_large);
  last_block_ = nullptr;
  last_ = nullptr;
  last_size_ = 0;
}

size_t Arena::listCapacity(const Block* newest) {
  size_t total = 0;
  for (const Block* b = newest; b != nullptr; b = b->prev) total += b->size - kHeader;
  return total;
}

size_t Arena::capacity() const { return listCapacity(head_) + listCapacity(large_); }

}  // namespace zelk
