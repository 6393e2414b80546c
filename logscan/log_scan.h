// The scan of the mailer log: reads the whole log, follows the mailer's sessions (outbound calls
// that begin at a "Calling" line, inbound sessions that begin at a remote identification line),
// costs every outbound call that reaches its end, builds a transfer record per transferred file
// and appends it to the history files when the last scan has not recorded it, gathers the
// per-destination figures, and writes the report body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "logscan/call_exports.h"
#include "logscan/line_form.h"
#include "logscan/log_blocks.h"
#include "logscan/log_reader.h"
#include "logscan/report_body.h"
#include "logscan/scan_history.h"
#include "records/calendar_date.h"
#include "records/destination_index.h"
#include "records/run_options.h"
#include "records/run_record.h"
#include "records/scan_state.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"

namespace kavix {

// Exit status of an automatic run whose mailer log is missing or cannot be read.
inline constexpr int LogUnusableStatus = 66;

// The mailer log named by mailerLogName can be opened for reading; otherwise the program ends:
// the screen says that the log has not been found, or that it cannot be read and the system's
// reason, in the interface language; in automatic mode standard error says it too, with the
// path looked for (or that /L was given no name), and the status is LogUnusableStatus;
// interactively the status is 0. Something other than a regular file at the name is the fatal
// I/O error. Writes nothing.
void requireReadableLog(const RunRecord& run);

// The stamps of older versions, whose years came from the header's weekday and the day of the
// scan alone, worked out beside the scan's own while a history file is compared by them (see
// logscan/scan_history.h). The rule exactly as those versions applied it: a header counts when
// its weekday is one of Mon..Sun and its day and month are a real day of that month (its year
// unread); the day and month of the header's text and the year of the rule of today; never lower
// than the stamp before.
struct OldRuleStamps {
  bool active = false;
  char text[DateTextLength] = {};
  std::size_t length = 0;
  int weekday = 0;
  bool fromGoodHeader = false;
  std::int32_t last = 0;
  bool any = false;
  std::int32_t stamp = 0;  // of the call or session opened last

  // A date header: its weekday text and its date text.
  void header(std::string_view weekdayText, std::string_view dateText);
  // The call or session just opened, at `clock` (HH:MM:SS): sets stamp.
  void stampCall(std::string_view clock);
};

// The state of one scan of the log, made for it and handed to the steps that read and follow the
// log. scanMailerLog sets every part of it up at the scan's start but the block size, which the
// maker of the object chooses; nothing of one scan carries into the next.
struct LogScan {
  LogScan(RunRecord& record, ScanHistory& writer, ScanTotals& sums) : run(record), history(writer), totals(sums) {}

  // The run the scan belongs to: its settings and options, the node's destination list (which
  // the answer to an unknown system may extend) and that answer.
  RunRecord& run;

  // The history writer of the scan, opened before it (openScanHistory) and closed at its end.
  ScanHistory& history;
  // The scan's running totals and the figures of every destination, zero at its start; the
  // caller reads them after it.
  ScanTotals& totals;
  // The monthly bill, the monthly page and the export, opened beside the costs report at the
  // scan's start when it goes to a file and closed at its end. Never null; made afresh at the
  // scan's start, so nothing of one scan's files reaches the next.
  std::unique_ptr<CallExports> exports = std::make_unique<CallExports>();

  // The call or session being assembled and the scan's state between log lines
  // (records/scan_state.h).
  CallRecord call;
  SessionState session;

  // The size of the blocks the log is read in (logscan/log_blocks.h): LogBufferSize, unless a
  // test makes it small so that the ends of blocks fall on every kind of line; 0 means the default.
  std::size_t blockSize = LogBufferSize;

  // The log, read in blocks, and the line being worked on: a view into the block buffer,
  // classified once as it is read (its kinds and the places of its fields). A line the scan must
  // keep past the next look at the log's end (a line handed back by a detail block, which is
  // processed again with its first character replaced by "+"; a skipped line at the end of a
  // block) is copied into heldLine first, since reading on may reuse the bytes it lies in.
  LogBlocks blocks;
  LineForm form;
  char heldLine[MaxTextLength] = {};

  // A line read ahead and not processed yet (the program's own lines passed over inside a detail
  // block), with its form. Nothing more is read while it waits.
  LineForm pendingForm;
  bool hasPending = false;

  // The index of the destination list's names, built at the scan's start and built again whenever
  // the list has changed since.
  DestinationIndex destinationIndex;
  // The name looked up last and the destination found for it, while the index is the one it was
  // found in (a session's name is looked up when it opens and again when it is counted or costed).
  struct LastLookup {
    char name[32];
    std::size_t length = 0;
    int destination = 0;
    bool valid = false;
  } lastLookup;

  // The stamps of the calls (see log_scan.cpp): the date of the last header that counted, the
  // date of the log's first header that counts (or today), the stamp given last.
  std::optional<CalendarDate> stampDate;
  CalendarDate firstDate;
  std::int32_t lastStamp = 0;
  bool anyStamp = false;

  // The reader that looks ahead for the log's first header that counts.
  LogReader lookahead;

  OldRuleStamps oldRule;
};

// The scan, the second step of every scan the driver runs (after the report header, the opening
// of the history files (into the scan's history writer) and the re-reading of the tariffs from the settings file):
// - requireReadableLog (the driver has asked it before anything was written);
// - writes the column heading, reads the whole log, costs the calls (their lines are written as
//   they are costed), appends the transfer records that the history files do not hold yet to the
//   history files when call lists are enabled, and fills the scan's totals (the figures of every
//   destination among them);
// - when the costs report goes to a file, writes the monthly bill and the spreadsheet export
//   beside it as the calls are costed (logscan/call_exports.h);
// - writes the totals section, closes the costs report (when enabled), the monthly bill and the
//   export, and closes both history files after writing their resume records.
// Malformed, truncated or binary logs never stop the scan. A failing read of the log, or a
// failing write of the report or a history file, is the fatal I/O error.
// `scan` is the scan's own state; scanMailerLog(run, history, totals) makes one for the scan of
// the run `run` (with the default block size) that writes to `history` and sums into `totals`,
// and hands it over.
void scanMailerLog(LogScan& scan);
void scanMailerLog(RunRecord& run, ScanHistory& history, ScanTotals& totals);

// The destination number of a system's name, findDestination's answer (records/
// destination_list.h) for the list as it stands, through the scan's index of the list's names
// (built again first when the list has changed since it was built).
[[nodiscard]] int scanDestination(LogScan& scan, std::string_view name);

// Asks the run's answer to a system missing from the list (records/run_record.h) about `name`
// (its net/node text `node`). Its answer is taken only when it is a destination number 1..140;
// anything else counts as 0, as does a run without an answer.
[[nodiscard]] std::uint8_t askUnknownDestination(RunRecord& run, std::string_view name, std::string_view node);

}  // namespace kavix
