// The hour grid of the tariffs: which hours of which weekdays one tariff covers, unpacked from
// the tariff table of the settings and packed back into it, and the tariff of a weekday and hour.
//
// Hours are numbered 1..24 as the tariff masks number them: index h covers calls that start in
// clock hour h, and index 24 calls in clock hour 00 (the tariff editor shows index h under the
// label h, and index 24 under 00). Weekdays are 1 (Monday) .. 7 (Sunday).
#pragma once

#include "records/system_settings.h"

namespace kavix {

inline constexpr int HoursPerDay = 24;
inline constexpr int NoTariff = 255;  // no tariff covers the weekday and hour

// The unpacked hour flags of one tariff: hours 1..24 by weekdays 1..7 (index 0 of each unused).
struct HourGrid {
  bool flags[HoursPerDay + 1][DaysPerWeek + 1] = {};

  // Flag of (hour, weekday); false for numbers outside 1..24 / 1..7.
  bool at(int hour, int weekday) const;
  // Sets or clears one flag; numbers outside the ranges are ignored.
  void set(int hour, int weekday, bool on);
};

// Clears the weekday's column (hours 1..24) of `grid` and sets the hours present in the entry's
// mask: bit 7 of byte k (k = 0, 1, 2) is hour 8k + 1, bit 0 hour 8k + 8. The marker is not read.
// A weekday outside 1..7 changes nothing.
void expandTariffDay(HourGrid& grid, const TariffDayEntry& entry, int weekday);
// The same for tariff 1..9 of `table` (another tariff changes nothing).
void expandTariffDay(HourGrid& grid, const TariffTable& table, int tariff, int weekday);

// The inverse: the weekday's column of the grid as a mask, with the marker 128 when an hour is
// set and 32 when none is. A weekday outside 1..7 gives the empty entry.
TariffDayEntry packTariffDay(const HourGrid& grid, int weekday);

// The tariff of a call on `weekday` in `hour`: of tariffs 1..tariffCount (a count above 9 is
// taken as 9), the highest-numbered whose mask covers the hour on that weekday; NoTariff when
// none does, or when the weekday or hour is outside its range. The masks are read afresh for
// every question.
[[nodiscard]] int tariffFor(const TariffTable& table, int tariffCount, int weekday, int hour);

}  // namespace kavix
