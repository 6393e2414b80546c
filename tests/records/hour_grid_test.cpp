// The hour grid: tariff masks to hour grids and back, and the tariff of a weekday and hour.
#include "records/hour_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavix {
namespace {

// Builds a day entry from three mask bytes and marks it MarkerUsed only when some byte is nonzero,
// so that the entry packTariffDay gives back can be compared field by field, marker included.
TariffDayEntry entry(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  TariffDayEntry e;
  e.hourMask[0] = a;
  e.hourMask[1] = b;
  e.hourMask[2] = c;
  e.marker = (a || b || c) ? MarkerUsed : MarkerEmpty;
  return e;
}

// Bit 7 of byte 0 is hour 1 and bit 0 of byte 2 is hour 24, so within a byte the hour is eight
// minus the bit number, plus eight for each earlier byte.
TEST(HourGrid, ExpandReadsTheMostSignificantBitOfTheFirstByteAsHourOne) {
  struct Case {
    const char* name;
    TariffDayEntry entry;
    std::vector<int> hours;
  };
  // For 13, binary 00001101, bits 3, 2 and 0 of byte 0 are hours 5, 6 and 8; for 0x01 and 0x80,
  // bit 0 of byte 0 is hour 8 and bit 7 of byte 1 is hour 9.
  const std::vector<Case> cases = {
      {"empty", entry(0, 0, 0), {}},
      {"first and last", entry(0x80, 0, 0x01), {1, 24}},
      {"byte boundaries", entry(0x01, 0x80, 0), {8, 9}},
      {"13 = hours 5, 6 and 8", entry(13, 0, 0), {5, 6, 8}},
      {"all day", entry(0xFF, 0xFF, 0xFF), {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HourGrid grid;
    // Other weekdays are left alone; the weekday's old flags are cleared.
    grid.set(3, 2, true);
    // Hour 2 of weekday 4 is set before expanding; the "empty" and "first and last" cases expect
    // no hour 2, so expanding has to clear the weekday before it sets the mask's hours.
    grid.set(2, 4, true);
    expandTariffDay(grid, c.entry, 4);
    std::vector<int> set;
    // Collects the weekday's set hours in ascending order, matching the order of each case's list.
    for (int h = 1; h <= 24; ++h)
      if (grid.at(h, 4)) set.push_back(h);
    EXPECT_EQ(set, c.hours);
    EXPECT_TRUE(grid.at(3, 2));
    // Packing gives the same mask back, with the marker in step.
    const TariffDayEntry packed = packTariffDay(grid, 4);
    // Each mask byte must come back exactly; packing is the inverse of expanding.
    EXPECT_EQ(packed.hourMask[0], c.entry.hourMask[0]);
    EXPECT_EQ(packed.hourMask[1], c.entry.hourMask[1]);
    EXPECT_EQ(packed.hourMask[2], c.entry.hourMask[2]);
    // An empty grid day packs to MarkerEmpty and any set hour to MarkerUsed.
    EXPECT_EQ(packed.marker, c.entry.marker);
  }
}

// Hours run 1 to 24 and weekdays 1 to 7; set and at take the hour first, and a number outside its
// range is ignored on set and reads false on at.
TEST(HourGrid, OutOfRangeNumbersNeverReachOutsideTheGrid) {
  HourGrid grid;
  grid.set(0, 1, true);
  grid.set(25, 1, true);
  grid.set(1, 0, true);
  grid.set(1, 8, true);
  EXPECT_FALSE(grid.at(0, 1));
  EXPECT_FALSE(grid.at(25, 1));
  EXPECT_FALSE(grid.at(1, 8));
  // Expanding a full mask into weekday 0 or 8 must leave every cell of the grid clear.
  expandTariffDay(grid, entry(0xFF, 0xFF, 0xFF), 0);
  expandTariffDay(grid, entry(0xFF, 0xFF, 0xFF), 8);
  for (int h = 1; h <= 24; ++h)
    for (int d = 1; d <= 7; ++d) EXPECT_FALSE(grid.at(h, d));
  // Packing weekday 9 gives an empty entry rather than reading past the grid.
  const TariffDayEntry none = packTariffDay(grid, 9);
  EXPECT_EQ(none.marker, MarkerEmpty);
}

TEST(HourGrid, AGridExpandsFromATariffOfTheTable) {
  TariffTable table;
  HourGrid grid;
  table.at(2, 3) = entry(0, 0, 0x02);
  // The table overload takes the tariff number and the weekday; 0x02 in byte 2 is bit 1, hour 16 +
  // 8 - 1 = 23.
  expandTariffDay(grid, table, 2, 3);
  EXPECT_TRUE(grid.at(23, 3));
  EXPECT_FALSE(grid.at(24, 3));
  expandTariffDay(grid, table, 10, 3);  // no such tariff: nothing changes
  EXPECT_TRUE(grid.at(23, 3));
}

TEST(TariffFor, TheHighestNumberedTariffThatCoversTheHourWins) {
  TariffTable table;
  // Every entry is emptied first, so only the hours set below count.
  clearTariffTable(table);
  // Monday: tariff 1 hours 8-20, tariff 2 hours 10-12, tariff 3 hour 11; tariff 4 hour 22.
  for (int h = 8; h <= 20; ++h) setTariffHour(table.at(1, 1), h, true);
  for (int h = 10; h <= 12; ++h) setTariffHour(table.at(2, 1), h, true);
  setTariffHour(table.at(3, 1), 11, true);
  setTariffHour(table.at(4, 1), 22, true);
  // Tariff 9 on Tuesday is used only by the case whose count is above 9.
  setTariffHour(table.at(9, 2), 24, true);
  struct Case {
    const char* name;
    int count, weekday, hour, tariff;
  };
  // Count is how many tariffs, from tariff 1 up, are looked at: at hour 22 tariff 4 is found with
  // a count of 4 but not with 3, and a count of 200 still reaches tariff 9.
  const std::vector<Case> cases = {
      {"only tariff 1", 3, 1, 9, 1},
      {"1 and 2", 3, 1, 10, 2},
      {"1, 2 and 3", 3, 1, 11, 3},
      {"back to 2", 3, 1, 12, 2},
      {"tariff 4 beyond the count", 3, 1, 22, NoTariff},
      {"tariff 4 within the count", 4, 1, 22, 4},
      {"no tariff that day", 3, 2, 11, NoTariff},
      {"no tariffs in use", 0, 1, 11, NoTariff},
      {"a count above 9 is 9", 200, 2, 24, 9},
      {"weekday unknown", 9, 0, 11, NoTariff},
      {"weekday out of range", 9, 8, 11, NoTariff},
      {"hour 0", 9, 1, 0, NoTariff},
      {"hour 25", 9, 1, 25, NoTariff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tariffFor(table, c.count, c.weekday, c.hour), c.tariff);
  }
}

TEST(TariffFor, AgreesWithTheGridsTheMasksExpandTo) {
  // Every hour of every weekday of nine tariffs with scattered hours: the answer is the highest
  // tariff whose expanded grid has the hour set.
  TariffTable table;
  clearTariffTable(table);
  // A fixed seed gives the same scattered table on every run; bits 16 and up, taken modulo 5, set
  // about one hour in five.
  unsigned seed = 12345;
  for (int t = 1; t <= MaxTariffs; ++t)
    for (int w = 1; w <= DaysPerWeek; ++w)
      for (int h = 1; h <= HoursPerDay; ++h) {
        seed = seed * 1103515245u + 12345u;
        setTariffHour(table.at(t, w), h, (seed >> 16) % 5 == 0);
      }
  for (int w = 1; w <= DaysPerWeek; ++w)
    for (int h = 1; h <= HoursPerDay; ++h) {
      int expected = NoTariff;
      // Tariffs are tried in ascending order, so the last match left in expected is the
      // highest-numbered one.
      for (int t = 1; t <= MaxTariffs; ++t) {
        HourGrid grid;
        expandTariffDay(grid, table.at(t, w), w);
        if (grid.at(h, w)) expected = t;
      }
      EXPECT_EQ(tariffFor(table, MaxTariffs, w, h), expected) << "weekday " << w << ", hour " << h;
    }
}

}  // namespace
}  // namespace kavix
