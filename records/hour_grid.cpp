#include "records/hour_grid.h"

namespace kavix {

namespace {

bool validHour(int hour) { return hour >= 1 && hour <= HoursPerDay; }
bool validWeekday(int weekday) { return weekday >= 1 && weekday <= DaysPerWeek; }

// Where hour h (1..24) lives in a mask: byte (h - 1) / 8, bit value 128 >> (h - 1) % 8.
int maskByte(int hour) { return (hour - 1) / 8; }
std::uint8_t maskBit(int hour) { return static_cast<std::uint8_t>(0x80 >> ((hour - 1) % 8)); }

}  // namespace

bool HourGrid::at(int hour, int weekday) const {
  return validHour(hour) && validWeekday(weekday) && flags[hour][weekday];
}

void HourGrid::set(int hour, int weekday, bool on) {
  if (validHour(hour) && validWeekday(weekday)) flags[hour][weekday] = on;
}

void expandTariffDay(HourGrid& grid, const TariffDayEntry& entry, int weekday) {
  if (!validWeekday(weekday)) return;
  for (int hour = 1; hour <= HoursPerDay; ++hour)
    grid.flags[hour][weekday] = (entry.hourMask[maskByte(hour)] & maskBit(hour)) != 0;
}

void expandTariffDay(HourGrid& grid, const TariffTable& table, int tariff, int weekday) {
  if (tariff < 1 || tariff > MaxTariffs) return;
  expandTariffDay(grid, table.at(tariff, weekday), weekday);
}

TariffDayEntry packTariffDay(const HourGrid& grid, int weekday) {
  TariffDayEntry entry;
  if (!validWeekday(weekday)) return entry;
  for (int hour = 1; hour <= HoursPerDay; ++hour)
    if (grid.flags[hour][weekday]) entry.hourMask[maskByte(hour)] |= maskBit(hour);
  const bool any = entry.hourMask[0] || entry.hourMask[1] || entry.hourMask[2];
  entry.marker = any ? MarkerUsed : MarkerEmpty;
  return entry;
}

int tariffFor(const TariffTable& table, int tariffCount, int weekday, int hour) {
  if (!validWeekday(weekday) || !validHour(hour)) return NoTariff;
  if (tariffCount > MaxTariffs) tariffCount = MaxTariffs;
  // The hour's flag read straight from each tariff's mask (what expandTariffDay would set in a
  // grid for it), from the highest-numbered tariff down: the first that covers the hour is the
  // answer. Asked once per costed call.
  const int byte = maskByte(hour);
  const std::uint8_t bit = maskBit(hour);
  for (int t = tariffCount; t >= 1; --t)
    if ((table.at(t, weekday).hourMask[byte] & bit) != 0) return t;
  return NoTariff;
}

}  // namespace kavix
