// The call lists: after a scan that produced them (call lists enabled), the outbound and the
// inbound calls reports are written from the transfer records of the history files, and the
// newest call stamp recorded in the scan is written into both files' resume records, so that the
// next scan records only the calls after it.
//
// Each report lists every transfer record of its history file, oldest first (the file holds the
// calls recorded since it was last started afresh):
//
//   Kavix v<version>  -  Outbound calls
//   Report on  : Fixture Node
//   Log file   : FD.LOG
//
//   Date/Time           System                          File              Bytes      CPS
//   ---------------  -  ------------------------------  ------------  --------  --------
//   02 Jan 10:00:05  >  The Big BBS                     00010002.MO0     12345      1234
//   ...
//   then the count of files and of bytes, and a summary per destination of this scan's figures
//   (calls and charges with tax for the outbound list, sessions for the inbound one, bytes and
//   average CPS for both), and the page end.
//
// Lines end in CR LF; the texts are the interface language's. The outputs are those the settings
// name (the outbound one redirected to the printer when printing was chosen).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The line of one record in a calls report (without its line end).
std::string callListLine(const TransferListEntry& entry);

// Writes both calls reports and moves the history files' resume point on to the newest call
// recorded in the scan (when any was). The step message and the counts are written at the
// current cursor (window-relative row `cursorRow`) in the scan's window. Failures to read a
// history file or to write a report are the fatal I/O error.
void writeCallLists(int cursorRow, double taxPercent, std::uint8_t reportBackground, std::uint8_t reportHighlightColour,
                    std::uint8_t listBackground, std::string_view mailerLogName);

}  // namespace kavix
