// The body of the costs report: the column heading written when the scan starts, one line per
// costed call, and the totals section written when the whole log has been read; and the scan's
// running totals, which costCall feeds.
//
// Every line goes to the screen (where the call lines are the scan's progress display) and, when
// the run options' costsReportEnabled is set, to the costs report output. The screen variant of
// each line is 76 characters wide, the report variant 77, ended by CR LF. The report's banner
// above the heading belongs to the report header. Write failures on the report are the fatal I/O
// error (the report output checks them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logscan/call_line_writer.h"
#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"

namespace kavix {

// Running totals of one scan; all zero at its start.
struct ScanTotals {
  // Minutes and seconds of every costed call's duration, summed apart; 64-bit so the total time
  // is shown whole however many calls there are.
  std::uint64_t totalMinutes = 0;
  std::uint64_t totalSeconds = 0;
  // Bytes of every costed call (after the 1992 rule of costCall), summed in 64 bits.
  std::int64_t totalBytesSent = 0;
  std::int64_t totalBytesReceived = 0;
  // Charges of the costed calls to known destinations, unrounded.
  double grandTotal = 0;
  // The figures of every destination (slot 0: systems not in the list), read by the call lists
  // after the scan.
  DestinationSlots destinations;
};

// A ScanTotals is made by whoever runs the scan and handed to it (scanMailerLog sets it to zero
// at the scan's start; costCall adds to it; writeTotals writes it).

// The heading and its rule: the screen's in reportHighlightColour, the report's (when enabled)
// after them, in the language of the settings `s`; then the colours of the call lines,
// reportTextColour on reportBackground (of the run options `options`).
void writeColumnHeading(const SystemSettings& s, const RunOptions& options);

// The call's line: date/time, system (padded to 25), bytes sent and received (right-aligned in
// 8), duration (right-aligned in 7) and the charge (money, width 8), on the screen and, when
// the run options `options` enable it, in the report.
//
// Every figure of a call line and of the totals line is right-aligned in its column; a figure
// that is wider than its column, or fills it up to the figure before, is still separated from
// the figure before by one space (the line grows by it). A line whose figures leave a space
// before them is as it always was. On the screen, a line grown past its 76 characters gives up
// spaces from its widest gaps (each keeping one), so that the window does not wrap it.
void writeCallLine(const CallRecord& call, double charge, const RunOptions& options);
// The same with the line's figures made already (makeCallLineFigures of its bytes and charge).
void writeCallLine(const CallRecord& call, const CallLineFigures& figures, const RunOptions& options);

// The totals section: minutes and seconds brought together (seconds below 60), the totals line,
// the tax lines when the settings show tax (taxShown), or an empty line; report first (when
// options.costsReportEnabled), then the screen in options.reportHighlightColour, then the
// report's page end "\r\n\f" and a line end. True when the tax lines were written. The
// settings are read only: a tax of 0 shows no tax lines whatever taxApplies says.
// `t`: the scan's totals (its minutes and seconds are brought together in it).
bool writeTotals(ScanTotals& t, const SystemSettings& s, const RunOptions& options);

// The total time text: decimal minutes, ":" and the seconds in two digits ("12:05", "3:07";
// "0:00" for no calls).
std::string totalTimeText(std::uint64_t minutes, std::uint64_t seconds);

// Appends `figure` right-aligned in `width` to a line of figures; when it would touch the
// character before it (a figure wider than its column, or one that fills it after a figure), one
// space goes before it.
void appendFigure(std::string& line, std::string_view figure, std::size_t width);

// The screen's lines are at most 76 characters (the scan's window wraps a longer one, cutting a
// figure in two).
inline constexpr std::size_t ScreenLineWidth = 76;

// The line of `size` bytes at `line` fitted to `width`: while it is longer, it gives up spaces
// from its widest gaps, one at a time, each gap keeping at least one (of gaps as wide, the last
// gives up the space). Returns the new size; a line of `width` or fewer is as it is.
std::size_t fitLineToWidth(char* line, std::size_t size, std::size_t width);

// The pieces of the lines, for tests and the screen tests of other modules.
std::string_view screenHeading(bool english);
std::string_view reportHeading(bool english);
inline constexpr char ScreenHeadingRule[] =
    "---------------  -------------------        ------- -------- ------  -------";
inline constexpr char ReportHeadingRule[] =
    "---------------  -------------------        -------  --------  ------ -------";
// The call's line without a line end (screen: 76 characters, report: 77).
std::string callLineText(const CallRecord& call, double charge, bool report);

}  // namespace kavix
