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
// Stamps are DOS packed date-times, kept and written as signed 32-bit integers and compared in
// the order of their dates (as unsigned 32-bit numbers: the stamps of the years 2044 to 2107 have
// the sign bit set and come after those of 1980 to 2043). 0 is before every stamp.
//
// Resume record. The program writes it in a counted form, 45 characters:
//   1..10  the stamp of the newest record the file holds (right-aligned decimal digits: the
//          stamp's 32 bits unsigned, see stampText)
//  11..20  how many of the file's records carry that stamp
//  21..30  how many records the file holds
//  31..40  "1" (right-aligned): the stamps take their years from the log's date headers
// A reader that knows only characters 1..10 sees the stamp as before. A record in any other form
// (the blank one of a file started by an older version, or a bare stamp) is read the old way:
// calls stamped after its value are new.
//
// The years of the stamps. Versions before this one worked the year of every stamp out from the
// header's weekday and the day of the scan, and wrote the counted form without characters
// 31..40 (or an older form). A file whose resume record is in such a form, with a stamp, is
// compared once by the stamps of that old rule (which the scan works out beside its own): the
// records of the calls up to the resume point are known by it, the others are new. At the end of
// that scan, when a record of the log was offered at or after the resume point, the resume record
// is written again in the form above, with the stamp of the newest offered record under the
// years of the log, and the mailer log says that the history was brought up to date. Until then
// (a log that holds no call up to the resume point), the file keeps its old record.
//
// Every call is recorded once, however often the log is scanned and wherever a scan stops:
// - The scan gives calls stamps that never go down in the order of the log (see the scan), so
//   the records of a file follow the log, and the newest stamp in the file splits the log in two.
// - Calls that share the file's newest stamp (two calls within the same two seconds; a session
//   that was only half written when the last scan read the log) are told apart by their order:
//   of the records carrying that stamp, the first `count` are already in the file.
// - The resume record is written only after the records it counts have gone out, at the scan's
//   end. Records past the count it gives were appended by a scan that did not finish (killed, or
//   stopped by a full disk); the next scan cuts them off, with any torn slot, and appends them
//   again. A file started afresh gets a counted record of 0 records at once, so an interrupted
//   first run or re-scan leaves nothing that the next scan could append a second time.
//
// Life of the files: closed -> openScanHistory (at the start of every scan) -> open for
// appending -> the scan offers transfer records -> closeScanHistory (at the scan's end) writes
// the resume records and closes -> closed.
// Every failing create, read, write or cut is the fatal I/O error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/dos_files.h"
#include "records/history_layout.h"
#include "records/run_options.h"

