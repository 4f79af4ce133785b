// The analyzer's name hash: 64 bits over a name's bytes. Its top six bits
// pick a scope's filter bit and its low half goes into the name tables'
// buckets; the binding hashes top-level names the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zelk {

namespace name_hash_detail {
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
inline uint64_t mum(uint64_t x, uint64_t y) {
  unsigned __int128 product = static_cast<unsigned __int128>(x) * y;
  return static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
}
}  // namespace name_hash_detail

inline uint64_t nameHash(const char* text, size_t n) {
  using namespace name_hash_detail;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  uint64_t a = 0;
  uint64_t b = 0;
  if (n >= 8) {
    a = load64(p);
    b = load64(p + n - 8);
    if (n >= 17) {
      size_t words = ((n - 17) >> 3) + 1;
      for (size_t i = 0; i < words; ++i) a = mum(a ^ load64(p + 8 + 8 * i), 0x8EBC6AF09C88C6E3ull);
    }
  } else if (n >= 4) {
    a = load32(p);
    b = load32(p + n - 4);
  } else if (n > 0) {
    a = uint64_t{p[0]} | uint64_t{p[n / 2]} << 8 | uint64_t{p[n - 1]} << 16;
  }
  return mum(n ^ b ^ 0xE7037ED1A0B428DBull, a ^ 0xA0761D6478BD642Full);
}
inline uint64_t nameHash(std::string_view text) { return nameHash(text.data(), text.size()); }

/// Byte equality of two names of length n, without a library call for the
/// short names that are most of them.
inline bool sameNameBytes(const char* a, const char* b, size_t n) {
  using namespace name_hash_detail;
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
