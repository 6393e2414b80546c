/*
 * Reads monotonic milliseconds and seconds and sleeps, unless useVirtualClock has turned on the
 * virtual clock; then every read returns virtualMs and sleeps only add to it.
 */
#include "platform/host/clock.h"

#include <time.h>

#include <chrono>
#include <thread>

#include "platform/pc/display.h"

namespace kavix {

namespace {
bool virtualOn = false;
std::uint64_t virtualMs = 0;
}  // namespace

std::uint64_t monotonicMs() {
  if (virtualOn) return virtualMs;
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t coarseMonotonicMs() {
  if (virtualOn) return virtualMs;
  timespec now{};
  // If the coarse clock cannot be read, the steady clock's count is returned instead.
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) return monotonicMs();
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

// The cast keeps the low 32 bits of the seconds, so the count wraps.
std::uint32_t timeCount() { return static_cast<std::uint32_t>(monotonicMs() / 1000); }

void sleepMs(int milliseconds) {
  // The screen is drawn even for a zero or negative wait.
  displayBeforeWait();
  if (milliseconds <= 0) return;
  if (virtualOn) {
    virtualMs += static_cast<std::uint64_t>(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void useVirtualClock(bool on) {
  virtualOn = on;
  // Each switch, on or off, resets the count, so timeCount then reads 1000.
  virtualMs = 1000000;
}

bool virtualClockInUse() { return virtualOn; }

void advanceVirtualClock(std::uint64_t milliseconds) { virtualMs += milliseconds; }

}  // namespace kavix
