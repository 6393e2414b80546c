// Time: a count of seconds for time-outs, and delays that really sleep.
//
// Tests switch to a virtual clock: delays then advance it without sleeping, and `timeCount`
// reads it, so a ten-second time-out is tested in no time.
#pragma once

#include <cstdint>

namespace kavix {

// Seconds since some fixed point (32-bit, wraps).
std::uint32_t timeCount();

// Milliseconds since some fixed point (monotonic).
std::uint64_t monotonicMs();
// The same count read from the system's coarse clock: a few milliseconds behind at times, but
// far cheaper to read (the display's throttle asks it at every change of the screen). Only
// compared with itself.
std::uint64_t coarseMonotonicMs();

// Waits that many milliseconds (draws the screen first).
void sleepMs(int milliseconds);

// Virtual clock for tests: on, off, and moving it on by hand.
void useVirtualClock(bool on);
bool virtualClockInUse();
void advanceVirtualClock(std::uint64_t milliseconds);

}  // namespace kavix
