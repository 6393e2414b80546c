// The clock: the coarse count the display's throttle reads agrees with the fine one (the same
// milliseconds on the same base: never ahead of it, behind it by about a tick of the system's
// clock), and both follow the virtual clock of the tests.
#include "platform/host/clock.h"

#include <gtest/gtest.h>

namespace kavix {
namespace {

TEST(Clock, TheCoarseCountIsNeverAheadOfTheFineOneAndAtMostATickBehind) {
  useVirtualClock(false);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t before = monotonicMs();
    const std::uint64_t coarse = coarseMonotonicMs();
    const std::uint64_t after = monotonicMs();
    // Read between the two fine counts: at most the fine count read after it, and at least the
    // one read before it less a tick (10 ms at 100 ticks a second, the slowest kernels; the
    // bound leaves room for a kernel that updates its coarse time late).
    ASSERT_LE(coarse, after);
    ASSERT_GE(coarse + 100, before);
  }
}

TEST(Clock, BothCountsFollowTheVirtualClock) {
  useVirtualClock(true);
  const std::uint64_t start = monotonicMs();
  EXPECT_EQ(coarseMonotonicMs(), start);
  advanceVirtualClock(30);
  EXPECT_EQ(monotonicMs(), start + 30);
  EXPECT_EQ(coarseMonotonicMs(), start + 30);
  useVirtualClock(false);
}

}  // namespace
}  // namespace kavix
