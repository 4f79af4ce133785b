// Allocation for libzelk. Every allocation of a call comes from an Arena; the
// Arena takes its blocks from a child Allocator (the call's arena, the page
// allocator, or a test allocator that fails on demand). Nothing is freed
// piecemeal except the most recent allocation, which the Arena takes back.
// An Arena keeps two block lists: bump blocks for ordinary requests and large
// blocks for requests of 1 MiB or more, so a big text copy neither wastes the
// rest of a bump block nor forces the next bump block to double past it, and
// the most recent large request can grow in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zelk/tree/base.h"

namespace zelk {

/// A type-erased allocator: the interface between an Arena and whatever it
/// draws its blocks from.
struct AllocatorVTable {
  void* (*alloc)(void* ctx, size_t size, size_t align);
  /// Grow or shrink in place; false when it cannot.
  bool (*resize)(void* ctx, void* ptr, size_t old_size, size_t new_size);
  void (*free)(void* ctx, void* ptr, size_t size);
  /// The caller needs none of these bytes until it allocates them again:
  /// the allocator may give their memory back to the system now, after
  /// which they read as zero. Null when an allocator has nothing to give.
  void (*discard)(void* ctx, void* ptr, size_t size) = nullptr;
};

struct Allocator {
  void* ctx = nullptr;
  const AllocatorVTable* vtable = nullptr;

  void* alloc(size_t size, size_t align) const { return vtable->alloc(ctx, size, align); }
  bool resize(void* ptr, size_t old_size, size_t new_size) const {
    return vtable->resize(ctx, ptr, old_size, new_size);
  }
  void free(void* ptr, size_t size) const { vtable->free(ctx, ptr, size); }
  void discard(void* ptr, size_t size) const {
    if (vtable->discard != nullptr) vtable->discard(ctx, ptr, size);
  }
};

/// malloc/free; never resizes in place.
Allocator heapAllocator();

/// Bump allocator over a chain of blocks drawn from a child allocator.
class Arena {
 public:
  Arena() = default;
  explicit Arena(Allocator child) : child_(child) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena(Arena&& other) noexcept { *this = static_cast<Arena&&>(other); }
  Arena& operator=(Arena&& other) noexcept {
    child_ = other.child_;
    retention_ = other.retention_;
    head_ = other.head_;
    large_ = other.large_;
    last_block_ = other.last_block_;
    last_ = other.last_;
    last_size_ = other.last_size_;
    other.head_ = nullptr;
    other.large_ = nullptr;
    other.last_block_ = nullptr;
    other.last_ = nullptr;
    other.last_size_ = 0;
    return *this;
  }

  /// nullptr when the child allocator refuses.
  void* alloc(size_t size, size_t align = alignof(std::max_align_t));
  template <typename T>
  T* allocArray(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(alloc(count * sizeof(T), alignof(T)));
  }

  /// True when ptr (of old_size bytes) is the most recent allocation and its
  /// block has room for new_size bytes; it then now holds new_size bytes.
  bool resizeInPlace(void* ptr, size_t old_size, size_t new_size);

  /// Takes the space back when ptr is the most recent allocation.
  void freeLast(void* ptr, size_t size);

  bool isMostRecent(const void* ptr, size_t size) const;

  /// Dead bytes of an allocation of this arena, not read again before the
  /// arena is reset: their whole pages go back to the system through the
  /// child allocator, except those the arena keeps warm for its next use
  /// (the first `retention` bytes of its oldest blocks, which reset keeps).
  /// Bytes of no block of this arena are left alone.
  void discard(void* ptr, size_t size);

  /// What reset() is going to keep, so that discard() leaves those pages
  /// be: a call arena keeps its blocks warm from call to call, while an
  /// arena that is released whole keeps nothing (0, the default).
  void setRetention(size_t budget) { retention_ = budget; }

  /// Gives every block back to the child allocator.
  void release();

  /// Empties the arena, keeping at most `budget` bytes of block capacity for
  /// reuse: the bump list keeps min(its capacity, budget), the large list
  /// min(its capacity, what is left), each as one block (lowest bit of the
  /// amount cleared). Never fails: when the child cannot resize or allocate,
  /// the newest block is kept as it is.
  void reset(size_t budget);

