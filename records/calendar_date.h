// The one date record: a day of the calendar with its weekday. The stamps of the scan, the call
// record, the monthly bill, the monthly page and the export all hold their date in it.
#pragma once

namespace kavix {

struct CalendarDate {
  int year = 1980;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 0;  // 1 = Monday .. 7 = Sunday, 0 when not known

  bool operator==(const CalendarDate&) const = default;
};

}  // namespace kavix
