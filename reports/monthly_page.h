// The monthly page (MONTHLY.HTM, beside the monthly bill): the costs of the scan drawn as a page
// that any browser opens, from a mail attachment, a web server's directory or a USB stick alike.
//
// One HTML5 document in UTF-8, self-contained: its styles and its charts (SVG) are inline, and
// it has no script, no external file, font or address (a Content-Security-Policy that forbids
// everything but its own inline styles says so to the browser as well). In the language of the
// settings; the charts scale to the width of the window (a phone too); print styles put it on one
// or two A4 pages; its colours follow the browser's light or dark mode. It shows:
//
// - the node's name (the settings' system name) and the period of the costed calls;
// - the totals: calls, time, charge, tax and total, the costs report's figures (and the bill's);
// - the charge with tax per month: a bar and its figure for every month with a costed call, the
//   largest bar filling the chart, and the bill's table of the months beside it;
// - the systems that cost most: the ten with the highest charge (before tax), the others summed
//   as one line, the systems that are not in the destination list as one line of their own;
// - the calls by hour of the day (0 to 23), one chart per kind of day (the weekdays whose
//   tariffs have the same hours, "Monday–Friday" and "Saturday and Sunday", say): each hour's bar
//   split by the tariff that priced its calls, the tariff in force at each hour shaded behind;
// - what the same calls would have cost at the cheapest tariff: for each system in the list, its
//   charge, the charge of the same calls (each with its own duration, on its own weekday) under
//   the tariff in use on that kind of day that makes their sum the lowest, the difference, and
//   that tariff with its hours. The charge under a tariff is worked out by the program's one
//   cost rule (records/call_charge.h), so a call priced under the cheapest tariff shows no
//   difference at all.
//
// Every chart has its figures in a table beside it. Texts from the mailer log, KAVIX.CFG and the
// settings are CP437: they are written as UTF-8 (0xFF as the no-break space), control bytes as
// "?", and HTML-escaped, so that no name can become markup.
//
// The page is built from sums kept while the log is scanned (per month, per system, per weekday,
// hour and tariff) and nothing per call: its size depends on the months and systems with calls,
// never on the length of the log.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/call_charge.h"
#include "records/destination_list.h"
#include "records/hour_grid.h"
#include "records/system_settings.h"
#include "reports/costed_call.h"
#include "reports/monthly_bill.h"
#include "reports/report_outputs.h"

