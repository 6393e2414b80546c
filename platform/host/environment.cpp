#include "platform/host/environment.h"

#include <cstdlib>
#include <ctime>

namespace kavix {

namespace {

// The host's local clock as the program reads it: part of the machine, like the PC's own clock.
struct HostLocalClock {
  // The fixed moment of a test; none: the host's clock.
  std::optional<HostLocalTime> fixed;
  // The last second asked for and its local time (-1: none yet).
  std::int64_t cachedSecond = -1;
  HostLocalTime cached;
};

HostLocalClock theLocalClock;

}  // namespace

std::string hostEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::string(value) : std::string();
}

std::int64_t hostNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

HostLocalTime localTimeOf(std::int64_t seconds) {
  // localtime() would look at the time zone file again on each call (a stat per call);
  // localtime_r reads the zone once, after the explicit tzset below.
  static const bool zoneRead = [] {
    tzset();
    return true;
  }();
  (void)zoneRead;
  const std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&moment, &local)) local = std::tm{};
  HostLocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

HostLocalTime hostLocalNow() {
  HostLocalClock& clock = theLocalClock;
  if (clock.fixed) return *clock.fixed;
  const std::int64_t now = hostNow();
  if (now != clock.cachedSecond) {
    clock.cached = localTimeOf(now);
    clock.cachedSecond = now;
  }
  return clock.cached;
}

void fixHostLocalTime(std::optional<HostLocalTime> moment) { theLocalClock.fixed = moment; }

void resetHostLocalClock() { theLocalClock = HostLocalClock{}; }

}  // namespace kavix
