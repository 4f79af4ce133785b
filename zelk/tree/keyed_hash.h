// Hashes whose collisions an input cannot choose. Every table that input
// fills (declared names, references, export names, comment attachments,
// failed speculations) probes from one of these, mixed with a key drawn once
// per process from the system's entropy. Without the key nobody can tell in
// advance which names or node indexes share a bucket, so no input can build
// the long probe runs that make a table quadratic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelk {

struct HashKey {
  uint64_t words[4];
};

/// A fresh key from the system's entropy source (the clock and addresses
/// when that fails).
HashKey drawHashKey();

/// The process's key, drawn at first use.
inline const HashKey& hashKey() {
  static const HashKey key = drawHashKey();
  return key;
}

namespace keyed_hash_detail {
inline uint64_t load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;  // little-endian hosts only (x86-64, arm64)
}
inline uint64_t load32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
/// High half XOR low half of the 128-bit product: zero only when a factor
/// is, and every factor below carries a key word or the running state, so
/// no input can make it zero on purpose.
inline uint64_t mum(uint64_t x, uint64_t y) {
  unsigned __int128 product = static_cast<unsigned __int128>(x) * y;
  return static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
}
}  // namespace keyed_hash_detail

/// 64 bits over the n bytes of a text. Up to 16 bytes (most names) cost one
/// multiplication; longer texts one per 16 bytes, each word mixed with a key
/// word and the state so far, so repeated words neither cancel nor zero it.
inline uint64_t keyedTextHash(const char* text, size_t n, const HashKey& key) {
  using namespace keyed_hash_detail;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const uint64_t* k = key.words;
  uint64_t a = 0;
  uint64_t b = 0;
  if (n <= 16) {
    if (n >= 8) {
      a = load64(p);
      b = load64(p + n - 8);
    } else if (n >= 4) {
      a = load32(p);
      b = load32(p + n - 4);
    } else if (n > 0) {
      a = uint64_t{p[0]} << 16 | uint64_t{p[n / 2]} << 8 | p[n - 1];
    }
    return mum(a ^ k[0], b ^ k[1] ^ n);
  }
  uint64_t state = k[2] ^ n;
  for (size_t i = 0; n - i > 16; i += 16) state = mum(load64(p + i) ^ k[0], load64(p + i + 8) ^ state);
  return mum(load64(p + n - 16) ^ k[1], load64(p + n - 8) ^ state);
}

/// 64 bits over an integer (node indexes, symbols, positions).
inline uint64_t keyedIndexHash(uint64_t value, const HashKey& key) {
  using namespace keyed_hash_detail;
  // Two rounds: under one, about one key in seventy sends some family of
  // strided indexes (multiples of 2^20, say) into a few hundred slots.
  return mum(mum(value ^ key.words[2], key.words[3] | 1) ^ key.words[0], key.words[1] | 1);
}

}  // namespace zelk
