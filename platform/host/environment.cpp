#include "platform/host/environment.h"

#include <cstdlib>
#include <ctime>

namespace kavix {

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

}  // namespace kavix
