// The process's hash key.
#include "zelk/tree/keyed_hash.h"

#include <unistd.h>
#if defined(__APPLE__)
#include <sys/random.h>
#endif

#include <chrono>

namespace zelk {

HashKey drawHashKey() {
  HashKey key{};
  if (getentropy(key.words, sizeof key.words) == 0) return key;
  // No entropy source: the clock and where the stack and this code lie
  // still differ from run to run.
  using keyed_hash_detail::mum;
  uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= reinterpret_cast<uintptr_t>(&key) ^ (reinterpret_cast<uintptr_t>(&drawHashKey) << 17);
  seed ^= static_cast<uint64_t>(getpid()) << 40;
  for (uint64_t& word : key.words) {
    seed = mum(seed ^ 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull);
    word = seed;
  }
  return key;
}

}  // namespace zelk
