#include "reports/call_lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "records/call_charge.h"
#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/history_layout.h"
#include "records/system_settings.h"
#include "records/scan_state.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "records/version.h"
#include "platform/pc/console.h"
#include "platform/pc/dos_files.h"
#include "reports/costs_netmail.h"
#include "reports/report_outputs.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

constexpr int SystemWidth = 30;
constexpr std::string_view ListRule =
    "---------------  -  ------------------------------  ------------  --------  --------";
constexpr int TableSystemWidth = 22;
constexpr int ChartCells = 40;
constexpr unsigned char WholeCell = 219;
constexpr unsigned char HalfCell = 221;
constexpr unsigned char ChartAxis = 222;

std::string systemName(const DestinationList& list, std::uint8_t destination, const Texts& t) {
  if (destination >= 1 && destination <= list.count) return list.names[destination];
  return std::string(t.notInList);
}

// The destination a record counts under in the tables: its number, or 0 (unknown systems
// together) when the list has no such entry.
int tableSlot(const DestinationList& list, std::uint8_t destination) {
  return destination >= 1 && destination <= list.count ? destination : 0;
}

// A history file's transfer records, read one slot at a time through a fixed buffer.
class HistoryStream {
 public:
  explicit HistoryStream(const char* name) {
    file_.open(name, DosFile::Mode::Read);
    // Slot 1 is the resume record.
    std::size_t skipped = 0;
    while (skipped < static_cast<std::size_t>(HistorySlotSize) && fill()) {
      const std::size_t take = std::min(filled_ - position_, HistorySlotSize - skipped);
      position_ += take;
      skipped += take;
    }
  }

  // The next record; false at the end (a torn slot at the end is left out).
  bool next(TransferListEntry& entry) {
    for (;;) {
      char slot[HistorySlotSize];
      std::size_t got = 0;
      while (got < sizeof slot && fill()) {
        const std::size_t take = std::min(filled_ - position_, sizeof slot - got);
        std::memcpy(slot + got, buffer_ + position_, take);
        position_ += take;
        got += take;
      }
      if (got < sizeof slot) return false;
      if (static_cast<std::uint8_t>(slot[0]) != HistoryTextSize) continue;
      entry = parseTransferRecord(std::string_view(slot + 1, HistoryTextSize));
      return true;
    }
  }

  void close() { file_.close(); }

 private:
  // Some bytes are waiting in the buffer; false at the end of the file.
  bool fill() {
    if (position_ < filled_) return true;
    filled_ = file_.read(buffer_, sizeof buffer_);
    position_ = 0;
    return filled_ > 0;
  }

  DosFile file_;
  char buffer_[HistorySlotSize * 64];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

long averageCps(double bytesTimesCps, std::int64_t bytes) {
  return bytes > 0 ? std::lround(bytesTimesCps / static_cast<double>(bytes)) : 0;
}

// What the records of one list add up to, per destination (slot 0: unknown systems together).
// Bytes are summed in 64 bits. The average speed weighs each record's CPS by its bytes; a record
// without a CPS figure (CPS 0) has no speed to add and is left out of it.
struct RecordSums {
  std::int64_t sent[DestinationSlotCount] = {};
  std::int64_t received[DestinationSlotCount] = {};
  double bytesTimesCps[DestinationSlotCount] = {};
  std::int64_t cpsBytes[DestinationSlotCount] = {};
  long records[DestinationSlotCount] = {};

  void add(const TransferListEntry& entry, const DestinationList& list) {
    const int d = tableSlot(list, entry.destination);
    const std::int64_t bytes = parseDecimal(trimmed(entry.bytes));
    const std::int32_t cps = parseDecimal(trimmed(entry.cps));
    (entry.sent ? sent : received)[d] += bytes;
    if (cps != 0) {
      bytesTimesCps[d] += static_cast<double>(bytes) * cps;
      cpsBytes[d] += bytes;
    }
    ++records[d];
  }

  static std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
  }
};

// The period line: the first and the last recorded call of the history file.
std::string periodLine(const char* historyName, const Texts& t) {
  HistoryStream stream(historyName);
  TransferListEntry entry;
  std::string first, last;
  if (stream.next(entry)) {
    first = shownDateTime(entry.dateTime);
    last = first;
    while (stream.next(entry)) last = shownDateTime(entry.dateTime);
  }
  stream.close();
  std::string line(t.period);
  if (first.empty()) line += t.noCallsRecorded;
  else line += first + std::string(t.periodTo) + last;
  return line;
}

