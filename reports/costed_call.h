// One costed call as the monthly bill and the spreadsheet export see it: the scan hands each call
// over right after its line has been written to the costs report, and nothing of it is kept
// after the hand-over (the bill keeps only its month's sums, the export writes a row).
#pragma once

#include <cstdint>
#include <string_view>

#include "records/calendar_date.h"

namespace kavix {

struct CostedCall {
  // The call's moment: year 1980..2107, month 1..12, day 1..31, hour 0..23, minute and second
  // 0..59 (the date of the date header the call belongs to, the time as the costs report prints
  // it). The date's weekday is the one the call was priced for: 1 (Monday) .. 7, from the last
  // date header before it; 0 before the log's first date header.
  CalendarDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  // Net/node text and system name from the log (CP437); views valid during the hand-over only.
  std::string_view node;
  std::string_view name;
  // Destination number 1..140; 0 for a system not in the destination list.
  int destination = 0;
  // Bytes as the costs report prints them (after the 1992 rule).
  std::int64_t bytesSent = 0;
  std::int64_t bytesReceived = 0;
  // The duration in seconds (minutes x 60 + seconds of the duration text).
  std::int64_t seconds = 0;
  // Tariff 1..9 the charge was worked out under; 0 when none applied (no tariff covers the hour,
  // or the system is not in the list and was not charged).
  int tariff = 0;
  // The charge, unrounded (0 for a system not in the list): the one cost rule's
  // (records/call_charge.h) for its destination, tariff and duration, which the monthly page
  // takes as the call's charge under that tariff.
  double charge = 0;
  // The bytes and the charge as the costs report printed them, when the caller has them (the
  // decimal texts of bytesSent and bytesReceived, formatMoney's text of the charge without
  // padding), so that the export need not make them again; empty ones it makes itself.
  std::string_view sentText;
  std::string_view receivedText;
  std::string_view chargeText;
};

// The cents of a money amount as every report prints it (formatMoney's whole part and
// hundredths): the fraction's hundredths rounded halves away from zero, a half cent as written
// in decimal rounding up (12.995 gives 13.00 though the double is a hair below it), carried into
// the whole part only when they round to 100 (12.96 stays 12.96, 0.995 gives 1.00); 0 for an
// amount not above 0 or not finite.
std::int64_t moneyCents(double amount);

}  // namespace kavix
