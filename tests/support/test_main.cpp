#include <gtest/gtest.h>

#include "platform/host/clock.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Delays advance a virtual clock in tests instead of sleeping.
  kavix::useVirtualClock(true);
  return RUN_ALL_TESTS();
}
