// The analyzer's name hash: 64 bits over a name's bytes. Its top six bits
// pick a scope's filter bit and its low half goes into the name tables'
// buckets; the binding hashes top-level names the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "zelk/tree/keyed_hash.h"

namespace zelk {

/// The hash of a name, keyed per process (see keyed_hash.h): a source
/// cannot pick names that crowd one bucket or one filter bit.
inline uint64_t nameHash(const char* text, size_t n) { return keyedTextHash(text, n, hashKey()); }
inline uint64_t nameHash(std::string_view text) { return nameHash(text.data(), text.size()); }
/// The same with the key at hand, for loops that hash many names.
inline uint64_t nameHash(std::string_view text, const HashKey& key) {
  return keyedTextHash(text.data(), text.size(), key);
}

/// Byte equality of two names of length n, without a library call for the
/// short names that are most of them.
inline bool sameNameBytes(const char* a, const char* b, size_t n) {
  using keyed_hash_detail::load32;
  using keyed_hash_detail::load64;
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    return load64(x) == load64(y) && load64(x + n - 8) == load64(y + n - 8);
  }
  if (n >= 4) return load32(x) == load32(y) && load32(x + n - 4) == load32(y + n - 4);
  for (size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace zelk
