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

// The fields of a transfer record's 45 characters, read where they lie.
std::uint8_t recordDestination(std::string_view record) { return static_cast<std::uint8_t>(record[0]); }
bool recordSent(std::string_view record) { return record[1] == '>'; }
std::string_view recordFileName(std::string_view record) { return record.substr(2, 12); }
std::string_view recordDateTime(std::string_view record) { return record.substr(14, 15); }
std::string_view recordBytes(std::string_view record) { return record.substr(29, 8); }
std::string_view recordCps(std::string_view record) { return record.substr(37, 8); }

bool isTransferSlot(const char* slot) { return static_cast<std::uint8_t>(slot[0]) == HistoryTextSize; }

// A history file's transfer records, read through a fixed buffer and handed out where they lie.
class HistoryStream {
 public:
  explicit HistoryStream(const char* name) {
    file_.open(name, DosFile::Mode::Read);
    // Slot 1 is the resume record.
    char resume[HistorySlotSize];
    (void)nextSlot(resume);
  }

  // The next record's 45 characters (valid until the next call); false at the end (a torn slot
  // at the end is left out).
  bool next(std::string_view& record) {
    for (;;) {
      const char* slot = nextSlot(slot_);
      if (slot == nullptr) return false;
      if (!isTransferSlot(slot)) continue;
      record = std::string_view(slot + 1, HistoryTextSize);
      return true;
    }
  }

  // The last record of the file (a torn slot at the end left out), searched from the end, and
  // the stream left at the end; false when the file holds none. Pre: nothing read past slot 1.
  bool last(std::string_view& record) {
    const long slots = file_.size() / HistorySlotSize;
    // Blocks of whole slots from the end backwards, down to slot 2.
    constexpr long BlockSlots = static_cast<long>(sizeof buffer_) / HistorySlotSize;
    for (long end = slots; end > 1;) {
      const long start = std::max(1L, end - BlockSlots);
      file_.seek(start * HistorySlotSize, SEEK_SET);
      const std::size_t length = static_cast<std::size_t>(end - start) * HistorySlotSize;
      file_.readExact(buffer_, length);
      position_ = filled_ = length;
      for (std::size_t at = length; at > 0; at -= HistorySlotSize) {
        const char* slot = buffer_ + at - HistorySlotSize;
        if (isTransferSlot(slot)) {
          record = std::string_view(slot + 1, HistoryTextSize);
          return true;
        }
      }
      end = start;
    }
    return false;
  }

  void close() { file_.close(); }

 private:
  // The next whole slot: in the buffer where it lies whole there, else gathered into `gather`;
  // nullptr at the end of the file (a torn slot at the end is left out).
  const char* nextSlot(char* gather) {
    if (filled_ - position_ >= static_cast<std::size_t>(HistorySlotSize)) {
      const char* slot = buffer_ + position_;
      position_ += HistorySlotSize;
      return slot;
    }
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(HistorySlotSize) && fill()) {
      const std::size_t take = std::min(filled_ - position_, HistorySlotSize - got);
      std::memcpy(gather + got, buffer_ + position_, take);
      position_ += take;
      got += take;
    }
    return got == static_cast<std::size_t>(HistorySlotSize) ? gather : nullptr;
  }

  // Some bytes are waiting in the buffer; false at the end of the file.
  bool fill() {
    if (position_ < filled_) return true;
    filled_ = file_.read(buffer_, sizeof buffer_);
    position_ = 0;
    return filled_ > 0;
  }

  DosFile file_;
  char buffer_[HistorySlotSize * 1024];
  char slot_[HistorySlotSize];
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

  // `d`: the record's slot in the tables (tableSlot).
  void add(int d, bool sentRecord, std::int64_t bytes, std::int32_t cps) {
    (sentRecord ? sent : received)[d] += bytes;
    if (cps != 0) {
      bytesTimesCps[d] += static_cast<double>(bytes) * cps;
      cpsBytes[d] += bytes;
    }
    ++records[d];
  }
};

// A record's date/time of 15 characters as the lists show it (shownDateTime), at `to` (15
// bytes): "5 Mar  10:00:05" (the day's digit, a space, the month, two spaces) as
// "05 Mar 10:00:05", any other as it is.
void placeShownDateTime(char* to, std::string_view d) {
  if (d[0] >= '0' && d[0] <= '9' && d[1] == ' ' && d[5] == ' ' && d[6] == ' ') {
    to[0] = '0';
    std::memcpy(to + 1, d.data(), 5);
    std::memcpy(to + 6, d.data() + 6, 9);
  } else {
    std::memcpy(to, d.data(), 15);
  }
}

// A record's date/time as the lists show it (shownDateTime), written into `out`.
void writeShownDateTime(TextWriter& out, std::string_view dateTime) {
  if (dateTime.size() != 15) {
    writeText(out, dateTime);
    return;
  }
  char shown[15];
  placeShownDateTime(shown, dateTime);
  writeText(out, std::string_view(shown, sizeof shown));
}

