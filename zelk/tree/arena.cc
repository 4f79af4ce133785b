// Arena and heap allocator.
#include "zelk/tree/arena.h"

#include <cstdlib>
#include <initializer_list>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Discarded bytes are poisoned until the arena hands them out again, so that
// a read through a pointer kept across a move (a stale view of a list that
// grew) fails under AddressSanitizer instead of reading zeros.
#define ZELK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ZELK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Without AddressSanitizer, both arguments are still evaluated and cast to void, so they count as
// used.
#define ZELK_POISON(p, n) ((void)(p), (void)(n))
#define ZELK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace zelk {
namespace {

// malloc(0) may return null, so a zero size is bumped to 1. aligned_alloc needs a size that is a
// multiple of the alignment: size 100 at align 64 becomes 128.
void* heapAlloc(void*, size_t size, size_t align) {
  if (align <= alignof(std::max_align_t)) return std::malloc(size == 0 ? 1 : size);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
// Nothing is moved or reallocated, so only a shrink or an equal size is reported as done.
bool heapResize(void*, void*, size_t old_size, size_t new_size) { return new_size <= old_size; }
void heapFree(void*, void* ptr, size_t) { std::free(ptr); }

constexpr AllocatorVTable kHeapVTable = {heapAlloc, heapResize, heapFree};

// ctx is the Arena itself; each thunk forwards to the matching member.
void* arenaAllocThunk(void* ctx, size_t size, size_t align) { return static_cast<Arena*>(ctx)->alloc(size, align); }
bool arenaResizeThunk(void* ctx, void* ptr, size_t old_size, size_t new_size) {
  return static_cast<Arena*>(ctx)->resizeInPlace(ptr, old_size, new_size);
}
void arenaFreeThunk(void* ctx, void* ptr, size_t size) { static_cast<Arena*>(ctx)->freeLast(ptr, size); }
void arenaDiscardThunk(void* ctx, void* ptr, size_t size) { static_cast<Arena*>(ctx)->discard(ptr, size); }

constexpr AllocatorVTable kArenaVTable = {arenaAllocThunk, arenaResizeThunk, arenaFreeThunk, arenaDiscardThunk};

// The mask form needs a power-of-two align. For example, 13 at align 8 gives 16.
size_t alignUp(size_t value, size_t align) { return (value + align - 1) & ~(align - 1); }

}  // namespace

Allocator heapAllocator() { return Allocator{nullptr, &kHeapVTable}; }

Allocator Arena::asAllocator() { return Allocator{this, &kArenaVTable}; }

// Block sizes double from the head's size, starting at kMinBlock. Doubling stops once the head
// reaches SIZE_MAX / 4, and then want falls back to kMinBlock.
Arena::Block* Arena::newBlock(size_t min_usable) {
  size_t want = kMinBlock;
  if (head_ != nullptr && head_->size < (SIZE_MAX / 4)) want = head_->size * 2;
  // This rejects a request whose header and padding would overflow size_t.
  if (min_usable > SIZE_MAX - kHeader - 64) return nullptr;
  size_t need = min_usable + kHeader + 64;  // room for alignment padding
  if (want < need) want = need;
  void* mem = child_.alloc(want, alignof(std::max_align_t));
  // If the doubled size cannot be allocated, it retries with just the bytes the request needs
  // before giving up.
  if (mem == nullptr && want > need) {
    want = need;
    mem = child_.alloc(want, alignof(std::max_align_t));
  }
  if (mem == nullptr) return nullptr;
  Block* b = static_cast<Block*>(mem);
  b->prev = head_;
  b->size = want;
  b->used = 0;
  // The new block becomes the head, and older blocks stay linked through prev until reset() or
  // release().
  head_ = b;
  return b;
}

// Records the allocation as the most recent one, which resizeInPlace and freeLast require. The
// block's used count moves to its end.
void* Arena::take(Block* b, size_t offset, size_t size) {
  ZELK_UNPOISON(blockData(b) + offset, size);
  b->used = offset + size;
  last_block_ = b;
  last_ = blockData(b) + offset;
  last_size_ = size;
  return blockData(b) + offset;
}

void* Arena::alloc(size_t size, size_t align) {
  // An arena with no backing allocator cannot make blocks, so every request returns null.
  if (child_.vtable == nullptr) return nullptr;
  if (align == 0) align = 1;
  if (size >= kLargeRequest) return allocLarge(size, align);
  Block* b = head_;
  if (b != nullptr) {
    uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
    size_t offset = alignUp(base + b->used, align) - base;
    // Both checks are kept apart so the subtraction cannot wrap when the offset already passes the
    // capacity.
    if (offset <= b->size - kHeader && size <= b->size - kHeader - offset) return take(b, offset, size);
  }
  // Asking for size + align leaves room for the alignment padding in the new block. Whatever space
  // is left in the old head is not used again.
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
    if (offset <= b->size - kHeader && size <= b->size - kHeader - offset) return take(b, offset, size);
  }
  if (size > SIZE_MAX - kHeader - align) return nullptr;
  // A large block is sized exactly to the request plus padding, without doubling, and is linked
  // into its own chain.
  size_t want = kHeader + size + align;
  void* mem = child_.alloc(want, alignof(std::max_align_t));
  if (mem == nullptr) return nullptr;
  b = static_cast<Block*>(mem);
  b->prev = large_;
  b->size = want;
  b->used = 0;
  large_ = b;
  uintptr_t base = reinterpret_cast<uintptr_t>(blockData(b));
  return take(b, alignUp(base, align) - base, size);
}

