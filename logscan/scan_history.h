// The scan history files: KAVIXi.HIS (inbound calls) and KAVIXo.HIS (outbound calls), in the
// current directory.
//
// Both files are sequences of 46-byte slots; each slot is a length-prefixed text: one length
// byte (0..45), then 45 bytes of which the first `length` are the text. Slot 1 is the resume
// record: characters 1..10 of its text hold the stamp up to which calls have been recorded, as
// decimal digits (spaces and zero bytes among them are ignored). A fresh file's resume record is
// 45 bytes of 32 followed by a zero byte: a text of 32 spaces, whose value is 0. Slots 2 onward
// hold transfer records, each the length byte 45 and the record's 45 characters.
//
// Stamps are DOS packed date-times compared as signed 32-bit integers.
//
// Life of the files: closed -> openScanHistory (at the start of every scan) -> open for
// appending -> the scan appends transfer records -> closeScanHistory (at the scan's end) ->
// closed -> writeNewestResumeStamp (after the scan) moves the resume point on.
// Every failing create, read or write is the fatal I/O error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace kavix {

inline constexpr int HistorySlotSize = 46;
inline constexpr int HistoryTextSize = 45;
inline constexpr char InboundHistoryName[] = "KAVIXi.HIS";
inline constexpr char OutboundHistoryName[] = "KAVIXo.HIS";

struct ScanHistory {
  // Calls stamped after this are new: their transfer records are appended.
  std::int32_t scanStartStamp = 0;
  // The largest call stamp of a record appended since openScanHistory; valid when recordedAny.
  std::int32_t newestRecordedStamp = 0;
  bool recordedAny = false;
  DosFile inboundFile;   // KAVIXi.HIS while open
  DosFile outboundFile;  // KAVIXo.HIS while open
};

// The one history state.
ScanHistory& scanHistory();

// Start-up state: both files closed (unchecked), scanStartStamp 0, nothing recorded.
void resetScanHistory();

// Shorthand for scanHistory().scanStartStamp.
std::int32_t scanStartStamp();

// The value of a resume record's text: characters 1..10 (fewer when the text is shorter), with
// spaces and zero bytes removed, through parseDecimal; 0 when nothing is left or it is not a
// number.
std::int32_t resumeValue(std::string_view text);

// One 46-byte slot holding `text` (cut to 45): length byte, text, then the rest of the 45 bytes
// as spaces.
std::string historySlot(std::string_view text);

// The slot of a fresh resume record: 45 bytes of 32 and a zero byte.
std::string blankResumeSlot();

// The text a slot holds (its length byte capped at 45). Pre: slot has 46 bytes.
std::string historySlotText(std::string_view slot);

// Opens both history files for appending and sets scanStartStamp, at the start of a scan:
// - when both are missing or too short to hold their resume record, or rescanLog is set: both
//   are created afresh with a blank resume record, scanStartStamp := 0, and
//   "- HH:MM:SS  ... re-scanning entire log file." is appended to the mailer log;
// - otherwise each file that holds its resume record is opened and positioned after its last
//   whole slot, one that does not is created afresh alone (the other keeps its records),
//   scanStartStamp := the larger resume value of the files that had one, and
//   "- HH:MM:SS  ... scanning log file from:" is appended.
// The records a scan appends are kept whole or not at all: a failing write cuts the file back to
// the whole slots it had. Something other than a regular file at either name is the fatal I/O
// error, before anything is written. Clears the newest-recorded stamp.
void openScanHistory();

// The call is newer than the history's resume point: callStamp > scanStartStamp (signed).
bool isNewCall(std::int32_t callStamp);

// Appends one transfer record to KAVIXi.HIS (inbound) or KAVIXo.HIS (outbound) as the length
// byte 45 and its 45 characters, and remembers callStamp as the newest recorded one when it is
// larger. A record that is not exactly 45 characters long is not written (returns false).
// Pre: openScanHistory has run; the caller has checked isNewCall and that call lists are on.
bool appendTransferRecord(bool inbound, std::string_view record, std::int32_t callStamp);

// Closes both files (checked), at the scan's end. Closing closed files does nothing.
void closeScanHistory();

// Writes `stamp` into characters 1..10 of slot 1 of both history files (right-aligned decimal
// digits, the rest of the record blank), so that the next scan records only calls after it.
// A stamp whose decimal text does not fit in 10 characters is not written (returns false).
// Pre: the files are closed and exist.
bool writeResumeStamp(std::int32_t stamp);

// After a scan: closes the files if they are still open, then, when any record was appended,
// writes the newest recorded stamp as above. Returns whether it wrote.
bool writeNewestResumeStamp();

}  // namespace kavix
