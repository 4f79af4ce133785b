// The string pool: decoded texts stored once each, named by offsets past the
// source. Entries live in an open-addressing set (linear probing, 7-bit tags,
// at most 80% full) keyed by the Wyhash of the text.
#include <bit>
#include <cstring>

#include "zelk/tree/tree.h"

namespace zelk {
namespace {

// Wyhash (final version 4), written out here because it is a few lines and
// the pool needs its exact probing behaviour.
constexpr uint64_t kSecret[4] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                                 0x589965cc75374cc3ull};

// Multiplies the two 64-bit values into a 128-bit product, then leaves the low half in a and the
// high half in b.
inline void mum(uint64_t& a, uint64_t& b) {
  __uint128_t r = static_cast<__uint128_t>(a) * b;
  a = static_cast<uint64_t>(r);
  b = static_cast<uint64_t>(r >> 64);
}
// Folds the full 128-bit product back to 64 bits by XOR-ing its two halves.
inline uint64_t mix(uint64_t a, uint64_t b) {
  mum(a, b);
  return a ^ b;
}
// Little-endian loads, whatever the host.
inline uint64_t read8(const uint8_t* p) {
  // Both branches put p[0] in the lowest byte. The loop below builds from p[7] down, so the result
  // matches on any host.
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline uint64_t read4(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24;
}
// Reads the first, middle and last byte for lengths 1 to 3. For k = 1 all three are p[0]; for k =
// 2 they are p[0], p[1], p[1]; for k = 3 they are p[0], p[1], p[2].
inline uint64_t read3(const uint8_t* p, size_t k) {
  return (uint64_t{p[0]} << 16) | (uint64_t{p[k >> 1]} << 8) | p[k - 1];
}

constexpr uint32_t kMinSetCapacity = 8;

uint32_t maxEntries(uint32_t capacity) { return static_cast<uint32_t>(uint64_t{capacity} * 80 / 100); }

// Setting 0x80 makes a tag never 0, the empty marker. The start index takes the hash's low bits
// and the tag its top 7 bits, so the tag still filters entries that share a start slot.
uint8_t tagOf(uint64_t hash) { return static_cast<uint8_t>(0x80 | (hash >> 57)); }

std::string_view entryText(const StringPool& pool, StringPoolSlot slot) {
  return textOf(pool, StringRef{slot.start, slot.end});
}

// The slot holding this text, or the empty slot that ended the probe.
uint32_t probe(const StringPool& pool, const char* text, size_t length, uint64_t hash, bool& found) {
  // The mask works only because capacity is a power of two. Callers must not probe a set of
  // capacity 0. The 80% cap keeps at least one tag 0, so the loop always ends.
  uint32_t mask = pool.capacity - 1;
  uint32_t i = static_cast<uint32_t>(hash) & mask;
  uint8_t tag = tagOf(hash);
  for (;;) {
    uint8_t t = pool.tags[i];
    if (t == 0) {
      found = false;
      return i;
    }
    // A differing tag rules an entry out without reading its text. An equal tag still needs the
    // size and byte compare.
    if (t == tag) {
      std::string_view s = entryText(pool, pool.slots[i]);
      if (s.size() == length && (length == 0 || std::memcmp(s.data(), text, length) == 0)) {
        found = true;
        return i;
      }
    }
    i = (i + 1) & mask;
  }
}

}  // namespace

uint64_t wyhash(const void* data, size_t length, uint64_t seed) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  seed ^= mix(seed ^ kSecret[0], kSecret[1]);
  uint64_t a;
  uint64_t b;
  if (length <= 16) {
    if (length >= 4) {
      // For 4 to 16 bytes, (length >> 3) << 2 is 0 below 8 and 4 from 8. Four overlapping 4-byte
      // reads then cover every byte. For length 12 they read bytes 0-3, 4-7, 8-11 and 4-7.
      a = (read4(p) << 32) | read4(p + ((length >> 3) << 2));
      b = (read4(p + length - 4) << 32) | read4(p + length - 4 - ((length >> 3) << 2));
    } else if (length > 0) {
      a = read3(p, length);
      b = 0;
    } else {
      a = b = 0;
    }
  } else {
    size_t i = length;
    // Three independent lanes take 48 bytes per round. They are merged into seed once the input
    // runs short.
    if (i >= 48) {
      uint64_t see1 = seed;
      uint64_t see2 = seed;
      do {
        seed = mix(read8(p) ^ kSecret[1], read8(p + 8) ^ seed);
        see1 = mix(read8(p + 16) ^ kSecret[2], read8(p + 24) ^ see1);
        see2 = mix(read8(p + 32) ^ kSecret[3], read8(p + 40) ^ see2);
        p += 48;
        i -= 48;
      } while (i >= 48);
      seed ^= see1 ^ see2;
    }
    while (i > 16) {
      seed = mix(read8(p) ^ kSecret[1], read8(p + 8) ^ seed);
      i -= 16;
      p += 16;
    }
    // After the loops, i is between 0 and 16, and these reads take the last 16 bytes of the input,
    // overlapping bytes already consumed. For length 20, one 16-byte round leaves i = 4, so a is
    // bytes 4-11 and b is bytes 12-19.
    a = read8(p + i - 16);
    b = read8(p + i - 8);
  }
  a ^= kSecret[1];
  b ^= seed;
  mum(a, b);
  return mix(a ^ kSecret[0] ^ length, b ^ kSecret[1]);
}

