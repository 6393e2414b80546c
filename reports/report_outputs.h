// The three report outputs: the costs report, the outbound calls report and the inbound calls
// report. Each is a text output with a name:
// - a DOS path: a file, created afresh (an existing one is truncated) at each scan;
// - a printer name (PRN, LPT1, LPT2, LPT3, any case): the host's print spooler (platform/host/printer.h);
// - the empty name: the console (consoleWrite, where the program's standard output goes).
//
// Output goes through a buffer of 64 KiB blocks; a file's full blocks are written out when the
// buffer holds one (three for a file written behind, whose writer takes the buffer itself) and
// the rest at close, a printer's and the console's after every write. Every failing create, write or
// close is the fatal I/O error, except the writes made through tryWrite, which report a failure
// to the caller and keep it pending: the next checked write or close on that output then ends
// the program with the fatal I/O error, unless the caller clears it first. Lines end in CR LF.
//
// Text that reaches a file or a printer never carries a control byte it did not mean: the text
// given to writeReport and writeReportLine is written with every byte below 32, and 127, as "?"
// (names and texts from the mailer log are chosen by remote systems; a report shown with `cat`
// or printed must not be driven by them). The program's own line and page ends go through
// writeReportBreaks and the line ends of writeReportLine. The console keeps every byte, since
// the screen shows each as its CP437 glyph.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pc/dos_files.h"
#include "platform/host/printer.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"  // reportSafeText
#include "records/text_writer.h"

namespace kavix {

inline constexpr std::size_t ReportBufferSize = 64 * 1024;
// A file written behind hands on three blocks at a time: fewer, larger pieces for its writer, and
// the buffer (one of the writer's chunks) never grows past a chunk with a line added.
inline constexpr std::size_t ReportBehindHandOnSize = 3 * ReportBufferSize;
static_assert(ReportBehindHandOnSize + ReportBufferSize <= WriteBehind::ChunkSize);

enum class ReportTarget { Console, File, Printer };

struct ReportOutput {
  // DOS path, printer device name, or empty for the console.
  std::string name;
  // Where the name leads (decided when the output is named).
  ReportTarget target = ReportTarget::Console;
  bool open = false;
  // Bytes written but not yet handed on.
  std::string buffer;
  // The buffer's whole blocks are handed on once it holds this many bytes (a file's).
  std::size_t handOnAt = ReportBufferSize;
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
void nameReportOutputs(const SystemSettings& s);

// Opens the output for writing afresh: a file is created (truncated), a printer job is started,
// the console needs nothing. An open output is closed first. The buffer starts empty and no
// failure is pending. Failure: fatal I/O error.
void createReportOutput(ReportOutput& out);

// Writes the text, control bytes as "?" (a pending failure, or a failure now, is the fatal I/O
// error).
void writeReport(ReportOutput& out, std::string_view text);
// The text as writeReport does, then CR LF.
void writeReportLine(ReportOutput& out, std::string_view text = {});
// Writes the program's own line and page ends: CR, LF and form feed as they are, any other
// control byte as "?".
void writeReportBreaks(ReportOutput& out, std::string_view breaks);
// writeReport (keepBreaks false) or writeReportBreaks (true).
void writeReportBytes(ReportOutput& out, std::string_view text, bool keepBreaks);

// Text written straight into the output's buffer, without a string of its own: a writer over
// `room` bytes at the end of the buffer (checked as writeReport checks), then endReportLine, with
// no other write to the output between the two. endReportLine makes what was written part of the
// output as writeReportLine would (control bytes as "?" for a file or printer, then CR LF); the
// bytes of the room not written are dropped.
TextWriter reportTextWriter(ReportOutput& out, std::size_t room);
void endReportLine(ReportOutput& out, const TextWriter& text);

// Writes the text and hands it on at once (the buffer too); true when all of it was taken.
// CR, LF and form feed go as they are, other control bytes as "?".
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
