/*
 * Builds a netmail message that sums up the scan's charges per destination and leaves it in a
 * netmail directory, addressed from and to the system's own node address. leaveCostsNetmail takes
 * the directory from a host environment variable, checks the system address, picks the next
 * message name there, has costsNetmailMessage lay out the text and writes the message. Each
 * outcome except "not asked" is told twice by tell: once on screen in the interface language and
 * once in the mailer log in English. The message text is a header, a table of destinations with
 * calls and charge, a total row, an optional tax row and the total charge.
 */
#include "reports/costs_netmail.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/environment.h"
#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "records/call_charge.h"
#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "records/version.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

// Shared column widths of the summary table, so that figureLine's rows and ruleLine's dashes line
// up.
constexpr int NameWidth = 30;
constexpr int CallsWidth = 5;
constexpr int MoneyWidth = 10;
constexpr const char* MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(int value) {
  char buffer[8];
  // Keeps the last two digits and makes negatives positive first: 1994 gives "94", -3 gives "97".
  std::snprintf(buffer, sizeof buffer, "%02d", ((value % 100) + 100) % 100);
  return buffer;
}

// Seconds from 1 January 1970 to the moment, the moment read as UTC.
std::int64_t secondsSince1970(const LocalMoment& m) {
  // Counts days with a year starting in March, so a leap day falls at the year's end. For 2 Jan
  // 1970: y=1969, era=4, yoe=369, mp=10, doy=307, doe=135081, days=1, which gives 86400.
  const int y = m.month <= 2 ? m.year - 1 : m.year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (m.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + m.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + m.hour * 3600 + m.minute * 60 + m.second;
}

std::string figureLine(std::string_view label, std::string_view calls, std::string_view money) {
  return padRight(cutText(label, NameWidth), NameWidth) + "  " + alignRight(calls, CallsWidth) + "  " +
         alignRight(money, MoneyWidth);
}

std::string ruleLine() {
  return std::string(NameWidth, '-') + "  " + std::string(CallsWidth, '-') + "  " + std::string(MoneyWidth, '-');
}

// The screen line and the mailer-log line that tell what became of the message.
void tell(std::string_view logName, std::string_view screenText, std::string_view logText) {
  writeLine(std::string("  ") + std::string(screenText));
  appendLogLine(logName, "- " + timeOfDayText() + "  " + std::string(logText));
}

}  // namespace

std::string messageDateText(const LocalMoment& m) {
  // A month outside 1..12 is shown as "Jan" so that the name table is never indexed out of range.
  const int month = m.month >= 1 && m.month <= 12 ? m.month : 1;
  return twoDigits(m.day) + " " + MonthNames[month - 1] + " " + twoDigits(m.year) + "  " + twoDigits(m.hour) + ":" +
         twoDigits(m.minute) + ":" + twoDigits(m.second);
}

std::string netmailProductId() { return std::string("Kavix ") + KavixVersion; }