// The system column of every destination number a record can hold: the list's name, or "(not in
// the list)" for a number the list has no entry for; cut and padded to the column's width.
class SystemColumn {
 public:
  SystemColumn(const DestinationList& list, const Texts& t) {
    for (int d = 0; d < 256; ++d) {
      const std::string_view name =
          d >= 1 && d <= list.count ? std::string_view(list.names[d]) : std::string_view(t.notInList);
      char* cell = columns_[d];
      const std::size_t length = std::min<std::size_t>(name.size(), SystemWidth);
      std::memcpy(cell, name.data(), length);
      std::memset(cell + length, ' ', SystemWidth - length);
    }
  }
  std::string_view of(std::uint8_t destination) const { return std::string_view(columns_[destination], SystemWidth); }

 private:
  char columns_[256][SystemWidth];
};

// The longest line of a record: date/time, direction, system, file, bytes and CPS.
constexpr std::size_t CallListLineLength = 15 + 5 + SystemWidth + 2 + 12 + 2 + 8 + 2 + 8;

// The line of one record (callListLine) written into `out`.
void writeCallListLine(TextWriter& out, const SystemColumn& systems, std::uint8_t destination, bool sentRecord,
                       std::string_view fileName, std::string_view dateTime, std::string_view bytes,
                       std::string_view cps) {
  if (out.room() >= CallListLineLength && fileName.size() == 12 && dateTime.size() == 15 && bytes.size() == 8 &&
      cps.size() == 8) {
    // The fields of a record as the history holds them: every piece has its fixed place in the
    // line, written without a search or a length of its own (a line per transferred file).
    char* line = out.data + out.size;
    placeShownDateTime(line, dateTime);
    std::memcpy(line + 15, sentRecord ? "  >  " : "  <  ", 5);
    std::memcpy(line + 20, systems.of(destination).data(), SystemWidth);
    char* at = line + 20 + SystemWidth;
    std::memcpy(at, "  ", 2);
    std::memcpy(at + 2, fileName.data(), 12);
    std::memcpy(at + 14, "  ", 2);
    std::memcpy(at + 16, bytes.data(), 8);
    std::memcpy(at + 24, "  ", 2);
    std::memcpy(at + 26, cps.data(), 8);
    static_assert(20 + SystemWidth + 34 == CallListLineLength);
    out.size += CallListLineLength;
    return;
  }
  writeShownDateTime(out, dateTime);
  writeText(out, sentRecord ? "  >  " : "  <  ");
  writeText(out, systems.of(destination));
  writeText(out, "  ");
  writeText(out, fileName);
  writeText(out, "  ");
  writeText(out, bytes);
  writeText(out, "  ");
  writeText(out, cps);
}

// The period line: the first and the last recorded call of the history file.
std::string periodLine(const char* historyName, const Texts& t) {
  HistoryStream stream(historyName);
  std::string_view record;
  std::string line(t.period);
  if (!stream.next(record)) {
    line += t.noCallsRecorded;
  } else {
    char text[CallListLineLength];
    TextWriter shown(text, sizeof text);
    writeShownDateTime(shown, recordDateTime(record));
    writeText(shown, t.periodTo);
    // The first record came from the file's start: the stream is read afresh from its end.
    HistoryStream fromEnd(historyName);
    if (fromEnd.last(record)) writeShownDateTime(shown, recordDateTime(record));
    fromEnd.close();
    line += shown.text();
  }
  stream.close();
  return line;
}

// The records, one line each; returns their number and fills the sums.
long writeRecords(ReportOutput& out, const char* historyName, RecordSums& sums, const DestinationList& list,
                  const Texts& t) {
  writeReportLine(out, padRight(t.dateTime, 15) + "     " + padRight(t.system, SystemWidth) + "  " +
                           padRight(t.file, 12) + "  " + alignRight("Bytes", 8) + "  " + alignRight("CPS", 8));
  writeReportLine(out, ListRule);
  const SystemColumn systems(list, t);
  HistoryStream stream(historyName);
  std::string_view record;
  long count = 0;
  std::int64_t totalBytes = 0;
  while (stream.next(record)) {
    TextWriter line = reportTextWriter(out, CallListLineLength);
    writeCallListLine(line, systems, recordDestination(record), recordSent(record), recordFileName(record),
                      recordDateTime(record), recordBytes(record), recordCps(record));
    endReportLine(out, line);
    const std::int64_t bytes = parseDecimal8(recordBytes(record).data());
    totalBytes += bytes;
    sums.add(tableSlot(list, recordDestination(record)), recordSent(record), bytes,
             parseDecimal8(recordCps(record).data()));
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
  e.destination = recordDestination(record);
  e.sent = recordSent(record);
  e.fileName = std::string(recordFileName(record));
  e.dateTime = std::string(recordDateTime(record));
  e.bytes = std::string(recordBytes(record));
  e.cps = std::string(recordCps(record));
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
  std::string text(dateTime.size() + 1, ' ');
  TextWriter shown(text.data(), text.size());
  writeShownDateTime(shown, dateTime);
  text.resize(shown.size);
  return text;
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
  std::string text(CallListLineLength + entry.fileName.size() + entry.dateTime.size() + entry.bytes.size() +
                       entry.cps.size(),
                   ' ');
  TextWriter line(text.data(), text.size());
  writeCallListLine(line, SystemColumn(list, t), entry.destination, entry.sent, entry.fileName, entry.dateTime,
                    entry.bytes, entry.cps);
  text.resize(line.size);
  return text;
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
