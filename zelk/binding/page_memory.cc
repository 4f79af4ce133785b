// The platform's mapping calls (mmap, munmap and, on Linux, mremap).
#include "zelk/binding/page_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace zelk {
namespace {

// Refuses sizes where adding kPageSize - 1 would overflow. The mask works because kPageSize is a
// power of two: 1 gives 4096, 4096 stays 4096, and 4097 gives 8192.
bool roundToPages(size_t size, size_t* rounded) {
  if (size > SIZE_MAX - (kPageSize - 1)) return false;
  *rounded = (size + kPageSize - 1) & ~(kPageSize - 1);
  return true;
}

// A fresh mapping starts on a page boundary, which meets any alignment up to kPageSize; larger
// alignments are refused.
void* pageAlloc(void*, size_t size, size_t align) {
  if (align > kPageSize) return nullptr;
  return mapPages(size);
}
bool pageResize(void*, void* ptr, size_t old_size, size_t new_size) {
  return resizePagesInPlace(ptr, old_size, new_size);
}
void pageFree(void*, void* ptr, size_t size) { unmapPages(ptr, size); }
void pageDiscard(void*, void* ptr, size_t size) { discardPages(ptr, size); }

// Aggregate initialization is positional, so these follow the member order of AllocatorVTable.
constexpr AllocatorVTable kPageVTable = {pageAlloc, pageResize, pageFree, pageDiscard};

}  // namespace

void* mapPages(size_t size) {
  size_t rounded;
  // A zero size and an unroundable size both give nullptr.
  if (size == 0 || !roundToPages(size, &rounded)) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Big blocks (node stores, large texts) are written once from front to
  // back: on huge pages that costs one fault per 2 MiB instead of one per
  // page. Map one huge page more, trim to a huge-page boundary, so the whole
  // block can be backed that way.
  if (rounded >= kHugePageSize && rounded <= SIZE_MAX - kHugePageSize) {
    void* raw = mmap(nullptr, rounded + kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + kHugePageSize - 1) & ~uintptr_t{kHugePageSize - 1};
    if (aligned != start) (void)munmap(raw, aligned - start);
    // Together the head and tail trims always total one huge page. With start 0x1000 past a
    // boundary, the head is 0x1FF000 and the tail is 0x1000. With start already aligned, the head
    // is 0 and the whole extra huge page is the tail.
    size_t tail = (start + rounded + kHugePageSize) - (aligned + rounded);
    if (tail != 0) (void)munmap(reinterpret_cast<void*>(aligned + rounded), tail);
    void* p = reinterpret_cast<void*>(aligned);
    (void)madvise(p, rounded, MADV_HUGEPAGE);  // advice only: a refusal leaves small pages
    return p;
  }
#endif
  void* p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void unmapPages(void* pages, size_t size) {
  size_t rounded;
  // Rounds the same way mapPages did, so the trimmed huge-page mapping is unmapped in full.
  if (pages == nullptr || size == 0 || !roundToPages(size, &rounded)) return;
  (void)munmap(pages, rounded);
}

bool resizePagesInPlace(void* pages, size_t old_size, size_t new_size) {
  size_t old_rounded, new_rounded;
  if (new_size == 0 || !roundToPages(old_size, &old_rounded) || !roundToPages(new_size, &new_rounded)) return false;
  if (new_rounded == old_rounded) return true;
  if (new_rounded < old_rounded) {
    // Shrinking unmaps only the tail pages, so the start address stays valid.
    return munmap(static_cast<char*>(pages) + new_rounded, old_rounded - new_rounded) == 0;
  }
#if defined(__linux__)
  // With no flags mremap may not move the mapping, so it fails when the pages after it are taken.
  if (mremap(pages, old_rounded, new_rounded, 0) == MAP_FAILED) return false;
#if defined(MADV_HUGEPAGE)
  // Advised again so the grown part can be backed by huge pages too.
  if (new_rounded >= kHugePageSize) (void)madvise(pages, new_rounded, MADV_HUGEPAGE);
#endif
  return true;
#else
  // Elsewhere growing in place is never possible; only shrinking and equal sizes succeed.
  return false;
#endif
}

void adviseHugePages(void* bytes, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  uintptr_t start = reinterpret_cast<uintptr_t>(bytes);
  if (size < kHugePageSize || start > UINTPTR_MAX - size) return;
  // Rounds the start up and the end down to huge-page boundaries. With start 0x1000 and size 4
  // MiB, first is 0x200000 and last is 0x400000, so one huge page is advised.
  uintptr_t first = (start + kHugePageSize - 1) & ~uintptr_t{kHugePageSize - 1};
  uintptr_t last = (start + size) & ~uintptr_t{kHugePageSize - 1};
  if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)bytes;
  (void)size;
#endif
}

void discardPages(void* bytes, size_t size) {
  uintptr_t start = reinterpret_cast<uintptr_t>(bytes);
  if (size < kPageSize || start > UINTPTR_MAX - size) return;
  uintptr_t first = (start + kPageSize - 1) & ~uintptr_t{kPageSize - 1};
  uintptr_t last = (start + size) & ~uintptr_t{kPageSize - 1};
  // MADV_DONTNEED on private anonymous pages makes them read back as zeros.
  if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// The context pointer is null because every page function ignores its first argument.
Allocator pageAllocator() { return Allocator{nullptr, &kPageVTable}; }

}  // namespace zelk
