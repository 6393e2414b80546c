/*
 * Writes the outbound and inbound calls reports from the two history files and shows a summary on
 * screen. HistoryRecords streams a file's transfer slots, and parseTransferRecord cuts each slot
 * into the fields that callListLine lays out under ListRule. writeCallList adds a heading, a
 * totals line and the per-destination summary taken from the scan's destination slots.
 * writeCallLists runs it for outbound, then inbound, stamps the newest resume point, prints step
 * #3 at cursorRow and leaves the costs netmail with the scan's grand total.
 */
#include "driver/call_lists.h"

#include <algorithm>
#include <cmath>

#include "records/destination_list.h"
#include "records/run_options.h"
#include "logscan/report_body.h"
#include "logscan/scan_history.h"
#include "driver/settings_file.h"
#include "records/scan_state.h"
#include "records/text_helpers.h"
#include "records/version.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "reports/costs_netmail.h"
#include "reports/report_outputs.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

constexpr int SystemWidth = 30;
// The column widths here are those of callListLine: 15 for the date, 1 for the direction mark, 30
// for the system, 12 for the file name, then 8 each for bytes and CPS.
constexpr std::string_view ListRule =
    "---------------  -  ------------------------------  ------------  --------  --------";

std::string systemName(std::uint8_t destination, bool english) {
  const DestinationList& list = destinationList();
  // Numbers 1..count are listed names; 0 and anything past count give the "not in the list" text,
  // so slot 0 reports the calls to unlisted systems.
  if (destination >= 1 && destination <= list.count) return list.names[destination];
  return english ? "(not in the list)" : "(no está en la lista)"_cp;
}

// A history file's transfer records, read one slot at a time (constant memory, whatever the
// file's size): slots 2 onward whose length byte is 45; a torn slot at the end is left out.
class HistoryRecords {
 public:
  explicit HistoryRecords(const char* name) {
    file_.open(name, DosFile::Mode::Read);
    char resume[HistorySlotSize];
    // The first slot is read and dropped without a check, so the transfer records start at the
    // second slot; a file shorter than one slot has no records.
    atEnd_ = file_.read(resume, sizeof resume) < sizeof resume;
  }
  // The next record; false at the end.
  bool next(TransferListEntry& entry) {
    char slot[HistorySlotSize];
    while (!atEnd_) {
      // A short read is a torn last slot or the end of the file; either way it stops the reading,
      // and the partial slot is never parsed.
      if (file_.read(slot, sizeof slot) < sizeof slot) {
        atEnd_ = true;
        break;
      }
      // Slots whose length byte is not HistoryTextSize are skipped, not treated as the end.
      if (static_cast<std::uint8_t>(slot[0]) != HistoryTextSize) continue;
      entry = parseTransferRecord(std::string_view(slot + 1, HistoryTextSize));
      return true;
    }
    return false;
  }
  void close() { file_.close(); }

 private:
  DosFile file_;
  bool atEnd_ = false;
};

long averageCps(double bytesTimesCps, double bytes) {
  // The mean is weighted by bytes: 1000 bytes at 2000 CPS and 3000 bytes at 1000 CPS give
  // 5,000,000 / 4000 = 1250. No bytes gives 0 rather than a division by zero.
  return bytes > 0 ? std::lround(bytesTimesCps / bytes) : 0;
}

// The value is capped at 2147483647 before rounding, so a larger byte total prints as that largest
// 32-bit number instead of overflowing the conversion.
std::string thousands(double value) { return decimalText(static_cast<std::int32_t>(std::llround(std::min(value, 2147483647.0)))); }

// The per-destination figures of the scan, for the outbound or the inbound list.
void writeDestinationSummary(ReportOutput& out, bool outbound, double taxPercent, bool english) {
  writeReportLine(out);
  std::string heading = padRight(english ? "System" : "Sistema", SystemWidth);
  std::string rule(SystemWidth, '-');
  if (outbound) {
    heading += "  " + alignRight(english ? "Calls" : "Llam.", 5) + "  " + alignRight(english ? "Charge" : "Importe", 8) +
               "  " + alignRight(english ? "With tax" : "Con IVA", 8) + "  " + alignRight("Bytes", 11) + "  " +
               alignRight(english ? "Avg CPS" : "CPS med", 7);
    rule += "  -----  --------  --------  -----------  -------";
  } else {
    heading += "  " + alignRight(english ? "Sess." : "Ses.", 5) + "  " + alignRight("Bytes", 11) + "  " +
               alignRight(english ? "Avg CPS" : "CPS med", 7);
    rule += "  -----  -----------  -------";
  }
  writeReportLine(out, heading);
  writeReportLine(out, rule);
  const int count = destinationList().count;
  // The loop starts at 0 so that the unlisted systems get a row too.
  for (int d = 0; d <= count; ++d) {
    const DestinationTotals& t = destinationSlot(d);
    std::string line = padRight(cutText(systemName(static_cast<std::uint8_t>(d), english), SystemWidth), SystemWidth);
    if (outbound) {
      // Only destinations with something to show get a row: a costed call, bytes sent or a charge.
      if (t.costedCalls == 0 && t.outBytes <= 0 && t.chargeTotal <= 0) continue;
      line += "  " + alignRight(decimalText(t.costedCalls), 5);
      line += "  " + formatMoney(t.chargeTotal, 8);
      // Tax is added as a percentage of the charge: 10.00 at 16 percent gives 11.60.
      line += "  " + formatMoney(t.chargeTotal + t.chargeTotal * taxPercent / 100, 8);
      line += "  " + alignRight(thousands(t.outBytes), 11);
      line += "  " + alignRight(decimalText(averageCps(t.outBytesTimesCps, t.outBytes)), 7);
    } else {
      if (t.inboundSessions == 0 && t.inBytes <= 0) continue;
      line += "  " + alignRight(decimalText(t.inboundSessions), 5);
      line += "  " + alignRight(thousands(t.inBytes), 11);
      line += "  " + alignRight(decimalText(averageCps(t.inBytesTimesCps, t.inBytes)), 7);
    }
    writeReportLine(out, line);
  }
}

