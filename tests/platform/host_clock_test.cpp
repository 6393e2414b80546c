// The host's local clock: a fixed moment is answered until it is taken away, and the host's own
// answer follows the wall clock from one second to the next (the second it keeps is never stale).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/host/environment.h"

namespace kavix {
namespace {

bool sameMoment(const HostLocalTime& a, const HostLocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

// hostLocalNow and localTimeOf(hostNow()) read within one second of the wall clock; false when
// the wall clock moved on between the two reads.
bool readTogether(HostLocalTime& answer, HostLocalTime& wall, std::int64_t& second) {
  const std::int64_t before = hostNow();
  answer = hostLocalNow();
  second = hostNow();
  wall = localTimeOf(second);
  return before == second;
}

class HostClockTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHostLocalClock(); }
  void TearDown() override { resetHostLocalClock(); }
};

TEST_F(HostClockTest, AFixedMomentIsAnsweredUntilItIsTakenAway) {
  const HostLocalTime fixed{.year = 1995, .month = 1, .day = 3, .hour = 9, .minute = 30, .second = 15};
  fixHostLocalTime(fixed);
  EXPECT_TRUE(sameMoment(hostLocalNow(), fixed));
  EXPECT_TRUE(sameMoment(hostLocalNow(), fixed)) << "asked twice, the same moment";

  fixHostLocalTime(std::nullopt);
  HostLocalTime answer;
  HostLocalTime wall;
  std::int64_t second = 0;
  // The wall clock may tick between two reads: read again until both fall in one second.
  for (int attempt = 0; attempt < 5 && !readTogether(answer, wall, second); ++attempt) {
  }
  EXPECT_TRUE(sameMoment(answer, wall)) << "the host's clock again, not the fixed moment";
}

TEST_F(HostClockTest, TheHostsAnswerFollowsTheWallClockIntoTheNextSecond) {
  HostLocalTime first;
  HostLocalTime wall;
  std::int64_t firstSecond = 0;
  while (!readTogether(first, wall, firstSecond)) {
  }
  ASSERT_TRUE(sameMoment(first, wall));
  // Wait (up to a deadline of five seconds) for the wall clock's next second, then ask again:
  // the answer kept for the first second must not come back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (hostNow() == firstSecond && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(hostNow(), firstSecond) << "the wall clock did not move within five seconds";
  HostLocalTime next;
  std::int64_t nextSecond = 0;
  while (!readTogether(next, wall, nextSecond)) {
  }
  EXPECT_TRUE(sameMoment(next, wall));
  EXPECT_FALSE(sameMoment(next, first)) << "the second kept from before came back";
}

}  // namespace
}  // namespace kavix
