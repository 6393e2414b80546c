// The scan of the mailer log: reads the whole log, follows the mailer's sessions (outbound calls
// that begin at a "Calling" line, inbound sessions that begin at a remote identification line),
// costs every outbound call that reaches its end, builds a transfer record per transferred file
// and appends it to the history files when the last scan has not recorded it, gathers the
// per-destination figures, and writes the report body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"

namespace kavix {

// Exit status of an automatic run whose mailer log is missing or cannot be read.
inline constexpr int LogUnusableStatus = 66;

// The mailer log named by mailerLogName can be opened for reading; otherwise the program ends:
// the screen says that the log has not been found, or that it cannot be read and the system's
// reason, in the interface language; in automatic mode standard error says it too, with the
// path looked for (or that /L was given no name), and the status is LogUnusableStatus;
// interactively the status is 0. Something other than a regular file at the name is the fatal
// I/O error. Writes nothing.
void requireReadableLog();

// The scan, the second step of every scan the driver runs (after the report header, the opening
// of the history files and the re-reading of the tariffs from the settings file):
// - requireReadableLog (the driver has asked it before anything was written);
// - writes the column heading, reads the whole log, costs the calls (their lines are written as
//   they are costed), appends the transfer records that the history files do not hold yet to the
//   history files when call lists are enabled, and fills DestinationTotals;
// - when the costs report goes to a file, writes the monthly bill and the spreadsheet export
//   beside it as the calls are costed (logscan/call_exports.h);
// - writes the totals section, closes the costs report (when enabled), the monthly bill and the
//   export, and closes both history files after writing their resume records.
// Malformed, truncated or binary logs never stop the scan. A failing read of the log, or a
// failing write of the report or a history file, is the fatal I/O error.
void scanMailerLog();

// The destination number of a system's name, findDestination's answer (records/
// destination_list.h) for the list as it stands: while a scan runs, through an index of the list's
// names built at the scan's start and built again whenever the list has changed since.
[[nodiscard]] int scanDestination(std::string_view name);

// Asked when a system missing from the destination list must be costed, or begins an inbound
// session: the run's settings and options, the system's name, the number of destinations in the list and its net/node text. It
// answers the destination number it defined, or 0 when none. The unknown-destination dialog
// registers itself here; until it does, the answer is always 0 (as in automatic mode).
using UnknownDestinationHandler = int (*)(const SystemSettings& s, const RunOptions& run,
                                          std::string_view name, int count, std::string_view node);

// Registers the handler; nullptr puts back the default (always 0).
void setUnknownDestinationHandler(UnknownDestinationHandler handler);

// Asks the handler. Its answer is taken only when it is a destination number 1..140; anything
// else counts as 0.
[[nodiscard]] std::uint8_t askUnknownDestination(const SystemSettings& s, const RunOptions& run,
                                                 std::string_view name, int count, std::string_view node);

// The size of the blocks the scan reads the log in (logscan/log_blocks.h): LogBufferSize, unless
// a test makes it small so that the ends of blocks fall on every kind of line; 0 puts back the
// default. resetLogScan puts it back too.
void setScanLogBlockSize(std::size_t bytes);

// The handler and the block size back to their defaults (tests).
void resetLogScan();

}  // namespace kavix