// The records, one line each; returns their number and fills the sums.
long writeRecords(ReportOutput& out, const char* historyName, RecordSums& sums, const DestinationList& list,
                  const Texts& t) {
  writeReportLine(out, padRight(t.dateTime, 15) + "     " + padRight(t.system, SystemWidth) + "  " +
                           padRight(t.file, 12) + "  " + alignRight("Bytes", 8) + "  " + alignRight("CPS", 8));
  writeReportLine(out, ListRule);
  HistoryStream stream(historyName);
  TransferListEntry entry;
  long count = 0;
  std::int64_t totalBytes = 0;
  while (stream.next(entry)) {
    writeReportLine(out, callListLine(entry, list, t));
    totalBytes += parseDecimal(RecordSums::trimmed(entry.bytes));
    sums.add(entry, list);
    ++count;
  }
  stream.close();
  writeReportLine(out, std::string(ListRule.size(), '-'));
  writeReportLine(out, std::string(t.filesCount) + std::to_string(count) + "   Bytes: " +
                           std::to_string(totalBytes));
  return count;
}

// The destinations' table: this scan's calls, sessions and charges, the records' bytes each way
// and average speed; the unknown systems together in the last row; then the totals.
void writeDestinationTable(ReportOutput& out, bool outbound, const RecordSums& sums, double taxPercent,
                           const CallListSources& from, const Texts& t) {
  writeReportLine(out);
  std::string heading = padRight(t.system, TableSystemWidth);
  std::string rule(TableSystemWidth, '-');
  if (outbound) {
    heading += "  " + alignRight(t.callsShort, 5) + "  " + alignRight(t.charge, 9) + "  " + alignRight(t.withTax, 9);
    rule += "  -----  ---------  ---------";
  } else {
    heading += "  " + alignRight(t.sessions, 5);
    rule += "  -----";
  }
  heading += "  " + alignRight(t.sent, 10) + "  " + alignRight(t.received, 10) + "  " + alignRight(t.averageCps, 7);
  rule += "  ----------  ----------  -------";
  writeReportLine(out, heading);
  writeReportLine(out, rule);

  long calls = 0;
  double charge = 0, bytesTimesCps = 0;
  std::int64_t sent = 0, received = 0, cpsBytes = 0;
  auto row = [&](int d) {
    const DestinationTotals& totals = destinationSlot(from.figures, d);
    const long count = outbound ? totals.costedCalls : totals.inboundSessions;
    if (count == 0 && sums.records[d] == 0 && (!outbound || totals.chargeTotal <= 0)) return;
    std::string line = padRight(cutText(systemName(from.list, static_cast<std::uint8_t>(d), t), TableSystemWidth),
                                TableSystemWidth);
    line += "  " + alignRight(std::to_string(count), 5);
    if (outbound) {
      line += "  " + formatMoney(totals.chargeTotal, 9);
      line += "  " + formatMoney(totals.chargeTotal + taxOf(totals.chargeTotal, taxPercent), 9);
    }
    line += "  " + alignRight(std::to_string(sums.sent[d]), 10) + "  " + alignRight(std::to_string(sums.received[d]), 10);
    line += "  " + alignRight(std::to_string(averageCps(sums.bytesTimesCps[d], sums.cpsBytes[d])), 7);
    writeReportLine(out, line);
    calls += count;
    charge += outbound ? totals.chargeTotal : 0;
    sent += sums.sent[d];
    received += sums.received[d];
    bytesTimesCps += sums.bytesTimesCps[d];
    cpsBytes += sums.cpsBytes[d];
  };
  for (int d = 1; d <= from.list.count; ++d) row(d);
  row(0);

  writeReportLine(out, rule);
  std::string total = padRight("Total", TableSystemWidth) + "  " + alignRight(std::to_string(calls), 5);
  if (outbound) total += "  " + formatMoney(charge, 9) + "  " + formatMoney(charge + taxOf(charge, taxPercent), 9);
  total += "  " + alignRight(std::to_string(sent), 10) + "  " + alignRight(std::to_string(received), 10) + "  " +
           alignRight(std::to_string(averageCps(bytesTimesCps, cpsBytes)), 7);
  writeReportLine(out, total);
}

// The charge per destination as bars, scaled to the largest charge.
void writeChargeChart(ReportOutput& out, const CallListSources& from, const Texts& t) {
  writeReportLine(out);
  writeReportLine(out, t.chargePerDestination);
  double largest = 0;
  for (int d = 1; d <= from.list.count; ++d) largest = std::max(largest, destinationSlot(from.figures, d).chargeTotal);
  if (largest <= 0) {
    writeReportLine(out, t.nothingCharged);
    return;
  }
  for (int d = 1; d <= from.list.count; ++d) {
    const double charge = destinationSlot(from.figures, d).chargeTotal;
    if (charge <= 0) continue;
    std::string line = padRight(cutText(systemName(from.list, static_cast<std::uint8_t>(d), t), TableSystemWidth),
                                TableSystemWidth);
    line += "  ";
    line += static_cast<char>(ChartAxis);
    line += padRight(chargeBar(charge, largest), ChartCells);
    line += ' ';
    line += formatMoney(charge, 9);
    writeReportLine(out, line);
  }
}

