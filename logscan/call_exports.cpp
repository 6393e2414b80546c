#include "logscan/call_exports.h"

#include <string>
#include <string_view>

#include "records/call_charge.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "reports/call_export.h"
#include "reports/costed_call.h"
#include "reports/monthly_bill.h"
#include "reports/monthly_page.h"
#include "reports/report_outputs.h"
#include "reports/scan_files.h"

namespace kavix {

namespace {

// A number of 1 or 2 digits (a leading space allowed) at characters a..a+1 of the text, or
// `fallback` when there is none or it lies outside low..high.
int twoDigits(std::string_view text, int a, int low, int high, int fallback) {
  // Both characters inside the text (characters(text, a, a + 1) of two characters).
  if (a < 1 || static_cast<std::size_t>(a) + 1 > text.size()) return fallback;
  const char digits[2] = {text[static_cast<std::size_t>(a) - 1], text[static_cast<std::size_t>(a)]};
  int value = 0;
  bool any = false;
  for (char c : digits) {
    if (c == ' ' && !any) continue;
    if (c < '0' || c > '9') return fallback;
    value = value * 10 + (c - '0');
    any = true;
  }
  return any && value >= low && value <= high ? value : fallback;
}

}  // namespace

void openCallExports(CallExports& exports, const SystemSettings& s, const DestinationList& list) {
  const ReportOutput& costs = costsReportOutput();
  // Only a report that is replacing a regular file has a directory to put the files beside it (a
  // printer, the console, a device or a pipe has none).
  if (!costs.open || costs.target != ReportTarget::File || !costs.file.replacing()) return;
  for (const BesideFile& file : filesBesideCostsReport(costs.name)) {
    switch (file.id) {
      case BesideId::MonthlyBill: openMonthlyBill(exports.bill, file.dosPath); break;
      case BesideId::MonthlyPage: {
        openMonthlyPage(exports.page, file.dosPath,
                        pageRates(list, StepPrices{s.stepPrice, s.secondsToConnect}, s.tariffs, s.tariffCount));
        break;
      }
      case BesideId::CallExport: openCallExport(exports.callExport, file.dosPath, s.english); break;
    }
  }
}

void exportCostedCall(CallExports& exports, const CallRecord& call, int weekday, int destination, int tariff,
                      std::int64_t seconds, double charge, const CallLineFigures& figures) {
  if (!exports.bill.open && !exports.callExport.open && !exports.page.open) return;
  // The date of the header the call belongs to; the time as the costs report prints it, the
  // clock that ends the date/time text (also under a header whose date could not be read).
  const std::string_view text = call.dateTime;
  const int at = static_cast<int>(text.size()) - 7;
  // Every field given where it is made (a call cleared first and then filled was cleared by a
  // string instruction whose start-up cost more than the fields).
  const CostedCall c{
      .date = {.year = call.date.year, .month = call.date.month, .day = call.date.day, .weekday = weekday},
      .hour = twoDigits(text, at, 0, 23, 0),
      .minute = twoDigits(text, at + 3, 0, 59, 0),
      .second = twoDigits(text, at + 6, 0, 59, 0),
      .node = call.remoteNode,
      .name = call.remoteName,
      .destination = destination,
      .bytesSent = call.bytesSent,
      .bytesReceived = call.bytesReceived,
      .seconds = seconds,
      .tariff = destination != 0 && tariff >= 1 && tariff <= MaxTariffs ? tariff : 0,
      .charge = charge,
      .sentText = figures.sent(),
      .receivedText = figures.received(),
      .chargeText = figures.money(),
  };
  addToMonthlyBill(exports.bill, c);
  addToCallExport(exports.callExport, c);
  addToMonthlyPage(exports.page, c);
}

void closeCallExports(CallExports& exports, const SystemSettings& s, const RunOptions& run,
                      const DestinationList& list) {
  MonthlyBillHeading heading;
  heading.english = s.english;
  heading.systemName = s.systemName;
  heading.logName = run.mailerLogName;
  heading.taxPercent = s.taxPercent;
  heading.withTax = taxShown(s.taxPercent, s.taxApplies);
  closeMonthlyBill(exports.bill, heading);
  PageHeading page;
  page.english = s.english;
  page.systemName = s.systemName;
  page.logName = run.mailerLogName;
  page.listName = list.fileName;
  page.taxPercent = s.taxPercent;
  page.withTax = heading.withTax;
  closeMonthlyPage(exports.page, page);
  closeCallExport(exports.callExport);
}

}  // namespace kavix
