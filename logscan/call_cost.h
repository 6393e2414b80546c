// The cost of an outgoing call: its tariff from the weekday and hour, its charge steps from its
// duration and the destination's charge frequency under that tariff, its charge from the
// destination's initial call charge and the step price. (The tax rule is records/call_charge.h's.)
//
// Hours and weekdays are numbered as in records/hour_grid.h. All money and step arithmetic is in
// doubles; nothing is rounded before the report prints it.
#pragma once

#include <cstdint>

#include <string_view>

#include "logscan/call_exports.h"
#include "records/call_charge.h"
#include "records/hour_grid.h"
#include "logscan/log_scan.h"
#include "logscan/report_body.h"

namespace kavix {

// The hour number of a call's date/time text: characters 8..9, a space in the first of them read
// as "0", 0 when they do not form a number, and 0 taken as 24.
int callHour(std::string_view dateTime);

// Closes the call being assembled (the scan's call record and session state): clears
// chargePending; adds the duration to the scan's running totals; asks the unknown-destination handler
// when the system is not in the destination list; finds the tariff from the last date header's
// weekday (kept from the previous call when the header's text is not a weekday) and the call's
// hour; for a known destination charges it by the one cost rule of records/call_charge.h (the
// initial call charge alone when no tariff covers the hour) and adds to the grand total and the destination's figures; applies the 1992 rule to
// the byte counts and adds them to the totals; writes the call's line and hands the call to the
// monthly bill and the export (when they are being written); then clears the byte
// counts, inBlock, sentSeen and receivedSeen. Returns the charge (0 for an unknown destination).
// `listed`: the destination number the list gives the call's system (0 when none), as the scan
// finds it through its index; without it, findDestination's (records/destination_list.h).
// `scan`: the scan whose call is closed; its totals are added to and its files beside the costs
// report (CallExports) take the call.
double costCall(LogScan& scan, int listed);
double costCall(LogScan& scan);

}  // namespace kavix