// One calls report; returns the number of records listed.
long writeCallList(ReportOutput& out, const char* historyName, bool outbound, double taxPercent,
                   std::string_view mailerLogName, const CallListSources& from) {
  const Texts& t = textsFor(from.settings.english);
  // The history is read first: a history file that cannot be read leaves no report behind.
  const std::string period = periodLine(historyName, t);
  createReportOutput(out);
  std::string title = "Kavix v" + std::string(KavixVersion) + "  -  ";
  title += outbound ? t.outboundCalls : t.inboundCalls;
  writeReportLine(out, title);
  writeReportLine(out, std::string(t.reportOn) + from.settings.systemName);
  writeReportLine(out, std::string(t.logFileLine).append(mailerLogName));
  writeReportLine(out, period);
  writeReportLine(out);

  // The list's own sums, a few kilobytes on the stack: nothing allocated per list.
  RecordSums sums;
  const long count = writeRecords(out, historyName, sums, from.list, t);
  writeDestinationTable(out, outbound, sums, taxPercent, from, t);
  if (outbound) writeChargeChart(out, from, t);
  writeReportBreaks(out, "\r\n\f\r\n");
  closeReportOutput(out);
  return count;
}

}  // namespace

TransferListEntry parseTransferRecord(std::string_view record) {
  TransferListEntry e;
  e.destination = static_cast<std::uint8_t>(record[0]);
  e.sent = record[1] == '>';
  e.fileName = std::string(record.substr(2, 12));
  e.dateTime = std::string(record.substr(14, 15));
  e.bytes = std::string(record.substr(29, 8));
  e.cps = std::string(record.substr(37, 8));
  return e;
}

std::vector<TransferListEntry> historyRecords(std::string_view fileBytes) {
  std::vector<TransferListEntry> entries;
  for (std::size_t at = HistorySlotSize; at + HistorySlotSize <= fileBytes.size(); at += HistorySlotSize) {
    const std::string_view slot = fileBytes.substr(at, HistorySlotSize);
    if (static_cast<std::uint8_t>(slot[0]) != HistoryTextSize) continue;
    entries.push_back(parseTransferRecord(slot.substr(1, HistoryTextSize)));
  }
  return entries;
}

std::string shownDateTime(std::string_view dateTime) {
  // "5 Mar  10:00:05": the day's digit, a space, the month, two spaces.
  const std::string_view d = dateTime;
  if (d.size() != 15 || d[0] < '0' || d[0] > '9' || d[1] != ' ' || d[5] != ' ' || d[6] != ' ') return std::string(d);
  std::string shown(1, '0');
  shown.append(d.substr(0, 5));
  shown.append(d.substr(6));
  return shown;
}

std::string chargeBar(double charge, double largest) {
  if (!(charge > 0) || !(largest > 0)) return {};
  long halves = std::lround(std::min(charge / largest, 1.0) * ChartCells * 2);
  if (halves < 1) halves = 1;
  std::string bar(static_cast<std::size_t>(halves / 2), static_cast<char>(WholeCell));
  if (halves % 2 != 0) bar += static_cast<char>(HalfCell);
  return bar;
}

std::string callListLine(const TransferListEntry& entry, const DestinationList& list, const Texts& t) {
  std::string line = shownDateTime(entry.dateTime);
  line += entry.sent ? "  >  " : "  <  ";
  line += padRight(cutText(systemName(list, entry.destination, t), SystemWidth), SystemWidth);
  line += "  " + entry.fileName;
  line += "  " + entry.bytes;
  line += "  " + entry.cps;
  return line;
}

NetmailOutcome writeCallLists(const CallListRequest& request, const CallListSources& from) {
  const double taxPercent = request.taxPercent;
  const std::string_view mailerLogName = request.mailerLogName;
  const Texts& t = textsFor(from.settings.english);
  const long outbound =
      writeCallList(outboundReportOutput(), OutboundHistoryName, true, taxPercent, mailerLogName, from);
  const long inbound =
      writeCallList(inboundReportOutput(), InboundHistoryName, false, taxPercent, mailerLogName, from);

  gotoXY(1, request.cursorRow);
  writeLine();
  textColor(request.reportHighlightColour);
  textBackground(request.reportBackground);
  writeLine(t.stepThree);
  textBackground(request.listBackground);
  const std::string outName = outboundReportOutput().name.empty() ? "-" : outboundReportOutput().name;
  const std::string inName = inboundReportOutput().name.empty() ? "-" : inboundReportOutput().name;
  writeLine(std::string(t.outboundCount) + std::to_string(outbound) + std::string(t.filesArrow) + outName);
  writeLine(std::string(t.inboundCount) + std::to_string(inbound) + std::string(t.filesArrow) + inName);
  textBackground(request.reportBackground);
  return leaveCostsNetmail(request.chargeTotal, from.settings, from.run, from.list, from.figures);
}

}  // namespace kavix
