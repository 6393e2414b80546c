/*
 * Formats the report body: the column heading, one line per costed call and the totals section,
 * each written to the screen and, when the costs report is enabled, to the report as well. Lines
 * are built with fixed-width columns, right- or left-aligned. Screen variants pass through
 * fitLineToWidth, which shrinks a line to ScreenLineWidth by dropping spaces from its widest gaps.
 * writeTotals folds the seconds into minutes before formatting the time, and returns whether the
 * tax lines were shown.
 */
#include "logscan/report_body.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "logscan/call_line_writer.h"
#include "records/call_charge.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "platform/pc/console.h"
#include "reports/report_outputs.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {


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

// The decimal text of a 64-bit figure, written into `buffer` (no allocation).
std::string_view figureText(std::int64_t value, char (&buffer)[24]) {
  // Twenty-four bytes hold any 64-bit figure (at most 19 digits and a sign), so to_chars always
  // has room and result.ptr marks the text's end.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

// The call's line into `out` (cleared first); the report's variant has one more space between
// the two byte columns.
void buildCallLine(std::string& out, const CallRecord& call, double charge, bool report) {
  char digits[24];
  out.clear();
  out.append(call.dateTime);
  out.append("  ");
  appendLeft(out, call.remoteNode, 25);
  out.push_back(' ');
  // The view into `digits` is copied by appendFigure before the next figureText call reuses the
  // buffer; keep that order if the calls are rearranged.
  appendFigure(out, figureText(call.bytesSent, digits), 8);
  if (report) out.push_back(' ');
  appendFigure(out, figureText(call.bytesReceived, digits), 8);
  out.push_back(' ');
  appendFigure(out, call.duration, 7);
  out.push_back(' ');
  appendFigure(out, formatMoney(charge, 0), 8);
}

// The totals line after its label: bytes sent and received in 9, the time in `timeWidth`, the
// charge in 9.
std::string totalsLine(std::string_view label, const ScanTotals& t, const std::string& time, std::size_t timeWidth) {
  char digits[24];
  std::string line(label);
  appendFigure(line, figureText(t.totalBytesSent, digits), 9);
  appendFigure(line, figureText(t.totalBytesReceived, digits), 9);
  appendFigure(line, time, timeWidth);
  appendFigure(line, formatMoney(t.grandTotal, 0), 9);
  return line;
}

void fitToScreen(std::string& line) { line.resize(fitLineToWidth(line.data(), line.size(), ScreenLineWidth)); }

}  // namespace

std::size_t fitLineToWidth(char* line, std::size_t size, std::size_t width) {
  // Each pass removes one space from the widest gap. A line of 82 characters at width 80 takes two
  // passes, and both may hit the same gap if it stays the widest.
  while (size > width) {
    std::size_t bestAt = 0, bestLength = 0;
    for (std::size_t i = 0; i < size;) {
      if (line[i] != ' ') {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < size && line[j] == ' ') ++j;
      // Leading spaces are a gap too (the totals' label begins with them); of gaps as wide, the
      // last gives up the space, so that the line keeps its left margin.
      if (j - i >= bestLength) bestAt = i, bestLength = j - i;
      i = j;
    }
    // When every gap is a single space, the line cannot shrink without joining two columns, so it
    // is returned longer than `width`.
    if (bestLength < 2) return size;
    // Shifts the rest of the line left by one over the gap's first space, so the gap narrows by
    // one character.
    std::memmove(line + bestAt, line + bestAt + 1, size - bestAt - 1);
    --size;
  }
  return size;
}



std::string_view screenHeading(bool english) { return textsFor(english).screenHeading; }

std::string_view reportHeading(bool english) { return textsFor(english).reportHeading; }

