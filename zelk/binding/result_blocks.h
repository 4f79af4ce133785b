// Warm memory for large result buffers. A large result is written into a
// block from this pool and handed to JavaScript as an external ArrayBuffer;
// the buffer's finalizer gives the block back. Fresh memory costs a page
// fault per page the writer touches, which for a result of tens of
// megabytes is a good part of the call; a block used before costs none.
//
// A block stays with its ArrayBuffer for as long as JavaScript can reach
// it, so results kept alive stay valid. Finalizers run on the thread of the
// JavaScript environment that owns the buffer, some time after the engine
// collected it (Node.js runs them from its event loop), so blocks come back
// on any thread and late: the pool is shared behind a bounded spin lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "zelk/binding/spin_lock.h"

namespace zelk {

/// A block's memory: the header, then the result bytes.
struct ResultBlock {
  /// Before the result bytes: the capacity, so that a finalizer, which
  /// is given only the data pointer, can give the whole block back.
  static constexpr size_t kHeaderBytes = 64;  // keeps the result 64-byte aligned

  uint8_t* data = nullptr;  // result bytes
  size_t capacity = 0;

  /// The block whose result bytes start at `data`.
  static ResultBlock at(void* data);
};

/// The blocks of the pool: lent ones (held by an ArrayBuffer) and idle ones
/// together, at most kSlots blocks and kBudget bytes. A call that would go
/// past either gets no block and makes a plain ArrayBuffer instead: a loop
/// that never yields to the event loop gets none of its blocks back until
/// it ends, and a fresh block per call would only be cold memory that the
/// pool could not keep. Zero initialised, never torn down.
struct ResultBlockPool {
  /// Results smaller than this are plain ArrayBuffers: the engine's own
  /// allocator serves them from memory it used before, and an external
  /// buffer costs a finalizer that runs late. Measured in loops of calls
  /// (bench/parse.js, repeated runs), pooled results from 256 KiB to 2 MiB
  /// were slower than plain ones (lodash.js, 1.5 MiB results: 0.6 to 0.85
  /// times the speed), while from 2 MiB on, where a block is whole huge
  /// pages, pooling pays (results of 3 to 47 MiB: about 1.05 to 1.2 times).
  static constexpr size_t kMinResult = size_t{2} << 20;
  static constexpr uint32_t kSlots = 8;
  static constexpr size_t kBudget = size_t{128} << 20;

  std::atomic<size_t> lent{0};           // capacity of the blocks out with a buffer
  std::atomic<uint32_t> lent_blocks{0};  // and their number
  uint32_t count = 0;                    // guarded by lock: idle blocks
  size_t idle = 0;                       // guarded by lock: the idle blocks' capacity
  SpinLock lock;
  ResultBlock slots[kSlots] = {};

  /// The smallest idle block that holds `size` bytes without wasting more
  /// than half of itself, or a fresh one (idle blocks that do not fit are
  /// unmapped to make room); a block without data when the budget or the
  /// kernel refuses, or the lock stays busy.
  ResultBlock take(size_t size);

  /// Takes a lent block back: kept idle while a slot is free, else unmapped.
  void give(ResultBlock block);
};

/// The pool the JavaScript functions share.
extern ResultBlockPool g_result_blocks;

/// The capacity a fresh block for `size` result bytes gets: sizes round up
/// to a step of an eighth of their power of two (whole huge pages from
/// 2 MiB on), so that results of similar sizes share blocks.
size_t resultBlockCapacity(size_t size);

/// Maps a fresh block; a block without data when the kernel refuses.
ResultBlock mapResultBlock(size_t capacity);
void unmapResultBlock(ResultBlock block);

}  // namespace zelk
