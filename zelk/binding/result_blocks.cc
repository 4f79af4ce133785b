// The pool of result blocks.
#include "zelk/binding/result_blocks.h"

#include <bit>
#include <cstring>

#include "zelk/binding/page_memory.h"

namespace zelk {

// constinit makes the pool zero initialised at load, with no constructor to run in any order.
constinit ResultBlockPool g_result_blocks;

// Reads the capacity that mapResultBlock stored kHeaderBytes before the data pointer.
ResultBlock ResultBlock::at(void* data) {
  auto* bytes = static_cast<uint8_t*>(data);
  size_t capacity;
  std::memcpy(&capacity, bytes - kHeaderBytes, sizeof capacity);
  return ResultBlock{bytes, capacity};
}

// Below the huge-page size, 300 KiB has bit_floor 256 KiB and a step of 32 KiB; 300 KiB + 64
// rounds up to 320 KiB, giving 320 KiB - 64. `size | 1` gives size 0 a step of one page.
size_t resultBlockCapacity(size_t size) {
  if (size >= kHugePageSize) {
    // The mapping starts on a huge page, and so the header does: the
    // capacity leaves it room in the last one.
    size_t whole = size + ResultBlock::kHeaderBytes;
    // When adding the header or the rounding would wrap, size is returned unchanged rather than a
    // wrapped value.
    if (whole < size || whole > SIZE_MAX - kHugePageSize) return size;
    // The mask rounds correctly only for a power-of-two kHugePageSize; 2 MiB plus the header
    // rounds to 4 MiB, giving 4 MiB - 64.
    return ((whole + kHugePageSize - 1) & ~(kHugePageSize - 1)) - ResultBlock::kHeaderBytes;
  }
  size_t step = std::bit_floor(size | 1) / 8;
  if (step < kPageSize) step = kPageSize;
  return (size + ResultBlock::kHeaderBytes + step - 1) / step * step - ResultBlock::kHeaderBytes;
}

ResultBlock mapResultBlock(size_t capacity) {
  if (capacity > SIZE_MAX - ResultBlock::kHeaderBytes) return {};
  auto* memory = static_cast<uint8_t*>(mapPages(capacity + ResultBlock::kHeaderBytes));
  if (memory == nullptr) return {};
  // The capacity is stored at the start of the mapping, which is how at() finds it from the data
  // pointer alone.
  std::memcpy(memory, &capacity, sizeof capacity);
  return ResultBlock{memory + ResultBlock::kHeaderBytes, capacity};
}

void unmapResultBlock(ResultBlock block) {
  if (block.data != nullptr)
    unmapPages(block.data - ResultBlock::kHeaderBytes, block.capacity + ResultBlock::kHeaderBytes);
}

ResultBlock ResultBlockPool::take(size_t size) {
  // The lock is tried once; when it is busy the caller gets no block and makes a plain buffer.
  if (!lock.tryLock()) return {};
  uint32_t best = count;
  for (uint32_t i = 0; i < count; ++i) {
    size_t c = slots[i].capacity;
    // Picks the smallest block that fits without wasting more than half: a block of 4 MiB - 64
    // serves sizes from 2 MiB - 32 up to its capacity.
    if (c >= size && c / 2 <= size && (best == count || c < slots[best].capacity)) best = i;
  }
  if (best != count) {
    ResultBlock block = slots[best];
    // The last slot fills the gap, so slot order is not kept.
    slots[best] = slots[--count];
    idle -= block.capacity;
    lent.fetch_add(block.capacity, std::memory_order_relaxed);
    lent_blocks.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    return block;
  }
  // A fresh block: idle ones that did not fit make room for it.
  const size_t capacity = resultBlockCapacity(size);
  ResultBlock evicted[kSlots];
  uint32_t evicted_count = 0;
  bool fits = false;
  size_t out = lent.load(std::memory_order_relaxed);
  uint32_t out_blocks = lent_blocks.load(std::memory_order_relaxed);
  // Only lent blocks are checked against the budget and slot count, because idle ones can be
  // evicted to make room.
  if (capacity <= kBudget && out <= kBudget - capacity && out_blocks < kSlots) {
    // Evicts from the end, the last given first, until idle + lent + capacity fits kBudget and
    // lent + idle blocks leave a slot; with no idle blocks left, the check above already holds.
    while (idle > kBudget - capacity - out || out_blocks + count >= kSlots) {
      evicted[evicted_count] = slots[--count];
      idle -= evicted[evicted_count++].capacity;
    }
    // Counted as lent before the lock is let go, so that two calls never
    // both spend the same room.
    lent.fetch_add(capacity, std::memory_order_relaxed);
    lent_blocks.fetch_add(1, std::memory_order_relaxed);
    fits = true;
  }
  lock.unlock();
  // Unmapping happens after the lock is released, keeping the lock held briefly.
  for (uint32_t i = 0; i < evicted_count; ++i) unmapResultBlock(evicted[i]);
  if (!fits) return {};
  ResultBlock block = mapResultBlock(capacity);
  // The mapping failed, so the room reserved under the lock is returned.
  if (block.data == nullptr) {
    lent.fetch_sub(capacity, std::memory_order_relaxed);
    lent_blocks.fetch_sub(1, std::memory_order_relaxed);
  }
  return block;
}

void ResultBlockPool::give(ResultBlock block) {
  if (block.data == nullptr) return;
  // The lent counts drop first, even when the block is then unmapped because the lock is busy or
  // every slot is full.
  lent.fetch_sub(block.capacity, std::memory_order_relaxed);
  lent_blocks.fetch_sub(1, std::memory_order_relaxed);
  if (lock.tryLock()) {
    if (count < kSlots) {
      slots[count++] = block;
      idle += block.capacity;
      lock.unlock();
      return;
    }
    lock.unlock();
  }
  unmapResultBlock(block);
}

}  // namespace zelk
