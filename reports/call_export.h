// The spreadsheet export of the costed calls (Costs.CSV beside Costs.KVX): one row per costed
// call, in the order of the costs report, as RFC 4180 comma-separated values in UTF-8 with CR LF
// line ends and a header row in the interface language:
//
//   Date/Time,Net/Node,System,Destination,Sent,Received,Seconds,Tariff,Charge
//   1995-01-02T10:00:05,"2:341/14","The Big BBS",1,12345,20480,75,1,25.00
//
// - the date and time in ISO 8601 form: the day, month and year of the date header the call
//   belongs to (the year as the header holds it), the time of the call's line;
// - the net/node text and the system name from the log, always between double quotes (a quote
//   inside doubled), their CP437 characters as UTF-8 (each byte as the screen shows it, so no
//   control character reaches the file, and 0xFF as the no-break space it is); a text that begins with "=", "+", "-", "@", a tab or a
//   carriage return gets an apostrophe in front, so that no spreadsheet takes it for a formula;
// - the destination number (0 for a system not in the list), the bytes sent and received, the
//   duration in seconds, the tariff number (0 when none applied);
// - the charge with two decimals and a point, its cents rounded as the reports print money.
//
// Rows are written as the calls are costed; nothing is kept per call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pc/dos_files.h"
#include "reports/costed_call.h"

namespace kavix {

// The DOS path of the export: the costs report's path with the extension of its last component
// (from its last ".") replaced by ".CSV", or ".CSV" added when it has none.
std::string callExportName(std::string_view costsReportName);

// The header row (without its line end).
std::string_view callExportHeader(bool english);

// A text field: CP437 to UTF-8, guarded against formulas, between double quotes.
std::string csvTextField(std::string_view cp437Text);

// The row of one call (without its line end) into `row` (cleared first).
void buildCallExportRow(std::string& row, const CostedCall& call);

// One scan's export. Rows are small and many, and the export must not slow the scan down: each
// row is written straight into the export's own buffer, which goes to the file when the next row
// might not fit, and at the close.
struct CallExport {
  // Between openCallExport and closeCallExport.
  bool open = false;
  DosFile file;
  char buffer[64 * 1024];
  // The bytes of the buffer not yet handed to the file.
  std::size_t filled = 0;

  CallExport() = default;
  CallExport(const CallExport&) = delete;
  CallExport& operator=(const CallExport&) = delete;
};

// Creates the export afresh under `dosPath` (it takes the name only when complete, at
// closeCallExport) and writes the header row. Failure: the fatal I/O error.
void openCallExport(CallExport& out, std::string_view dosPath, bool english);

// Writes the call's row; nothing when the export is not open.
void addToCallExport(CallExport& out, const CostedCall& call);

// Closes the export (it then replaces any older one); nothing when it is not open.
void closeCallExport(CallExport& out);

}  // namespace kavix