  /// Total capacity of the blocks held, headers excluded.
  size_t capacity() const;
  /// The same for the bump list and the large list on their own.
  size_t bumpCapacity() const { return listCapacity(head_); }
  size_t largeCapacity() const { return listCapacity(large_); }

  /// Requests of at least this many bytes go to the large list.
  static constexpr size_t kLargeRequest = size_t{1} << 20;

  Allocator child() const { return child_; }

  /// This arena seen as an Allocator, so another arena can draw on it.
  Allocator asAllocator();

 private:
  struct Block {
    Block* prev;
    size_t size;  // whole block, header included
    size_t used;  // bytes used after the header
  };
  static constexpr size_t kHeader = sizeof(Block);
  static constexpr size_t kMinBlock = 16 * 1024;

  Block* newBlock(size_t min_usable);
  void* allocLarge(size_t size, size_t align);
  void* take(Block* b, size_t offset, size_t size);
  Block* resetList(Block* newest, size_t keep);
  static size_t listCapacity(const Block* newest);
  struct Keeps {
    size_t bump;
    size_t large;
  };
  /// What reset(budget) keeps of each list: the bump list's blocks first.
  Keeps keptBytes(size_t budget) const;
  static char* blockData(Block* b) { return reinterpret_cast<char*>(b) + kHeader; }

  Allocator child_{};
  size_t retention_ = 0;
  Block* head_ = nullptr;        // newest bump block
  Block* large_ = nullptr;       // newest dedicated block
  Block* last_block_ = nullptr;  // the block holding last_
  const void* last_ = nullptr;
  size_t last_size_ = 0;
};

/// A growable array in an arena: pointer, length, capacity. Growth is in place
/// when the array is the arena's most recent allocation, else a copy; a
/// pointer into the array does not survive its growth.
template <typename T>
struct ArenaList {
  T* data = nullptr;
  uint32_t length = 0;
  uint32_t capacity = 0;

  /// Makes room for `needed` entries in all; a new capacity is
  /// needed + needed / 2 + slack.
  [[nodiscard]] ErrorCode reserve(Arena& arena, uint64_t needed, uint32_t slack) {
    if (needed <= capacity) return ErrorCode::none;
    uint64_t grown = needed + needed / 2 + slack;
    if (grown > 0xFFFFFFFFu) grown = 0xFFFFFFFFu;
    if (grown < needed) return ErrorCode::out_of_memory;
    return setCapacity(arena, static_cast<uint32_t>(grown));
  }

  /// Grows to exactly new_capacity entries (never shrinks).
  [[nodiscard]] ErrorCode setCapacity(Arena& arena, uint32_t new_capacity) {
    if (new_capacity <= capacity) return ErrorCode::none;
    if (uint64_t{new_capacity} * sizeof(T) > SIZE_MAX / 2) return ErrorCode::out_of_memory;
    size_t old_bytes = size_t{capacity} * sizeof(T);
    size_t new_bytes = size_t{new_capacity} * sizeof(T);
    if (data != nullptr && arena.resizeInPlace(data, old_bytes, new_bytes)) {
      capacity = new_capacity;
      return ErrorCode::none;
    }
    T* fresh = static_cast<T*>(arena.alloc(new_bytes, alignof(T)));
    if (fresh == nullptr) return ErrorCode::out_of_memory;
    if (length != 0) std::memcpy(fresh, data, size_t{length} * sizeof(T));
    // The old array is dead: a large one gives its pages back rather than
    // staying resident beside its copy until the arena is reset.
    if (data != nullptr && old_bytes >= Arena::kLargeRequest) arena.discard(data, old_bytes);
    data = fresh;
    capacity = new_capacity;
    return ErrorCode::none;
  }

  [[nodiscard]] ErrorCode push(Arena& arena, const T& value, uint32_t slack = 32) {
    if (length == capacity) {
      ErrorCode e = reserve(arena, uint64_t{length} + 1, slack);
      if (e != ErrorCode::none) return e;
    }
    data[length++] = value;
    return ErrorCode::none;
  }

  T& operator[](uint32_t i) { return data[i]; }
  const T& operator[](uint32_t i) const { return data[i]; }
  T* begin() { return data; }
  T* end() { return data + length; }
  const T* begin() const { return data; }
  const T* end() const { return data + length; }
};

}  // namespace zelk