ErrorCode growStringPool(StringPool& pool, Arena& arena, uint32_t new_capacity) {
  // Refuses a zero or non-power-of-two capacity, or one whose 80% limit cannot hold the current
  // entries. With 6 entries, 4 is refused because maxEntries(4) is 3. Nothing is changed on
  // refusal.
  if (new_capacity == 0 || (new_capacity & (new_capacity - 1)) != 0 || maxEntries(new_capacity) < pool.count) {
    return ErrorCode::out_of_memory;
  }
  size_t slot_bytes = size_t{new_capacity} * sizeof(StringPoolSlot);
  void* block = arena.alloc(slot_bytes + new_capacity, alignof(StringPoolSlot));
  if (block == nullptr) return ErrorCode::out_of_memory;
  auto* slots = static_cast<StringPoolSlot*>(block);
  uint8_t* tags = static_cast<uint8_t*>(block) + slot_bytes;
  std::memset(tags, 0, new_capacity);
  uint32_t mask = new_capacity - 1;
  for (uint32_t i = 0; i < pool.capacity; ++i) {
    if (pool.tags[i] == 0) continue;
    std::string_view s = entryText(pool, pool.slots[i]);
    // Slots keep only offsets, so each hash is recomputed from the text. The bytes do not move
    // here, so every old reference still reads.
    uint64_t hash = wyhash(s.data(), s.size());
    uint32_t j = static_cast<uint32_t>(hash) & mask;
    while (tags[j] != 0) j = (j + 1) & mask;
    tags[j] = tagOf(hash);
    slots[j] = pool.slots[i];
  }
  pool.slots = slots;
  pool.tags = tags;
  pool.capacity = new_capacity;
  pool.remaining = maxEntries(new_capacity) - pool.count;
  return ErrorCode::none;
}

StringResult internString(Tree& tree, const char* text, size_t length) {
  // The empty text never enters the set or the byte list, so an unused pool keeps capacity 0.
  if (length == 0) return {{0, 0}, ErrorCode::none};
  StringPool& pool = tree.strings;
  uint64_t hash = wyhash(text, length);

  // Growth comes before the probe, even for a text already present, because the slot the probe
  // returns must stay valid for the insert. With count 6, want is 7 * 100 / 80 = 8, and the
  // doubling stops at 16. For the first text, want is 1, so the capacity is 8.
  if (pool.remaining == 0) {
    uint64_t want = (uint64_t{pool.count} + 1) * 100 / 80;
    uint64_t capacity = kMinSetCapacity;
    while (capacity <= want) capacity <<= 1;
    ErrorCode e = capacity > 0x80000000u ? ErrorCode::out_of_memory
                                         : growStringPool(pool, tree.arena, static_cast<uint32_t>(capacity));
    // A full set that cannot grow can still answer for a text already interned; only a new text
    // fails.
    if (e != ErrorCode::none) {
      bool found = false;
      if (pool.capacity != 0) {
        uint32_t i = probe(pool, text, length, hash, found);
        if (found) return {{pool.slots[i].start, pool.slots[i].end}, ErrorCode::none};
      }
      return {{0, 0}, e};
    }
  }

  bool found = false;
  uint32_t slot = probe(pool, text, length, hash, found);
  if (found) return {{pool.slots[slot].start, pool.slots[slot].end}, ErrorCode::none};

  // A reference is two 32-bit offsets past the source: refuse a text whose
  // end would not fit rather than let it wrap onto other text.
  uint64_t start = uint64_t{pool.base_length} + pool.bytes.length;
  uint64_t end = start + length;
  // An end of exactly 0xFFFFFFFF is still accepted.
  if (end > 0xFFFFFFFFu) return {{0, 0}, ErrorCode::out_of_memory};
  ErrorCode e = pool.bytes.reserve(tree.arena, uint64_t{pool.bytes.length} + length, 128);
  if (e != ErrorCode::none) return {{0, 0}, e};
  // Reserving may move the byte list, so views from earlier textOf calls into the pool may no
  // longer be valid.
  std::memcpy(pool.bytes.data + pool.bytes.length, text, length);
  pool.bytes.length += static_cast<uint32_t>(length);

  StringRef ref{static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
  // Nothing has touched the set since the probe, so this slot is still the empty one that ended
  // it.
  pool.tags[slot] = tagOf(hash);
  pool.slots[slot] = StringPoolSlot{ref.start, ref.end};
  ++pool.count;
  // When remaining reaches 0, the next call grows the set first.
  --pool.remaining;
  return {ref, ErrorCode::none};
}

}  // namespace zelk