// The pointer and the size must both match the last allocation, so a stale or resized pointer is
// refused.
bool Arena::isMostRecent(const void* ptr, size_t size) const {
  return ptr != nullptr && ptr == last_ && size == last_size_;
}

bool Arena::resizeInPlace(void* ptr, size_t old_size, size_t new_size) {
  if (!isMostRecent(ptr, old_size) || last_block_ == nullptr) return false;
  Block* b = last_block_;
  size_t offset = static_cast<size_t>(static_cast<char*>(ptr) - blockData(b));
  // Any new size that fits the block's capacity from this offset is accepted, whether it grows or
  // shrinks. The used count then follows the new end.
  if (new_size <= b->size - kHeader - offset) {
    ZELK_UNPOISON(ptr, new_size);
    b->used = offset + new_size;
    last_size_ = new_size;
    return true;
  }
  // The most recent request ends its large block, so the block may grow
  // where it lies.
  if (b != large_ || new_size > SIZE_MAX - kHeader - offset) return false;
  size_t want = kHeader + offset + new_size;
  // Growing beyond the block asks the backing allocator to enlarge the block in place. The heap
  // allocator refuses any growth.
  if (!child_.resize(b, b->size, want)) return false;
  ZELK_UNPOISON(ptr, new_size);
  b->size = want;
  b->used = offset + new_size;
  last_size_ = new_size;
  return true;
}

void Arena::freeLast(void* ptr, size_t size) {
  if (!isMostRecent(ptr, size) || last_block_ == nullptr) return;
  // Rolls used back to the start of the allocation. Because last_ is then cleared, a second call
  // undoes nothing.
  last_block_->used = static_cast<size_t>(static_cast<char*>(ptr) - blockData(last_block_));
  last_ = nullptr;
  last_size_ = 0;
}

