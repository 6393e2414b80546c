// The host's environment, wall clock and time zone: what the program asks of them, in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavix {

// The value of the environment variable `name`; empty when it is not set (an empty value and no
// value are the same to the program).
std::string hostEnvironment(std::string_view name);

// The host's wall clock: whole seconds since 1970-01-01 00:00 UTC.
std::int64_t hostNow();

// A moment in the host's local time zone (the TZ variable, else the system's zone).
struct HostLocalTime {
  int year = 1900;  // four digits
  int month = 1;    // 1..12
  int day = 0;      // 1..31 (0 when the moment could not be converted)
  int hour = 0;
  int minute = 0;
  int second = 0;   // 0..60 (a leap second is 60)
};

// `seconds` (as hostNow gives them) in the local time zone. The zone is read once, at the first
// call; a moment that cannot be converted gives the zero time (1900-01-00 00:00:00).
HostLocalTime localTimeOf(std::int64_t seconds);

// The local time now: localTimeOf(hostNow()), or the fixed moment a test has set. Every call
// stamp of a scan asks for it, so the host's answer is kept for the second it belongs to.
HostLocalTime hostLocalNow();

// Makes hostLocalNow answer `moment` until it is called again; nullopt goes back to the host's
// clock. For tests, which need one moment for every status line and stamp.
void fixHostLocalTime(std::optional<HostLocalTime> moment);

// Back to the host's clock (tests).
void resetHostLocalClock();

}  // namespace kavix
