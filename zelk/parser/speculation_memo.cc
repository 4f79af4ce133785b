// The failed-speculation memo: a hash set of 43-bit keys with open
// addressing and linear probing, at most 80% full. Nested parentheses reach
// the same arrow attempt again and again; a remembered failure then costs
// one probe instead of a second parse. The set only grows; its old slots stay
// in the arena, which never frees piecemeal.
#include "zelk/parser/speculation.h"
#include "zelk/tree/keyed_hash.h"

namespace zelk {
namespace {

constexpr uint64_t kKeyMask = (uint64_t{1} << 43) - 1;
constexpr uint64_t kOccupied = uint64_t{1} << 63;

uint32_t slotOf(uint64_t key, uint32_t capacity) {
  // Keyed, so that where a source places its failed attempts does not decide
  // which of them share a run of slots.
  return static_cast<uint32_t>(keyedIndexHash(key, hashKey())) & (capacity - 1);
}

/// The slot holding the key, or the empty slot where it would go.
uint32_t probe(const SpeculationMemo& memo, uint64_t key) {
  uint32_t mask = memo.capacity - 1;
  uint32_t i = slotOf(key, memo.capacity);
  while (memo.slots[i] != 0 && memo.slots[i] != (key | kOccupied)) i = (i + 1) & mask;
  return i;
}

bool contains(const SpeculationMemo& memo, uint64_t key) {
  return memo.capacity != 0 && memo.slots[probe(memo, key)] != 0;
}

ErrorCode grow(Parser& p) {
  SpeculationMemo& memo = p.failed_speculations;
  uint64_t wanted = (uint64_t{memo.count} + 1) * 100 / 80;
  uint64_t capacity = 8;
  while (capacity <= wanted) capacity <<= 1;
  if (capacity > (uint64_t{1} << 31)) return ErrorCode::out_of_memory;
  auto* slots = p.tree.arena.allocArray<uint64_t>(capacity);
  if (slots == nullptr) return ErrorCode::out_of_memory;
  for (uint64_t i = 0; i < capacity; ++i) slots[i] = 0;
  SpeculationMemo fresh{slots, static_cast<uint32_t>(capacity), memo.count};
  for (uint32_t i = 0; i < memo.capacity; ++i) {
    if (memo.slots[i] != 0) fresh.slots[probe(fresh, memo.slots[i] & kKeyMask)] = memo.slots[i];
  }
  memo = fresh;
  return ErrorCode::none;
}

}  // namespace

uint64_t speculationKey(const Parser& p, uint32_t start, uint8_t code_low, uint8_t code_high) {
  return (uint64_t{code_low} & 3) | (uint64_t{start} << 2) | (uint64_t{p.context_flags & 0x1Fu} << 34) |
         (uint64_t{p.type_context_flags & 0x03u} << 39) | ((uint64_t{code_high} & 3) << 41);
}

bool hasFailedSpeculation(const Parser& p, uint64_t key) { return contains(p.failed_speculations, key & kKeyMask); }

ErrorCode rememberFailedSpeculation(uint64_t key, Parser& p) {
  key &= kKeyMask;
  SpeculationMemo& memo = p.failed_speculations;
  if ((uint64_t{memo.count} + 1) * 100 > uint64_t{memo.capacity} * 80) {
    if (ErrorCode e = grow(p); e != ErrorCode::none) return contains(memo, key) ? ErrorCode::none : e;
  }
  uint32_t i = probe(memo, key);
  if (memo.slots[i] == 0) {
    memo.slots[i] = key | kOccupied;
    ++memo.count;
  }
  return ErrorCode::none;
}

}  // namespace zelk