void Arena::discard(void* ptr, size_t size) {
  if (ptr == nullptr || size == 0) return;
  char* start = static_cast<char*>(ptr);
  Block* lists[2] = {head_, large_};
  for (int l = 0; l < 2; ++l) {
    for (Block* b = lists[l]; b != nullptr; b = b->prev) {
      char* data = blockData(b);
      size_t capacity = b->size - kHeader;
      // The whole range must lie inside one block's usable bytes; otherwise the next block is
      // tried.
      if (start < data || start > data + capacity || size > static_cast<size_t>(data + capacity - start)) continue;
      ZELK_POISON(start, size);
      // The oldest block of a list is the one reset() keeps: its first
      // bytes stay warm for the next use.
      if (b->prev == nullptr) {
        // For example, with 4096 kept bytes, a range at data + 1000 of 5000 bytes skips 3096 bytes
        // and passes 1904 bytes starting at data + 4096.
        Keeps keeps = keptBytes(retention_);
        size_t keep = l == 0 ? keeps.bump : keeps.large;
        size_t kept = keep < capacity ? keep : capacity;
        if (start < data + kept) {
          size_t skip = static_cast<size_t>(data + kept - start);
          if (skip >= size) return;
          start += skip;
          size -= skip;
        }
      }
      // Poisoning covers the whole range, but only the part past the kept bytes reaches the
      // backing allocator. The used count is left unchanged.
      child_.discard(start, size);
      return;
    }
  }
}

void Arena::release() {
  for (Block* list : {head_, large_}) {
    Block* b = list;
    while (b != nullptr) {
      Block* prev = b->prev;
      // The whole block is unpoisoned before it is freed, so later use of that memory does not
      // trip AddressSanitizer.
      ZELK_UNPOISON(b, b->size);
      child_.free(b, b->size);
      b = prev;
    }
  }
  // Every pointer is cleared, so the arena starts empty and makes new blocks on the next request.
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
    ZELK_UNPOISON(b, b->size);
    child_.free(b, b->size);
  }
  ZELK_UNPOISON(oldest, oldest->size);
  oldest->used = 0;
  // Clears the lowest bit, so 4097 becomes 4096.
  keep &= ~size_t{1};
  if (keep == 0) {
    child_.free(oldest, oldest->size);
    return nullptr;
  }
  // The kept block is resized to exactly keep usable bytes, which may be larger than it was. For
  // example, 64K and 128K blocks under a 1M budget leave one 192K block.
  size_t want = keep + kHeader;
  if (oldest->size == want) return oldest;
  if (child_.resize(oldest, oldest->size, want)) {
    oldest->size = want;
    return oldest;
  }
  void* mem = child_.alloc(want, alignof(std::max_align_t));
  // If a fresh block cannot be allocated, the old block is kept at its current size.
  if (mem == nullptr) return oldest;
  child_.free(oldest, oldest->size);
  Block* fresh = static_cast<Block*>(mem);
  fresh->prev = nullptr;
  fresh->size = want;
  fresh->used = 0;
  return fresh;
}

Arena::Keeps Arena::keptBytes(size_t budget) const {
  size_t bump = listCapacity(head_);
  size_t keep_bump = bump < budget ? bump : budget;
  size_t large = listCapacity(large_);
  // The bump list gets the budget first, up to its capacity, and the large list gets what remains.
  // For example, budget 100K, bump capacity 60K and large capacity 80K give 60K and 40K.
  return {keep_bump, large < budget - keep_bump ? large : budget - keep_bump};
}

void Arena::reset(size_t budget) {
  Keeps keep = keptBytes(budget);
  head_ = resetList(head_, keep.bump);
  large_ = resetList(large_, keep.large);
  // Clearing the record of the last allocation makes resizeInPlace and freeLast refuse pointers
  // handed out before the reset.
  last_block_ = nullptr;
  last_ = nullptr;
  last_size_ = 0;
}

size_t Arena::listCapacity(const Block* newest) {
  size_t total = 0;
  // Sums the usable bytes, which excludes each block's header.
  for (const Block* b = newest; b != nullptr; b = b->prev) total += b->size - kHeader;
  return total;
}

size_t Arena::capacity() const { return listCapacity(head_) + listCapacity(large_); }

}  // namespace zelk
