// The three report outputs: the costs report, the outbound calls report and the inbound calls
// report. Each is a text output with a name:
// - a DOS path: a file, created afresh (an existing one is truncated) at each scan;
// - a printer name (PRN, LPT1, LPT2, LPT3, any case): the host's print spooler (platform/printer.h);
// - the empty name: the console (consoleWrite, where the program's standard output goes).
//
// Output goes through a buffer of 1024 bytes; a file's buffer is written out when it is full and
// at close, a printer's and the console's after every write. Every failing create, write or
// close is the fatal I/O error, except the writes made through tryWrite, which report a failure
// to the caller and keep it pending: the next checked write or close on that output then ends
// the program with the fatal I/O error, unless the caller clears it first. Lines end in CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/printer.h"

namespace kavix {

inline constexpr std::size_t ReportBufferSize = 1024;

enum class ReportTarget { Console, File, Printer };

struct ReportOutput {
  // DOS path, printer device name, or empty for the console.
  std::string name;
  // Where the name leads (decided when the output is named).
  ReportTarget target = ReportTarget::Console;
  bool open = false;
  // Bytes written but not yet handed on (at most ReportBufferSize).
  std::string buffer;
  // errno of a failed tryWrite not yet reported; 0 when none.
  int pendingError = 0;
  // The open file (file target).
  DosFile file;
  // The print job while open (printer target); a printer that cannot take output fails the
  // first write.
  PrinterOrFile printer;
};

enum class ReportId { Costs, Outbound, Inbound };

// The three outputs (one instance each).
ReportOutput& reportOutput(ReportId id);
inline ReportOutput& costsReportOutput() { return reportOutput(ReportId::Costs); }
inline ReportOutput& outboundReportOutput() { return reportOutput(ReportId::Outbound); }
inline ReportOutput& inboundReportOutput() { return reportOutput(ReportId::Inbound); }

// All three closed (without writing out their buffers) and named "" (tests).
void resetReportOutputs();

// PRN, LPT1, LPT2 or LPT3 in any case (also with a trailing ":").
bool isPrinterName(std::string_view name);

// Gives the output its name; an open output is closed first (checked). Takes effect at the next
// create.
void nameReportOutput(ReportOutput& out, std::string_view name);

// Names the three outputs after costsReportName, outboundReportName and inboundReportName of the
// settings (the settings load does it, undoing a redirection to the printer).
void nameReportOutputs();

// Opens the output for writing afresh: a file is created (truncated), a printer job is started,
// the console needs nothing. An open output is closed first. The buffer starts empty and no
// failure is pending. Failure: fatal I/O error.
void createReportOutput(ReportOutput& out);

// Writes the text (a pending failure, or a failure now, is the fatal I/O error).
void writeReport(ReportOutput& out, std::string_view text);
// The text, then CR LF.
void writeReportLine(ReportOutput& out, std::string_view text = {});

// Writes the text and hands it on at once (the buffer too); true when all of it was taken.
// On failure the buffered bytes are dropped, the failure is kept pending and false is returned.
// An output that is not open answers false.
[[nodiscard]] bool tryWrite(ReportOutput& out, std::string_view text);

// Forgets a pending failure.
void clearPendingError(ReportOutput& out);

// Hands the buffer on (checked).
void flushReportOutput(ReportOutput& out);

// Writes out the buffer and closes (checked); nothing happens when the output is not open.
void closeReportOutput(ReportOutput& out);

}  // namespace kavix
