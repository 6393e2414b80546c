#include "logscan/report_body.h"

#include <string_view>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "platform/console.h"
#include "reports/report_outputs.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

ScanTotals theTotals;

// The text right-aligned in `width` with spaces (a longer one whole).
void appendRight(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

// The text left-aligned in `width` with spaces (a longer one whole).
void appendLeft(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// The call's line into `out` (cleared first); the report's variant has one more space between
// the two byte columns.
void buildCallLine(std::string& out, const CallRecord& call, double charge, bool report) {
  out.clear();
  out.append(call.dateTime);
  out.append("  ");
  appendLeft(out, call.remoteNode, 25);
  out.push_back(' ');
  appendRight(out, decimalText(call.bytesSent), 8);
  if (report) out.push_back(' ');
  appendRight(out, decimalText(call.bytesReceived), 8);
  out.push_back(' ');
  appendRight(out, call.duration, 7);
  out.push_back(' ');
  out.append(formatMoney(charge, 8));
}

bool reportEnabled() { return runOptions().costsReportEnabled; }

const char* totalLabel(bool english) {
  return english ? "                 Total                    " : "                 Totales                  ";
}

}  // namespace

ScanTotals& scanTotals() { return theTotals; }

void resetScanTotals() { theTotals = ScanTotals{}; }

const char* screenHeading(bool english) {
  return english ? "   Date/Time          System                 Sent   Received  Time    Charge"
                 : "   Fecha/Hora        Sistema                Enviado Recibido Tiempo  Importe";
}

const char* reportHeading(bool english) {
  return english ? "   Date/Time          System                 Sent    Received  Time    Charge"
                 : "   Fecha/Hora        Sistema                Enviado  Recibido Tiempo  Importe";
}

std::string totalTimeText(std::uint64_t minutes, std::uint64_t seconds) {
  return std::to_string(minutes) + ":" + std::to_string(seconds);
}

std::string callLineText(const CallRecord& call, double charge, bool report) {
  std::string line;
  buildCallLine(line, call, charge, report);
  return line;
}

void writeColumnHeading() {
  const RunOptions& options = runOptions();
  const bool english = settings().english;
  textColor(options.reportHighlightColour);
  writeLine(screenHeading(english));
  writeLine(ScreenHeadingRule);
  if (reportEnabled()) {
    writeReportLine(costsReportOutput(), reportHeading(english));
    writeReportLine(costsReportOutput(), ReportHeadingRule);
  }
  textColor(options.reportTextColour);
  textBackground(options.reportBackground);
}

void writeCallLine(const CallRecord& call, double charge) {
  // One buffer for every call's line: printing a call allocates nothing once it has grown.
  static std::string line;
  line.reserve(128);
  buildCallLine(line, call, charge, false);
  writeLine(line);
  if (reportEnabled()) {
    buildCallLine(line, call, charge, true);
    writeReportLine(costsReportOutput(), line);
  }
}

void writeTotals() {
  SystemSettings& s = settings();
  const RunOptions& options = runOptions();
  ScanTotals& t = theTotals;

  t.totalMinutes += t.totalSeconds / 60;
  t.totalSeconds %= 60;
  const std::string time = totalTimeText(t.totalMinutes, t.totalSeconds);

  if (!(s.taxPercent > 0)) s.taxApplies = false;
  const bool withTax = s.taxPercent > 0 && s.taxApplies;
  const double taxAmount = t.grandTotal * s.taxPercent / 100;
  const double totalWithTax = t.grandTotal + taxAmount;
  const char* label = totalLabel(s.english);

  if (reportEnabled()) {
    ReportOutput& out = costsReportOutput();
    writeReportLine(out, std::string(77, '-'));
    std::string line = label;
    appendRight(line, decimalText(t.totalBytesSent), 9);
    appendRight(line, decimalText(t.totalBytesReceived), 9);
    appendRight(line, time, 8);
    line += formatMoney(t.grandTotal, 9);
    writeReportLine(out, line);
    if (withTax) {
      writeReportLine(out, "                 +" + formatMoney(s.taxPercent, 5) + (s.english ? "% TAX  " : "% IVA  ") +
                               formatMoney(taxAmount, 47));
      writeReport(out, std::string(s.english ? "                 Total Charge     "
                                             : "                 Total Factura    ") +
                           formatMoney(totalWithTax, 43));
    } else {
      writeReportLine(out);
    }
  }

  textColor(options.reportHighlightColour);
  writeLine(std::string(76, '-'));
  std::string line = label;
  appendRight(line, decimalText(t.totalBytesSent), 9);
  appendRight(line, decimalText(t.totalBytesReceived), 9);
  appendRight(line, time, 7);
  line += formatMoney(t.grandTotal, 9);
  writeLine(line);
  if (withTax) {
    writeLine("                 +" + formatMoney(s.taxPercent, 5) + (s.english ? "% TAX " : "% IVA ") +
              formatMoney(taxAmount, 47));
    writeText(std::string(s.english ? "                 Total Charge    " : "                 Total Factura   ") +
              formatMoney(totalWithTax, 43));
  } else {
    writeLine();
  }

  if (reportEnabled()) {
    writeReportBreaks(costsReportOutput(), "\r\n\f");
    writeReportLine(costsReportOutput());
  }
}

}  // namespace kavix
