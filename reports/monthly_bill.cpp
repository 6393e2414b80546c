/*
 * Sums the scan's costed calls per calendar month and writes them as the monthly bill.
 * openMonthlyBill zeroes the MonthlyBill and creates its output. addToMonthlyBill adds each costed
 * call to its month's sums and to the running totals. closeMonthlyBill formats everything at once:
 * heading, month table, totals line and one bar per month. The MonthlyBill passed to each call
 * holds all state, and its open flag makes adding or closing do nothing outside an open bill. The
 * month index, month text, time text, bar and beside-the-costs-report path are also used by the
 * monthly page.
 */
#include "reports/monthly_bill.h"

#include <algorithm>
#include <cmath>

#include "records/call_charge.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "records/version.h"
#include "reports/report_outputs.h"

namespace kavix {

namespace {

constexpr int FirstYear = BillFirstYear;
constexpr int LastYear = BillLastYear;
constexpr int MonthCount = BillMonthCount;

constexpr int BarCells = 50;
constexpr char FullCell = static_cast<char>(219);  // █
constexpr char HalfCell = static_cast<char>(221);  // ▌

// Column widths: month, calls, time, and the three money columns, two spaces apart.
constexpr int MonthWidth = 8;
constexpr int CallsWidth = 8;  // "Llamadas"
constexpr int TimeWidth = 8;
constexpr int MoneyWidth = 13;
// 8 + 2 + 8 + 2 + 8 + 3 × (2 + 13) = 73, the width of every table line and of the rule drawn under
// the months.
constexpr std::size_t LineWidth = MonthWidth + 2 + CallsWidth + 2 + TimeWidth + 3 * (2 + MoneyWidth);

// "Jan 1995" for table index i.
std::string monthText(int index, bool english) { return billMonthText(index, english); }

// Zero whenever the heading has no tax, so "charge + tax" is then just the charge in every column
// and bar.
double taxOn(double charge, const MonthlyBillHeading& heading) {
  return heading.withTax ? taxOf(charge, heading.taxPercent) : 0;
}

// One line of the table: label, calls, time, charge, tax and total.
std::string tableLine(std::string_view label, const CallSums& sums, const MonthlyBillHeading& heading) {
  const double tax = taxOn(sums.charge, heading);
  std::string line = padRight(label, MonthWidth);
  line += "  " + alignRight(std::to_string(sums.calls), CallsWidth);
  line += "  " + alignRight(billTimeText(sums.seconds), TimeWidth);
  line += "  " + formatMoney(sums.charge, MoneyWidth);
  line += "  " + formatMoney(tax, MoneyWidth);
  line += "  " + formatMoney(sums.charge + tax, MoneyWidth);
  return line;
}

// The sums are complete when this runs; it only formats them, in the order heading, table, totals,
// bars, page end.
void writeBill(ReportOutput& out, const MonthlyBill& bill, const MonthlyBillHeading& h) {
  const Texts& t = textsFor(h.english);
  writeReportLine(out, "Kavix v" + std::string(KavixVersion) + "  -  " + std::string(t.monthlyBill));
  writeReportLine(out, std::string(t.reportOn).append(h.systemName));
  writeReportLine(out, std::string(t.logFileLine).append(h.logName));
  std::string tax(t.taxLine);
  // Width 0 leaves the percent unpadded, e.g. 16 gives "16.00 %".
  if (h.withTax) tax += formatMoney(h.taxPercent, 0) + " %";
  else tax += t.noTax;
  writeReportLine(out, tax);
  writeReportLine(out);

  writeReportLine(out, padRight(t.month, MonthWidth) + "  " + alignRight(t.calls, CallsWidth) + "  " +
                           alignRight(t.time, TimeWidth) + "  " + alignRight(t.charge, MoneyWidth) + "  " +
                           alignRight(t.tax, MoneyWidth) + "  " + alignRight("Total", MoneyWidth));
  writeReportLine(out, std::string(MonthWidth, '-') + "  " + std::string(CallsWidth, '-') + "  " +
                           std::string(TimeWidth, '-') + "  " + std::string(MoneyWidth, '-') + "  " +
                           std::string(MoneyWidth, '-') + "  " + std::string(MoneyWidth, '-'));
  // The highest charge with tax among the listed months, found while the table lines are written,
  // because every bar below is scaled to it.
  double largest = 0;
  for (int i = 0; i < MonthCount; ++i) {
    const CallSums& m = bill.months[i];
    // Months without a call are left out of both the table and the bars; a month with calls but no
    // charge is still listed.
    if (m.calls == 0) continue;
    writeReportLine(out, tableLine(monthText(i, h.english), m, h));
    largest = std::max(largest, m.charge + taxOn(m.charge, h));
  }
  writeReportLine(out, std::string(LineWidth, '-'));
  // The totals come from bill.total, added call by call, not from adding up the month lines, so
  // rounding in the printed months cannot make them differ from the costs report.
  writeReportLine(out, tableLine(t.totals, bill.total, h));
  writeReportLine(out);

  writeReportLine(out, t.chargeWithTaxPerMonth);
  for (int i = 0; i < MonthCount; ++i) {
    const CallSums& m = bill.months[i];
    if (m.calls == 0) continue;
    // The same charge with tax that set `largest`, so the month that set it gets exactly the full
    // 50 cells.
    const double total = m.charge + taxOn(m.charge, h);
    writeReportLine(out, monthText(i, h.english) + "  " + monthlyBar(total, largest) + formatMoney(total, MoneyWidth));
  }
  writeReportBreaks(out, "\r\n\f\r\n");
}

}  // namespace

// Example: 1995 and month 1 give (1995 − 1980) × 12 + 0 = 180; year 1975 is taken as 1980 and
// month 13 as 12, so the index always falls inside the table.
int billMonthIndex(int year, int month) {
  return (std::clamp(year, FirstYear, LastYear) - FirstYear) * 12 + std::clamp(month, 1, 12) - 1;
}

// Example: index 181 gives abbreviation 181 % 12 = 1 and year 1980 + 181 / 12 = 1995, "Feb 1995"
// in English; an index out of range is clamped first.
std::string billMonthText(int index, bool english) {
  index = std::clamp(index, 0, MonthCount - 1);
  return std::string(textsFor(english).monthAbbreviations[index % 12]) + " " + std::to_string(FirstYear + index / 12);
}

std::string besideCostsReport(std::string_view costsReportName, std::string_view fileName) {
  // The cut is the last "\", "/" or ":", so "C:\KAVIX\COSTS.KVX" keeps "C:\KAVIX\" and "A:COSTS"
  // keeps "A:"; a bare name has no directory and the file lands in the current one.
  const std::size_t cut = costsReportName.find_last_of("\\/:");
  const std::string_view directory =
      cut == std::string_view::npos ? std::string_view() : costsReportName.substr(0, cut + 1);
  return std::string(directory) + std::string(fileName);
}

std::string monthlyBillName(std::string_view costsReportName) {
  return besideCostsReport(costsReportName, MonthlyBillFileName);
}

void openMonthlyBill(MonthlyBill& bill, std::string_view dosPath) {
  // A bill begins with nothing in it; an output still open is dropped: its file never takes the
  // bill's name.
  bill = MonthlyBill{};
  nameReportOutput(bill.out, dosPath);
  createReportOutput(bill.out);
  bill.open = true;
}

// Calls reach the bill only between open and close; the month comes from the call's own date,
// clamped into the table by billMonthIndex.
void addToMonthlyBill(MonthlyBill& bill, const CostedCall& call) {
  if (!bill.open) return;
  CallSums& m = bill.months[billMonthIndex(call.date.year, call.date.month)];
  // A negative duration counts as 0 seconds, so the unsigned sums never wrap; the call still
  // counts and its charge is added as given.
  const auto seconds = static_cast<std::uint64_t>(std::max<std::int64_t>(call.seconds, 0));
  addCall(m, seconds, call.charge);
  addCall(bill.total, seconds, call.charge);
}

void closeMonthlyBill(MonthlyBill& bill, const MonthlyBillHeading& heading) {
  if (!bill.open) return;
  // Cleared before writing, so any later add or close on this bill does nothing.
  bill.open = false;
  writeBill(bill.out, bill, heading);
  closeReportOutput(bill.out);
}

std::string monthlyBar(double amount, double largest) {
  std::string bar;
  bar.reserve(BarCells);
  // NaN, infinities and amounts or largests not above 0 all give a bar of 50 spaces.
  if (amount > 0 && largest > 0 && std::isfinite(amount) && std::isfinite(largest)) {
    // Half cells out of 100. Example: 2.44 of 4.35 is 0.561 × 100 = 56.1, rounded to 56 = 28 full
    // cells and no half; an amount above largest is capped at 100 halves.
    long halves = std::lround(std::min(amount / largest, 1.0) * 2 * BarCells);
    // An amount too small to round to one half cell still shows one ▌, so no charged month looks
    // empty.
    if (halves < 1) halves = 1;
    bar.append(static_cast<std::size_t>(halves / 2), FullCell);
    if (halves % 2) bar.push_back(HalfCell);
  }
  // Pads to exactly 50 characters so the figures after the bars line up.
  bar.append(BarCells - bar.size(), ' ');
  return bar;
}

std::string billTimeText(std::uint64_t seconds) {
  const std::uint64_t rest = seconds % 60;
  // 65 seconds give "1:05"; minutes are never split into hours, so 3600 seconds give "60:00".
  return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace kavix
