// Runs a scenario once per allocation it makes, refusing that allocation
// and every later one, and checks that the scenario reports out_of_memory
// exactly when something was refused and gives back every byte.
#pragma once

#include <gtest/gtest.h>

#include "zelk/testing/test_allocator.h"
#include "zelk/tree/base.h"

namespace zelk::testing {

/// `scenario(TestAllocator&)` returns the ErrorCode it ended with and must
/// release what it built. Returns the number of failure points tried.
template <typename Scenario>
uint64_t failAtEveryAllocation(Scenario&& scenario, const char* what) {
  for (uint64_t n = 0;; ++n) {
    TestAllocator allocator(n, true);
    ErrorCode result = scenario(allocator);
    EXPECT_EQ(allocator.liveBytes(), 0u) << what << ": leaked with allocation " << n << " refused";
    EXPECT_EQ(allocator.liveBlocks(), 0u) << what << ": leaked with allocation " << n << " refused";
    if (allocator.failures() == 0) {
      EXPECT_EQ(result, ErrorCode::none) << what << ": failed with nothing refused";
      return n;
    }
    EXPECT_EQ(result, ErrorCode::out_of_memory) << what << ": allocation " << n << " refused";
    if (n > 10000) {
      ADD_FAILURE() << what << ": too many allocations";
      return n;
    }
  }
}

}  // namespace zelk::testing