namespace kavix {

// How many records a history file gathers before they go to the file together: as many as fill
// a chunk of the file's writer, to which the gathered records are handed over without a copy.
inline constexpr int PendingHistoryRecords = static_cast<int>(WriteBehind::ChunkSize / HistorySlotSize);

// One history file while it is open.
struct HistoryFile {
  DosFile file;
  // Records appended and not yet handed to the file (at most PendingHistoryRecords slots): they
  // go out together, a large piece at a time, before the file is closed, synced or its resume
  // record written (and by flushScanHistory). The file's writer takes them behind the scan.
  std::string pending;
  bool counted = false;            // its resume record was in the counted form
  std::int32_t resumeStamp = 0;    // records of calls stamped after this are new
  std::int32_t atResume = 0;       // counted form: records with resumeStamp already in the file
  std::int32_t seenAtResume = 0;   // records with resumeStamp offered in this scan so far
  long records = 0;                // records the file holds
  std::int32_t newestStamp = 0;    // stamp of the newest record the file holds
  std::int32_t atNewest = 0;       // records with newestStamp the file holds
  bool appended = false;           // a record was appended in this scan
  bool logYears = false;           // its resume record is in the form of the log's years
  // Its resume record is in a form of older versions and holds a stamp: compared by the stamps
  // of the old year rule in this scan (see above).
  bool oldRule = false;
  // Old rule: the newest stamp (years of the log) of the records offered in this scan, and how
  // many offered records carry it.
  std::int32_t offeredStamp = 0;
  std::int32_t atOffered = 0;
  bool offered = false;            // a record was offered in this scan
  bool reached = false;            // a record offered at or after the resume point
  long olderCalls = 0;             // calls whose records were older than the resume point
  std::uint64_t lastOlderCall = 0; // the call counted last among them
  bool broughtUpToDate = false;    // old rule: its resume record was written in the new form
};

struct ScanHistory {
  // The larger resume value of the two files (0 when they were started afresh).
  std::int32_t scanStartStamp = 0;
  HistoryFile inbound;   // KAVIXi.HIS while open
  HistoryFile outbound;  // KAVIXo.HIS while open
  std::uint64_t callNumber = 0;  // the call whose records are offered (beginHistoryCall)
};

// A ScanHistory is the history writer of one scan: made closed (scanStartStamp 0, nothing
// recorded) by whoever runs the scan and handed to the functions below.

// Shorthand for history.scanStartStamp.
std::int32_t scanStartStamp(const ScanHistory& history);

// The value of a resume record's text: characters 1..10 (fewer when the text is shorter), with
// spaces and zero bytes removed, read as a stamp (readStampText); 0 when nothing is left or it
// is not a number.
std::int32_t resumeValue(std::string_view text);

// A stamp as the resume record holds it: its 32 bits as an unsigned decimal number, at most 10
// digits (the same text as the signed value for the stamps of 1980 to 2043).
std::string stampText(std::int32_t stamp);

// A stamp read back: decimal digits up to 4294967295 (the 32 bits, unsigned), or "-" and digits
// down to -2147483648 (a signed value); false for anything else.
bool readStampText(std::string_view text, std::int32_t& stamp);

// One 46-byte slot holding `text` (cut to 45): length byte, text, then the rest of the 45 bytes
// as spaces.
std::string historySlot(std::string_view text);

// The slot of the blank resume record of older versions: 45 bytes of 32 and a zero byte.
std::string blankResumeSlot();

// The slot of a resume record in the counted form (see above); without logYears, the counted
// form of older versions (characters 31..45 blank), whose stamps have the years of the old rule.
std::string countedResumeSlot(std::int32_t stamp, std::int32_t atStamp, long records, bool logYears = true);

// The resume slot of a file started afresh: counted, stamp 0, no records.
std::string freshResumeSlot();

// The counted form read back from a slot's text (either counted form; logYears tells which);
// false when the text is in another form.
bool readCountedResume(std::string_view text, std::int32_t& stamp, std::int32_t& atStamp, long& records);
bool readCountedResume(std::string_view text, std::int32_t& stamp, std::int32_t& atStamp, long& records,
                       bool& logYears);

// The text a slot holds (its length byte capped at 45). Pre: slot has 46 bytes.
std::string historySlotText(std::string_view slot);

// Opens both history files for appending and sets scanStartStamp, at the start of a scan:
// - when both are missing or too short to hold their resume record, or rescanLog is set: both
//   are created afresh with the fresh resume record, scanStartStamp := 0, and
//   "- HH:MM:SS  ... re-scanning entire log file." is appended to the mailer log;
// - otherwise each file that holds its resume record is opened, one that does not is created
//   afresh alone (the other keeps its records), scanStartStamp := the larger resume value of the
//   files that had one, and "- HH:MM:SS  ... scanning log file from:" is appended. A file whose
//   resume record is counted keeps its own resume point and is cut back to the records it
//   counts; a file with a record in another form resumes after scanStartStamp. A torn slot at the
//   end is cut off.
// The records a scan appends are kept whole or not at all: a failing write cuts the file back to
// the records it had. Something other than a regular file at either name is the fatal I/O
// error, before anything is written. The run options `run` say whether the log is scanned afresh
// (rescanLog) and name the mailer log the status line goes to.
void openScanHistory(ScanHistory& history, const RunOptions& run);

// Either file is compared by the stamps of the old year rule in this scan (see above): the scan
// then offers each record with its stamp under that rule as well.
bool historyWantsOldRuleStamps(const ScanHistory& history);

// The records offered from now on belong to one new call or session (the count of calls older
// than the history counts calls, not records).
void beginHistoryCall(ScanHistory& history);

// Offers one complete transfer record of the call stamped callStamp to KAVIXi.HIS (inbound) or
// KAVIXo.HIS (outbound). It is appended, as the length byte 45 and its 45 characters, when it is
// new: its stamp is after the file's resume point, or equal to it (counted form) and more records
// with that stamp have been offered in this scan than the file held. A file compared by the old
// year rule takes oldRuleStamp, the call's stamp under that rule, for this comparison (the form
// without it offers callStamp for both). Returns whether it was appended; a record that is not
// exactly 45 characters long is never written. A record older than the resume point counts its
// call among the calls older than the history.
// Pre: openScanHistory has run; the caller has checked that call lists are on; the stamps offered
// in one scan never go down (under either rule).
bool appendTransferRecord(ScanHistory& history, bool inbound, std::string_view record, std::int32_t callStamp);
bool appendTransferRecord(ScanHistory& history, bool inbound, std::string_view record, std::int32_t callStamp,
                          std::int32_t oldRuleStamp);

// Hands the records appended so far to both files and waits until they are written (a failing
// write, now or one met behind the scan, is the fatal I/O error, the file cut back to the records
// it had). The scan does this before it closes its reports, so that a history file that cannot
// take its records stops the scan before a report replaces the old one.
void flushScanHistory(ScanHistory& history);

// At the scan's end: for each file that had records appended, the records go out and then the
// resume record (counted form) is written (an old-rule file whose resume point was reached, and a
// file whose record in a form of older versions holds no stamp, get theirs in the form of the
// log's years whether or not records were appended); both files are closed
// (checked). Then, when the files were open, the mailer log gets a status line for each of:
// - a file brought up to date: "- HH:MM:SS  ... history brought up to date: the years of the
//   calls come from the log.";
// - calls of the log older than the history's newest record, when no record of that file reached
//   its resume point (an old log, not the part of a growing log already recorded):
//   "- HH:MM:SS  ... 7 calls older than the history, not recorded." ("1 call" for one).
// Closing closed files does nothing. The lines go to the mailer log the run options `run` name.
void closeScanHistory(ScanHistory& history, const RunOptions& run);

// How many calls of the scan were older than the history and not recorded (both files; as the
// status line counts them). Valid after closeScanHistory until the next openScanHistory.
long callsOlderThanHistory(const ScanHistory& history);

// Writes `stamp` alone into characters 1..10 of slot 1 of both history files (right-aligned
// decimal digits, the rest of the record blank): the next scan records the calls after it. A bare
// stamp is a form of older versions: the next scan compares by the old year rule.
// A stamp whose decimal text does not fit in 10 characters is not written (returns false).
// Pre: the files are closed and exist.
bool writeResumeStamp(std::int32_t stamp);

}  // namespace kavix