namespace kavix {

// The file name of the page.
inline constexpr char MonthlyPageFileName[] = "MONTHLY.HTM";

// The DOS path of the page beside the costs report (MONTHLY.HTM in its directory).
std::string monthlyPageName(std::string_view costsReportName);

// Weekdays as the costing numbers them, 1 (Monday) .. 7, and 0 for a call costed before the
// log's first date header (no weekday known).
inline constexpr int PageWeekdays = DaysPerWeek + 1;
// Tariff indexes of the sums: 1..9, and 0 for a call that no tariff priced (a system not in the
// list, or an hour no tariff covers).
inline constexpr int PageTariffs = MaxTariffs + 1;
inline constexpr int PageSystems = MaxDestinations + 1;

// What the page needs of the tariffs and prices, fixed for the whole scan.
struct PageRates {
  // The list whose entries price the calls (the one the scan uses: an entry defined during the
  // scan is there too). Pre: not null while calls are added.
  const DestinationList* destinations = nullptr;
  StepPrices prices;
  // The tariff in force on weekday w at clock hour h (0..23) as the costing finds it (tariffFor
  // with hour h, 00 as 24); NoTariff where none covers the hour, and on weekday 0.
  std::uint8_t tariffAt[PageWeekdays][HoursPerDay] = {};
  // Bit t set when tariff t is in force at some hour of weekday w (from tariffAt, made once).
  std::uint32_t tariffsOnDay[PageWeekdays] = {};
};

// The rates of a scan: the list, the prices and, for every weekday and hour, the tariff in force.
PageRates pageRates(const DestinationList& destinations, const StepPrices& prices, const TariffTable& tariffs,
                    int tariffCount);

// The sums the page is drawn from.
struct PageSums {
  CallSums months[BillMonthCount];
  // Per destination number; slot 0 holds every system that is not in the list.
  CallSums systems[PageSystems];
  // Every call, added in the order the calls were costed (as the costs report adds them).
  CallSums total;
  // Calls per weekday, clock hour and the tariff that priced them (0: none).
  std::uint64_t hourCalls[PageWeekdays][HoursPerDay][PageTariffs] = {};
  // Per system and weekday: the calls, their charge, and what the same calls would have cost
  // under each tariff in force at some hour of that weekday (0 for the others).
  std::uint64_t dayCalls[PageSystems][PageWeekdays] = {};
  double dayCharge[PageSystems][PageWeekdays] = {};
  double chargeUnder[PageSystems][PageWeekdays][PageTariffs] = {};
  // The first and the last day with a costed call as year x 10000 + month x 100 + day; 0 when
  // there is none.
  int firstDay = 0;
  int lastDay = 0;
};

// Adds one costed call to the sums.
void addToPageSums(PageSums& sums, const CostedCall& call, const PageRates& rates);

// A kind of day: the weekdays whose tariffs have the same hours.
struct WeekdayGroup {
  // Bit w set for weekday w (0..7); weekday 0 is always a kind of its own.
  unsigned days = 0;
  std::array<std::uint8_t, HoursPerDay> tariffAt{};
  // The tariffs in force at some hour (bit t for tariff t, 1..9).
  unsigned tariffsInUse = 0;
};

// The kinds of day of weekdays 1..7, in the order of their first weekday; weekday 0 last, as a
// kind of its own, when `withUnknownDay` is set.
std::vector<WeekdayGroup> weekdayGroups(const PageRates& rates, bool withUnknownDay);

// One kind of day of a system in the savings table.
struct SavingsPart {
  int group = 0;              // index into the kinds of day
  int tariff = NoTariff;      // the cheapest tariff in use on those days (NoTariff: none is)
  double charge = 0;          // the calls' charge as priced
  double cheapest = 0;        // their charge under that tariff (the charge itself without one)
};

// One system of the savings table.
struct SavingsLine {
  int destination = 0;
  std::uint64_t calls = 0;
  double charge = 0;
  double cheapest = 0;
  std::vector<SavingsPart> parts;  // the kinds of day on which the system was called
};

// For every system of the list with a costed call, its savings line; the tariff of a kind of day
// is the one in use on those days under which the sum of the calls' charges is the lowest (the
// lowest number among equals). Ordered by the difference (charge - cheapest), largest first,
// then by charge, then by destination number.
std::vector<SavingsLine> savingsLines(const PageSums& sums, const std::vector<WeekdayGroup>& groups);

// What the page shows besides the sums, known when the scan ends.
struct PageHeading {
  bool english = true;
  std::string_view systemName;  // CP437, as every text below
  std::string_view logName;
  std::string_view listName;    // the destination list file (KAVIX.CFG)
  double taxPercent = 0;
  bool withTax = false;         // the costs report shows tax
};

// The whole page.
std::string monthlyPageText(const PageSums& sums, const PageRates& rates, const PageHeading& heading);

// A CP437 text as HTML text: every byte as UTF-8 (0xFF as the no-break space), control bytes
// (below 32, and 127) as "?", and & < > " ' as character references.
std::string htmlText(std::string_view cp437Text);

// The length of a bar of `value` in a chart whose largest value is `largest` and whose longest
// bar is `full` long: full x value / largest, and 0 for a value not above 0 (no bar is drawn).
double barLength(double value, double largest, double full);

// ---- The page beside the costs report ----

// One scan's page: its sums, the rates it compares with, and its output.
struct MonthlyPage {
  PageSums sums;
  PageRates rates;
  // Gathering (between openMonthlyPage and closeMonthlyPage).
  bool open = false;
  ReportOutput out;
};

// Starts the page: the sums back to zero and the output created afresh under `dosPath` (it takes
// that name only when complete, at closeMonthlyPage). Failure: the fatal I/O error.
void openMonthlyPage(MonthlyPage& page, std::string_view dosPath, const PageRates& rates);

// Adds the call to the sums; nothing when the page is not open.
void addToMonthlyPage(MonthlyPage& page, const CostedCall& call);

// Writes the whole page and closes it (it then replaces any older one); nothing when it is not
// open. Failure: the fatal I/O error.
void closeMonthlyPage(MonthlyPage& page, const PageHeading& heading);

}  // namespace kavix
