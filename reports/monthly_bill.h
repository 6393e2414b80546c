// The monthly bill (MONTHLY.KVX, beside the costs report): the costed calls of the scan summed
// per calendar month, so that the sysop can check the telephone company's bill month by month.
//
//   Kavix v1.14  -  Monthly bill
//   Report on  : Fixture Node
//   Log file   : FD.LOG
//   Tax        : 16.00 %
//
//   Month        Calls      Time         Charge            Tax          Total
//   --------  --------  --------  -------------  -------------  -------------
//   Dec 1994         3      6:15           3.75           0.60           4.35
//   Jan 1995         3      5:55           2.10           0.34           2.44
//   Feb 1995         1      0:30           0.45           0.07           0.52
//   -------------------------------------------------------------------------
//   Total            7     12:40           6.30           1.01           7.31
//
//   Charge with tax per month
//   Dec 1994  ██████████████████████████████████████████████████         4.35
//   Jan 1995  ████████████████████████████                               2.44
//   Feb 1995  ██████                                                     0.52
//
// Months are listed oldest first, only those with a costed call; the year is the call's. The
// totals line adds the calls in the order they were costed, exactly as the costs report does,
// so its figures are the costs report's (the time as minutes and two-digit seconds). The tax is
// the costs report's: taxPercent of the charge when the costs report shows tax, 0 otherwise.
// Each bar is scaled to the month with the largest charge with tax (50 cells of █, a last half
// cell ▌); a month with a charge too small for half a cell still gets one, and a bill with
// nothing charged draws no bars. CP437 text, CR LF line ends, 73 characters wide, ending with
// the page end (form feed) like the other reports.
//
// The bill keeps one set of sums per month of the years 1980..2107 (a fixed table, whatever the
// length of the log) and nothing per call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reports/costed_call.h"
#include "reports/report_outputs.h"

namespace kavix {

// The file name of the bill.
inline constexpr char MonthlyBillFileName[] = "MONTHLY.KVX";

// The months the bill (and the monthly page) keep sums for: those of the years a DOS stamp holds.
inline constexpr int BillFirstYear = 1980;
inline constexpr int BillLastYear = 2107;
inline constexpr int BillMonthCount = (BillLastYear - BillFirstYear + 1) * 12;

// The index 0..BillMonthCount-1 of a month (a year outside the range is taken as its nearest
// end, a month outside 1..12 likewise).
int billMonthIndex(int year, int month);

// The month of index i as the bill names it: "Jan 1995" (Spanish "Ene 1995").
std::string billMonthText(int index, bool english);

// The DOS path of a file beside the costs report: the costs report's directory (everything up
// to its last "\", "/" or drive colon) followed by the file's name.
std::string besideCostsReport(std::string_view costsReportName, std::string_view fileName);

// The DOS path of the bill beside the costs report (MONTHLY.KVX there).
std::string monthlyBillName(std::string_view costsReportName);

// What the bill's heading and tax need, known when the scan ends.
struct MonthlyBillHeading {
  bool english = true;
  std::string_view systemName;
  std::string_view logName;
  double taxPercent = 0;
  bool withTax = false;  // the costs report shows tax (taxPercent > 0 and tax applies)
};

// The calls, time and charge of a set of calls: one month, one system, the whole bill or page.
// The charge is unrounded.
struct CallSums {
  std::uint64_t calls = 0;
  std::uint64_t seconds = 0;
  double charge = 0;
};

// One more call of `seconds` and `charge` in the sums.
inline void addCall(CallSums& sums, std::uint64_t seconds, double charge) {
  sums.calls += 1;
  sums.seconds += seconds;
  sums.charge += charge;
}

// One scan's bill: its sums and its output.
struct MonthlyBill {
  CallSums months[BillMonthCount];
  // The totals, added in the order the calls were costed (as the costs report adds them).
  CallSums total;
  // Gathering (between openMonthlyBill and closeMonthlyBill).
  bool open = false;
  ReportOutput out;
};

// Starts the bill: the sums back to zero and the output created afresh under `dosPath` (it takes
// that name only when complete, at closeMonthlyBill). Failure: the fatal I/O error.
void openMonthlyBill(MonthlyBill& bill, std::string_view dosPath);

// Adds the call to its month and to the totals; nothing when the bill is not open.
void addToMonthlyBill(MonthlyBill& bill, const CostedCall& call);

// Writes the whole bill and closes it (it then replaces any older one); nothing when it is not
// open. Failure: the fatal I/O error.
void closeMonthlyBill(MonthlyBill& bill, const MonthlyBillHeading& heading);

// The bar of an amount scaled to `largest`: 2 x 50 half cells, full cells as █ (219) and an odd
// half as ▌ (221), padded with spaces to 50 characters. Empty (50 spaces) when the amount is not
// above 0 or largest is not above 0; at least one half cell otherwise.
std::string monthlyBar(double amount, double largest);

// "minutes:ss" (seconds with two digits): 708 seconds give "11:48".
std::string billTimeText(std::uint64_t seconds);

}  // namespace kavix
