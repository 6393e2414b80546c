// The call lists: after a scan that produced them (call lists enabled), the outbound and the
// inbound calls reports are written from the transfer records of the history files (which the
// scan has just brought up to date) and what the scan hands the costs report too: its
// per-destination figures (records/scan_state.h), its charge total and the report outputs
// (reports/report_outputs.h).
//
// Each report, in the interface language (the texts below are the English ones):
//
//   Kavix v<version>  -  Outbound calls
//   Report on  : Fixture Node
//   Log file   : FD.LOG
//   Period     : 02 Jan 10:00:05 to 06 Jan 16:20:00      (first and last recorded call)
//
//   Date/Time           System                          File             Bytes       CPS
//   ---------------  -  ------------------------------  ------------  --------  --------
//   02 Jan 10:00:05  >  The Big BBS                     00010002.MO0     12345      1234
//   ...                                                 (every record, oldest first)
//   ------------------------------------------------------------------------------------
//   Files: 1   Bytes: 12345
//
//   then the destinations: one row per destination with figures, the unknown systems together
//   in a last row "(not in the list)", and a total row:
//     outbound: costed calls, charge, charge with tax (of this scan), bytes sent, bytes received
//               and average CPS (of the records listed);
//     inbound:  sessions (of this scan), bytes sent, bytes received, average CPS;
//   the outbound list then draws the charge per destination as bars of CP437 blocks (219 a
//   whole cell, 221 a half, after a 222 axis), scaled to the largest charge, 40 cells for it; a
//   list with nothing charged says so and draws no bar;
//   and the page end.
//
// The records are read as a stream, slot by slot: the memory the lists take does not grow with
// the history files. Lines end in CR LF. The outputs are those the settings name (the outbound
// one redirected to the printer when printing was chosen).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/colours.h"
#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"
#include "records/texts.h"
#include "reports/costs_netmail.h"

namespace kavix {

// One transfer record of a history file, taken apart.
struct TransferListEntry {
  std::uint8_t destination = 0;  // destination number (0: not in the list)
  bool sent = false;             // ">" sent, "<" received
  std::string fileName;          // 12 characters as recorded
  std::string dateTime;          // 15 characters
  std::string bytes;             // byte count as recorded (right-aligned in 8)
  std::string cps;               // CPS figure as recorded (right-aligned in 8)
};

// The 45 characters of a record taken apart. Pre: record has 45 characters.
TransferListEntry parseTransferRecord(std::string_view record);

// The transfer records of a history file's bytes (slots 2 onward whose length byte is 45; a torn
// slot at the end is left out).
std::vector<TransferListEntry> historyRecords(std::string_view fileBytes);

// A record's date/time as the lists show it: a one-digit day gets its leading zero
// ("5 Mar  10:00:05" shows "05 Mar 10:00:05"); any other text is shown as it is.
std::string shownDateTime(std::string_view dateTime);

// The bar of one charge in the chart: whole cells (219) and a last half cell (221) for
// charge / largest x 40 cells rounded to half cells, at least a half cell for any charge above 0;
// empty for a charge of 0 or when the largest is not above 0.
std::string chargeBar(double charge, double largest);

// The line of one record in a calls report (without its line end): its system named from the
// destination list `list` (or "not in the list" in the texts `t`).
std::string callListLine(const TransferListEntry& entry, const DestinationList& list, const Texts& t);

// What the call lists read of the run and of the scan just ended: the settings (language, system
// name, tax), the run options (log name, installation texts), the destination list the scan
// priced with, and the scan's figures of every destination.
struct CallListSources {
  const SystemSettings& settings;
  const RunOptions& run;
  const DestinationList& list;
  const DestinationSlots& figures;
};

// What the scan and the run hand the call lists besides the per-destination figures.
struct CallListRequest {
  int cursorRow = 1;        // window-relative row of the step message in the scan's window
  double taxPercent = 0;    // the tax on the charges shown "with tax"
  double chargeTotal = 0;   // the scan's charge total (its totals' grandTotal), for the netmail
  std::uint8_t reportBackground = Blue;
  std::uint8_t reportHighlightColour = Yellow;
  std::uint8_t listBackground = Blue;
  std::string_view mailerLogName = "FD.LOG";
};

// Writes both calls reports, then leaves the costs summary by netmail when it is asked for
// (reports/costs_netmail.h) and answers what became of it. The step message and the counts are
// written at the current cursor (window-relative row `request.cursorRow`) in the scan's window.
// Failures to read a history file or to write a report are the fatal I/O error.
NetmailOutcome writeCallLists(const CallListRequest& request, const CallListSources& from);

}  // namespace kavix
