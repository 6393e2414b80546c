#include "logscan/call_cost.h"


#include "logscan/call_exports.h"
#include "logscan/call_line_writer.h"
#include "logscan/log_line.h"
#include "logscan/log_scan.h"
#include "logscan/report_body.h"
#include "records/destination_list.h"
#include "records/scan_state.h"
#include "records/text_helpers.h"

namespace kavix {

namespace {

// One-digit day: "3 Jan  09:05:00" prints as "03 Jan 09:05:00" (characters 1..5 move one place
// right, over the space at 6, and position 1 becomes "0"). The length does not change.
void padOneDigitDay(std::string& dateTime) {
  if (dateTime.size() < 2 || dateTime[1] != ' ') return;
  const std::size_t last = dateTime.size() < 6 ? dateTime.size() - 1 : 5;
  for (std::size_t i = last; i >= 1; --i) dateTime[i] = dateTime[i - 1];
  dateTime[0] = '0';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The minutes and seconds of a duration text, clockFirst's and clockSecond's numbers: the usual
// text, one or two digits, ":" and two digits, read where it lies; any other by the two rules.
void durationParts(std::string_view text, int& minutes, int& seconds) {
  const std::size_t n = text.size();
  if ((n == 4 || n == 5) && text[n - 3] == ':' && isDigit(text[n - 2]) && isDigit(text[n - 1]) && isDigit(text[0]) &&
      (n == 4 || isDigit(text[1]))) {
    minutes = n == 4 ? text[0] - '0' : (text[0] - '0') * 10 + (text[1] - '0');
    seconds = (text[n - 2] - '0') * 10 + (text[n - 1] - '0');
    return;
  }
  minutes = clockFirst(text);
  seconds = clockSecond(text);
}

}  // namespace

int callHour(std::string_view dateTime) {
  // The usual date/time, two digits of the hour at characters 8..9, read where they lie.
  if (dateTime.size() >= 9 && isDigit(dateTime[7]) && isDigit(dateTime[8])) {
    const int hour = (dateTime[7] - '0') * 10 + (dateTime[8] - '0');
    return hour == 0 ? 24 : hour;
  }
  const std::string_view text = characters(dateTime, 8, 9);
  char digits[2] = {0, 0};
  for (std::size_t i = 0; i < text.size(); ++i) digits[i] = text[i];
  if (!text.empty() && digits[0] == ' ') digits[0] = '0';
  const int hour = parseDecimal(std::string_view(digits, text.size()));
  return hour == 0 ? 24 : hour;
}

double costCall(LogScan& scan) { return costCall(scan, findDestination(scan.run.destinations, scan.call.remoteName)); }

double costCall(LogScan& scan, int listed) {
  ScanTotals& totals = scan.totals;
  CallRecord& call = scan.call;
  SessionState& session = scan.session;
  const SystemSettings& s = scan.run.settings;
  const DestinationList& list = scan.run.destinations;

  session.chargePending = false;
  int destination = listed;

  int minutes = 0;
  int seconds = 0;
  durationParts(call.duration, minutes, seconds);
  totals.totalMinutes += static_cast<std::uint64_t>(minutes);
  totals.totalSeconds += static_cast<std::uint64_t>(seconds);

  if (destination == 0) destination = askUnknownDestination(scan.run, call.remoteName, call.remoteNode);
  destination = checkedDestination(destination);

  session.weekday = weekdayNumber(session.weekdayText, session.weekday);
  const int hour = callHour(call.dateTime);
  padOneDigitDay(call.dateTime);
  const int tariff = tariffFor(s.tariffs, s.tariffCount, session.weekday, hour);

  double charge = 0;
  if (destination != 0) {
    // With no tariff for the weekday and hour there is no charge frequency: the initial call
    // charge alone, as for a frequency of 0.
    charge = destinationCallCharge(list, destination, tariff, minutes * 60 + seconds,
                                   StepPrices{s.stepPrice, s.secondsToConnect});
    totals.grandTotal += charge;
    DestinationTotals& slot = destinationSlot(totals.destinations, destination);
    countOne(slot.costedCalls);
    slot.chargeTotal += charge;
    if (slot.node == DefaultTotalsNode) assignText(slot.node, call.remoteNode, TotalsNodeLength);
    assignText(slot.sysop, session.sysopName, TotalsSysopLength);
    assignText(slot.mailer, session.mailerName, TotalsMailerLength);
  } else {
    // Unknown systems are counted together in slot 0, charged nothing.
    countOne(destinationSlot(totals.destinations, 0).costedCalls);
  }

  // A direction with a transfer line but no size read counts 1992 bytes.
  if (session.sentSeen && call.bytesSent == 0) call.bytesSent = 1992;
  if (session.receivedSeen && call.bytesReceived == 0) call.bytesReceived = 1992;
  addBytes(totals.totalBytesSent, call.bytesSent);
  addBytes(totals.totalBytesReceived, call.bytesReceived);

  // The figures of the call's line made once, for its line and its export.
  CallLineFigures figures;
  makeCallLineFigures(figures, call.bytesSent, call.bytesReceived, charge);
  writeCallLine(call, figures, scan.run.options);
  exportCostedCall(*scan.exports, call, session.weekday, destination, tariff, minutes * 60 + seconds, charge, figures);

  call.bytesSent = 0;
  call.bytesReceived = 0;
  session.inBlock = false;
  session.sentSeen = false;
  session.receivedSeen = false;
  return charge;
}

}  // namespace kavix