NetmailMessage costsNetmailMessage(const NodeAddress& address, std::string_view sysop, const LocalMoment& now,
                                   double total, const SystemSettings& s, std::string_view logName,
                                   const DestinationList& list, const DestinationSlots& figures) {
  const Texts& t = textsFor(s.english);
  NetmailMessage m;
  m.fromUser = NetmailFromName;
  // Texts from the settings, KAVIX.INF and the list reach the message with "?" for control bytes.
  const std::string systemName = reportSafeText(s.systemName);
  // With no sysop name the message goes to "Sysop".
  m.toUser = cutText(sysop.empty() ? std::string("Sysop") : reportSafeText(sysop), NetmailNameLength);
  m.subject = cutText(std::string(t.netmailSubject) + systemName, NetmailSubjectLength);
  m.dateTime = messageDateText(now);
  m.destZone = m.origZone = address.zone;
  m.destNet = m.origNet = address.net;
  m.destNode = m.origNode = address.node;
  m.destPoint = m.origPoint = address.point;
  m.attribute = MessagePrivate | MessageLocal;

  std::vector<std::string> lines;
  char serial[16];
  // The serial is the moment's seconds cut to 32 bits, as 8 hex digits, so two messages made in
  // the same second get the same serial.
  std::snprintf(serial, sizeof serial, "%08x", static_cast<std::uint32_t>(secondsSince1970(now)));
  lines.push_back("\x01MSGID: " + addressText(address) + " " + serial);
  lines.push_back("Kavix v" + std::string(KavixVersion) + std::string(t.costsSummaryOf) + systemName);
  lines.push_back(std::string(t.netmailLogFile) + reportSafeText(logName));
  lines.push_back(" ");  // an empty line would be left out
  lines.push_back(figureLine(t.system, t.callsShort, t.charge));
  lines.push_back(ruleLine());
  int calls = 0;
  for (int d = 1; d <= list.count; ++d) {
    const DestinationTotals& sums = destinationSlot(figures, d);
    // A destination with no costed call and no positive charge gets no row, and its calls are left
    // out of the count in the total row.
    if (sums.costedCalls == 0 && !(sums.chargeTotal > 0)) continue;
    calls += sums.costedCalls;
    lines.push_back(figureLine(reportSafeText(list.names[static_cast<std::size_t>(d)]), decimalText(sums.costedCalls),
                               formatMoney(sums.chargeTotal, MoneyWidth)));
  }
  lines.push_back(ruleLine());
  // The total row shows the charge total handed in, not a sum of the rows' charges.
  lines.push_back(figureLine("Total", decimalText(calls), formatMoney(total, MoneyWidth)));
  const bool withTax = taxShown(s.taxPercent, s.taxApplies);
  // Tax is added only when taxShown allows it; otherwise the last row repeats the total.
  const double tax = withTax ? taxOf(total, s.taxPercent) : 0;
  if (withTax)
    lines.push_back(figureLine("+" + formatMoney(s.taxPercent, 5) + std::string(t.netmailTaxMark), "",
                               formatMoney(tax, MoneyWidth)));
  lines.push_back(figureLine(t.netmailTotalCharge, "", formatMoney(total + tax, MoneyWidth)));

  // The list holds at most 140 destinations, so the lines always fit; the count is kept safe
  // all the same.
  const std::size_t count = std::min<std::size_t>(lines.size(), MaxMessageLines);
  // Any line past MaxMessageLines is dropped.
  for (std::size_t i = 0; i < count; ++i) m.lines[i] = lines[i];
  m.lineCount = static_cast<std::uint8_t>(count);
  return m;
}

NetmailOutcome leaveCostsNetmail(double total, const SystemSettings& s, const RunOptions& r,
                                 const DestinationList& list, const DestinationSlots& figures) {
  const std::string value = hostEnvironment(NetmailDirectoryVariable);
  // Without the variable nothing is written, shown or logged.
  if (value.empty()) return NetmailOutcome::NotAsked;
  // The screen speaks the interface's language; the mailer's log is written in English.
  const Texts& t = textsFor(s.english);
  const Texts& logTexts = textsFor(true);
  const std::string dir = value;
  const std::string shownDir = cp437(dir);

  // The checks run in a fixed order (recorded address fault, address parse, directory listing,
  // write), and the first one that fails is told and decides the outcome.
  if (!r.systemAddressFault.empty()) {
    tell(r.mailerLogName, std::string(t.netmailNotWritten) + r.systemAddressFault,
         std::string(logTexts.netmailNotWritten) + r.systemAddressFault);
    return NetmailOutcome::BadAddress;
  }
  NodeAddress address;
  if (!parseNodeAddress(r.systemAddress, address)) {
    tell(r.mailerLogName, t.netmailNoAddress, logTexts.netmailNoAddress);
    return NetmailOutcome::NotWritten;
  }
  int listError = 0;
  std::string name = nextMessageName(dir, &listError);
  // A nonzero listError means the directory could not be listed; its system error text is added
  // after the shown directory.
  if (listError != 0) {
    const std::string reason = shownDir + ": " + std::strerror(listError);
    tell(r.mailerLogName, std::string(t.netmailNoDirectory) + reason, std::string(logTexts.netmailNoDirectory) + reason);
    return NetmailOutcome::NotWritten;
  }
  std::string result;
  const NetmailMessage message =
      costsNetmailMessage(address, r.systemSysop, currentMoment(), total, s, r.mailerLogName, list, figures);
  if (!writeNetmailMessage(name, netmailProductId(), result, message)) {
    const std::string reason = cp437(result);
    tell(r.mailerLogName, std::string(t.netmailNotWritten) + reason, std::string(logTexts.netmailNotWritten) + reason);
    return NetmailOutcome::NotWritten;
  }
  const std::string written = cp437(hostPath(name));
  // On success both lines name the written file by its host path.
  tell(r.mailerLogName, std::string(t.netmailWritten) + written, std::string(logTexts.netmailWritten) + written);
  return NetmailOutcome::Written;
}

}  // namespace kavix