// One calls report; returns the number of records listed.
std::size_t writeCallList(ReportOutput& out, const char* historyName, bool outbound, double taxPercent,
                          std::string_view mailerLogName) {
  const bool english = settings().english;
  // The history file is opened before the report output is created.
  HistoryRecords records(historyName);

  createReportOutput(out);
  std::string title = "Kavix v" + std::string(KavixVersion) + "  -  ";
  title += outbound ? (english ? "Outbound calls" : "Llamadas salientes") : (english ? "Inbound calls" : "Llamadas entrantes");
  writeReportLine(out, title);
  writeReportLine(out, (english ? "Report on  : " : "Informe en : ") + settings().systemName);
  writeReportLine(out, (english ? "Log file   : " : "Fichero LOG: ") + std::string(mailerLogName));
  writeReportLine(out);
  writeReportLine(out, padRight(english ? "Date/Time" : "Fecha/Hora", 15) + "     " +
                           padRight(english ? "System" : "Sistema", SystemWidth) + "  " +
                           padRight(english ? "File" : "Fichero", 12) + "  " + alignRight("Bytes", 8) + "  " +
                           alignRight("CPS", 8));
  writeReportLine(out, ListRule);

  std::int64_t totalBytes = 0;
  std::size_t count = 0;
  TransferListEntry entry;
  // Records are written as they are read, so the report needs no more memory for a large history
  // than for a small one.
  while (records.next(entry)) {
    writeReportLine(out, callListLine(entry));
    // The byte field is parsed from its 8-character text, and the total is kept in 64 bits.
    totalBytes += parseDecimal(entry.bytes);
    ++count;
  }
  records.close();
  writeReportLine(out, std::string(ListRule.size(), '-'));
  writeReportLine(out, (english ? "Files: " : "Ficheros: ") + std::to_string(count) + "   Bytes: " +
                           std::to_string(totalBytes));
  writeDestinationSummary(out, outbound, taxPercent, english);
  // A form feed between line ends separates this report from whatever follows it in the output.
  writeReportBreaks(out, "\r\n\f\r\n");
  closeReportOutput(out);
  return count;
}

}  // namespace

TransferListEntry parseTransferRecord(std::string_view record) {
  TransferListEntry e;
  // The 45 characters hold, in order, the destination number (one byte), the direction mark, the
  // file name (12), the date and time (15), the bytes (8) and the CPS (8). Any mark but '>' counts
  // as received.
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
  // Gives the same records as HistoryRecords, from bytes already in memory: the first slot is
  // skipped, and the loop condition leaves out a torn slot at the end.
  for (std::size_t at = HistorySlotSize; at + HistorySlotSize <= fileBytes.size(); at += HistorySlotSize) {
    const std::string_view slot = fileBytes.substr(at, HistorySlotSize);
    if (static_cast<std::uint8_t>(slot[0]) != HistoryTextSize) continue;
    entries.push_back(parseTransferRecord(slot.substr(1, HistoryTextSize)));
  }
  return entries;
}

std::string callListLine(const TransferListEntry& entry) {
  const bool english = settings().english;
  std::string line = entry.dateTime;
  // The direction mark is padded to the 5 characters the heading leaves between the date and the
  // system.
  line += entry.sent ? "  >  " : "  <  ";
  line += padRight(cutText(systemName(entry.destination, english), SystemWidth), SystemWidth);
  line += "  " + entry.fileName;
  line += "  " + entry.bytes;
  line += "  " + entry.cps;
  return line;
}

void writeCallLists(int cursorRow, double taxPercent, std::uint8_t reportBackground, std::uint8_t reportHighlightColour,
                    std::uint8_t listBackground, std::string_view mailerLogName) {
  const bool english = settings().english;
  // Outbound is written before inbound, and the newest resume stamp is written only after both
  // history files have been read and closed.
  const std::size_t outbound =
      writeCallList(outboundReportOutput(), OutboundHistoryName, true, taxPercent, mailerLogName);
  const std::size_t inbound = writeCallList(inboundReportOutput(), InboundHistoryName, false, taxPercent, mailerLogName);
  writeNewestResumeStamp();

  gotoXY(1, cursorRow);
  writeLine();
  textColor(reportHighlightColour);
  textBackground(reportBackground);
  writeLine(english ? "- Step #3: Writing the calls lists:" : "- Paso #3: Escribiendo las relaciones de llamadas:");
  textBackground(listBackground);
  // A report output with no name is shown as "-".
  const std::string outName = outboundReportOutput().name.empty() ? "-" : outboundReportOutput().name;
  const std::string inName = inboundReportOutput().name.empty() ? "-" : inboundReportOutput().name;
  writeLine((english ? "  Outbound: " : "  Salientes: ") + std::to_string(outbound) + (english ? " files -> " : " ficheros -> ") + outName);
  writeLine((english ? "  Inbound : " : "  Entrantes: ") + std::to_string(inbound) + (english ? " files -> " : " ficheros -> ") + inName);
  textBackground(reportBackground);
  leaveCostsNetmail(scanTotals().grandTotal);
}

}  // namespace kavix
