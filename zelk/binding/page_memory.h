// Page-granular virtual memory for the call arenas. page_memory.cc is the only
// file that talks to the kernel's mapping calls, so another platform needs a
// new version of that one file only.
#pragma once

#include <cstddef>

#include "zelk/tree/arena.h"

namespace zelk {

inline constexpr size_t kPageSize = 4096;
/// Mappings of at least this size are asked to use huge pages and start on
/// a boundary of this size.
inline constexpr size_t kHugePageSize = size_t{2} << 20;

/// Maps `size` bytes (rounded up to whole pages) of zeroed, private,
/// read-write memory; nullptr when the kernel refuses.
void* mapPages(size_t size);

/// Unmaps what mapPages returned for `size`; a refusal is ignored.
void unmapPages(void* pages, size_t size);

/// Grows or shrinks a mapping without moving it; false when it cannot.
bool resizePagesInPlace(void* pages, size_t old_size, size_t new_size);

/// Asks for huge pages on the whole 2 MiB pages inside [bytes, bytes + size):
/// memory about to be written from end to end (a result buffer) then faults
/// once per 2 MiB. Advice only; the contents are untouched.
void adviseHugePages(void* bytes, size_t size);

/// Gives the whole pages inside [bytes, bytes + size) back to the system;
/// they stay mapped and read as zero when touched again. Partial pages at
/// either end are left as they are.
void discardPages(void* bytes, size_t size);

/// The calls above as an Allocator: the child of every call arena.
/// Alignment up to one page.
Allocator pageAllocator();

}  // namespace zelk
