// The opening of every scan: the Step #1 screen (a framed work area on which the scan's progress
// is written), a test write that makes sure the costs report output takes output (a printer that
// cannot is caught here), the banner at the head of the costs report, the destinations known
// from the destination list, a credits line, the Step #2 message and, when the results go to the
// screen only, a pause for the Enter key.
//
// It leaves the window at (3,2)-(79,21), the cursor below the last line written and growDelayMs
// at 0; the scan goes on writing in that window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "reports/report_outputs.h"

namespace kavix {

// Width of the framed banner lines ("|" ... "|").
inline constexpr std::size_t BannerFrameWidth = 75;

// The Step #1 screen, the output test and the banner. When the costs report is enabled and its
// output is the printer and does not take the test line, shows "Device Write Fault" ("Error de
// escritura"), beeps, waits for a key (not in automatic mode) and ends the program with exit
// status 0, having written nothing to the report. A report file that does not take it is the
// fatal I/O error (the old report stays as it was).
void writeReportHeader(const SystemSettings& s, const RunOptions& r);

// writeReportHeader, then the destination summary, the credits, the Step #2 message and, when the
// costs report is not enabled, the Enter pause. Called once per scan, after the costs report
// output has been prepared; `list` is the destination list the scan prices with.
void showStepOneSummary(const SystemSettings& s, const RunOptions& r, const DestinationList& list);

// The text centred in `width` (pad = ((width - length) mod 256) div 2 spaces before it), then
// CR LF. When the spaces cannot be written the line is dropped, and the failure forgotten for a
// printer (kept pending for a file); a failure while writing the text stays pending, for the
// next checked write to report. Control bytes of the text are written as "?".
void writeCenteredToFile(ReportOutput& out, std::string_view text, std::uint8_t width);

// The banner's lines in the report's order, without the two empty lines that end it (the last
// three carry the system's name, the sysop and the address).
std::string bannerLine(int index, bool english, std::string_view systemName, std::string_view sysop,
                       std::string_view address);
inline constexpr int BannerLineCount = 9;

// The one-line notice of authorship under "Report created by" on the screen, in the run's
// language. (The costs report's banner keeps the English one.)
std::string_view authorshipNotice(bool english);

// Reads one line from the keyboard, echoing what is typed through the console, until Enter; the
// line end is echoed too. Backspace removes the last character typed.
std::string readConsoleLine();

}  // namespace kavix