std::string totalTimeText(std::uint64_t minutes, std::uint64_t seconds) {
  // Seconds are padded to two digits and minutes are not: 5 minutes and 7 seconds give "5:07".
  return std::to_string(minutes) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

void appendFigure(std::string& line, std::string_view figure, std::size_t width) {
  // A figure that fills or overflows its width would touch the column before it. So a space goes
  // in first unless the line already ends in one: 123456789 at width 8 after "x" gives "x
  // 123456789".
  if (figure.size() >= width && !line.empty() && line.back() != ' ') line.push_back(' ');
  appendRight(line, figure, width);
}

std::string callLineText(const CallRecord& call, double charge, bool report) {
  std::string line;
  buildCallLine(line, call, charge, report);
  // Only the screen variant is fitted; the report keeps its full width.
  if (!report) fitToScreen(line);
  return line;
}

void writeColumnHeading(const SystemSettings& s, const RunOptions& options) {
  const bool english = s.english;
  textColor(options.reportHighlightColour);
  writeLine(screenHeading(english));
  writeLine(ScreenHeadingRule);
  if (options.costsReportEnabled) {
    writeReportLine(costsReportOutput(), reportHeading(english));
    writeReportLine(costsReportOutput(), ReportHeadingRule);
  }
  textColor(options.reportTextColour);
  textBackground(options.reportBackground);
}

void writeCallLine(const CallRecord& call, double charge, const RunOptions& options) {
  CallLineFigures figures;
  makeCallLineFigures(figures, call.bytesSent, call.bytesReceived, charge);
  writeCallLine(call, figures, options);
}

void writeCallLine(const CallRecord& call, const CallLineFigures& figures, const RunOptions& options) {
  // Both variants from one writing, with the figures made once for both.
  char screenLine[CallLineCapacity];
  char reportLine[CallLineCapacity];
  TextWriter screen(screenLine, sizeof screenLine);
  TextWriter report(reportLine, sizeof reportLine);
  writeCallLineVariants(screen, report, call, figures);
  writeLine(screen.text());
  if (options.costsReportEnabled) writeReportLine(costsReportOutput(), report.text());
}

bool writeTotals(ScanTotals& t, const SystemSettings& s, const RunOptions& options) {
  // Seconds beyond a minute are carried into the minutes, e.g. 3 minutes and 125 seconds become 5
  // and 5, shown as "5:05".
  t.totalMinutes += t.totalSeconds / 60;
  t.totalSeconds %= 60;
  const std::string time = totalTimeText(t.totalMinutes, t.totalSeconds);

  // withTax decides whether the tax and total-with-tax lines appear on both outputs, and it is the
  // function's result.
  const bool withTax = taxShown(s.taxPercent, s.taxApplies);
  const double taxAmount = taxOf(t.grandTotal, s.taxPercent);
  const double totalWithTax = t.grandTotal + taxAmount;
  const Texts& texts = textsFor(s.english);
  const std::string_view label = texts.totalsLabel;

  if (options.costsReportEnabled) {
    ReportOutput& out = costsReportOutput();
    // The report's rule and time column are one character wider than the screen's (77 and 8
    // against 76 and 7), matching the report's wider call lines.
    writeReportLine(out, std::string(77, '-'));
    writeReportLine(out, totalsLine(label, t, time, 8));
    if (withTax) {
      writeReportLine(out, "                 +" + formatMoney(s.taxPercent, 5) + std::string(texts.reportTaxMark) +
                               formatMoney(taxAmount, 47));
      writeReport(out, std::string(texts.reportTotalCharge) + formatMoney(totalWithTax, 43));
    } else {
      // Without tax, an empty line closes the totals section in place of the tax lines.
      writeReportLine(out);
    }
  }

  textColor(options.reportHighlightColour);
  writeLine(std::string(76, '-'));
  std::string screenTotals = totalsLine(label, t, time, 7);
  fitToScreen(screenTotals);
  writeLine(screenTotals);
  if (withTax) {
    writeLine("                 +" + formatMoney(s.taxPercent, 5) + std::string(texts.screenTaxMark) +
              formatMoney(taxAmount, 47));
    writeText(std::string(texts.screenTotalCharge) + formatMoney(totalWithTax, 43));
  } else {
    writeLine();
  }

  if (options.costsReportEnabled) {
    // Ends the report's page with a form feed after the line break, then writes an empty line.
    writeReportBreaks(costsReportOutput(), "\r\n\f");
    writeReportLine(costsReportOutput());
  }
  return withTax;
}

}  // namespace kavix
