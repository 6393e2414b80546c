#include "logscan/call_exports.h"

#include <string>
#include <string_view>

#include "logscan/log_line.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "reports/call_export.h"
#include "reports/costed_call.h"
#include "reports/monthly_bill.h"
#include "reports/monthly_page.h"
#include "reports/report_outputs.h"
#include "reports/scan_files.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

// A number of 1 or 2 digits (a leading space allowed) at characters a..a+1 of the text, or
// `fallback` when there is none or it lies outside low..high.
int twoDigits(std::string_view text, int a, int low, int high, int fallback) {
  const std::string_view digits = characters(text, a, a + 1);
  if (digits.size() != 2) return fallback;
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

void openCallExports() {
  resetCallExports();
  const ReportOutput& costs = costsReportOutput();
  // Only a report that is replacing a regular file has a directory to put the files beside it (a
  // printer, the console, a device or a pipe has none).
  if (!costs.open || costs.target != ReportTarget::File || !costs.file.replacing()) return;
  for (const BesideFile& file : filesBesideCostsReport(costs.name)) {
    switch (file.id) {
      case BesideId::MonthlyBill: openMonthlyBill(file.dosPath); break;
      case BesideId::MonthlyPage: {
        const SystemSettings& s = settings();
        openMonthlyPage(file.dosPath, pageRates(destinationList(), StepPrices{s.stepPrice, s.secondsToConnect},
                                                s.tariffs, s.tariffCount));
        break;
      }
      case BesideId::CallExport: openCallExport(file.dosPath, settings().english); break;
    }
  }
}

void exportCostedCall(const CallRecord& call, int destination, int tariff, std::int64_t seconds, double charge) {
  if (!monthlyBillOpen() && !callExportOpen() && !monthlyPageOpen()) return;
  // "dd Mon HH:MM:SS" as the costs report prints it; day and month read as a stamp reads them.
  CallTimeWork when;
  parseCallTime1(call.dateTime, when);
  parseCallTime2(call.dateTime, when);
  CostedCall c;
  c.month = when.month;
  c.day = when.day;
  c.hour = twoDigits(call.dateTime, 8, 0, 23, 0);
  c.minute = twoDigits(call.dateTime, 11, 0, 59, 0);
  c.second = twoDigits(call.dateTime, 14, 0, 59, 0);
  const auto stamp = static_cast<std::uint32_t>(call.callStamp);
  const int stampMonth = static_cast<int>(stamp >> 21 & 15);
  const int stampDay = static_cast<int>(stamp >> 16 & 31);
  if (stampMonth == c.month && stampDay == c.day) {
    c.year = static_cast<int>(stamp >> 25) + 1980;
  } else {
    c.year = callYear(c.day, c.month, weekdayNumber(sessionState().weekdayText, 0), currentMoment());
  }
  c.node = call.remoteNode;
  c.name = call.remoteName;
  c.destination = destination;
  c.bytesSent = call.bytesSent;
  c.bytesReceived = call.bytesReceived;
  c.seconds = seconds;
  c.tariff = destination != 0 && tariff >= 1 && tariff <= MaxTariffs ? tariff : 0;
  c.charge = charge;
  c.weekday = sessionState().weekday;
  addToMonthlyBill(c);
  addToCallExport(c);
  addToMonthlyPage(c);
}

void closeCallExports() {
  const SystemSettings& s = settings();
  MonthlyBillHeading heading;
  heading.english = s.english;
  heading.systemName = s.systemName;
  heading.logName = runOptions().mailerLogName;
  heading.taxPercent = s.taxPercent;
  heading.withTax = s.taxPercent > 0 && s.taxApplies;
  closeMonthlyBill(heading);
  PageHeading page;
  page.english = s.english;
  page.systemName = s.systemName;
  page.logName = runOptions().mailerLogName;
  page.listName = destinationList().fileName;
  page.taxPercent = s.taxPercent;
  page.withTax = heading.withTax;
  closeMonthlyPage(page);
  closeCallExport();
}

void resetCallExports() {
  resetMonthlyBill();
  resetMonthlyPage();
  resetCallExport();
}

}  // namespace kavix
