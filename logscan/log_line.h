// The grammar of the FrontDoor mailer's log as the scan reads it: what kind of line a line is,
// decided by fixed substring tests, and the fields taken out of it at fixed positions or between
// fixed delimiters. Every function is a pure function of one line (CP437, without its line end,
// at most 255 characters as the reader hands it over; longer views are handled the same way).
//
// Conventions used below: positions count from 1; "contains X" means X occurs anywhere, and
// pos(X) is the position of its first occurrence (0 when absent); "begins with X" means X stands
// at position 1; a range a..b is empty when a > b and stops at the end of the line. All tests are
// case-sensitive. In the mailer's layout a line is: status character, space, HH:MM:SS in
// positions 3..10, two spaces, and the event text from position 13:
//
//   ----------  Mon 02 Jan 95, FrontDoor 2.12            date header (the year in two digits)
//   + 10:00:05  Calling 2:341/14, The Big BBS            call start
//   + 10:00:34  2:341/14, The Big BBS                    remote identification
//   ~ 10:00:34  SysOp: Juan Perez                        detail block
//   * 10:00:41  Sent C:\FD\OUT\00010002.MO0; 12345b, 1234 CPS
//     10:00:58  Effic 97% (20480 bytes), 2012 Cps.
//   $ 10:01:20  Summary To 2:341/14, 01:15, 2 files
//
// A line that does not follow these conventions yields empty or garbled fields, never an error.
// Extractors return views into the line where the field is a piece of it, so reading a line
// allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavix {

// What the byte and CPS extractors give for a figure the line does not hold.
inline constexpr std::string_view MissingFigure = "#";

// The two places a summary line can be met: the top level of the scan, or inside a detail block.
enum class LineLevel { TopLevel, InBlock };

// ---- Positions ----

// 1-based position of the first occurrence of `what` in `line`; 0 when absent.
int positionOf(std::string_view line, std::string_view what);

// Characters a..b (1-based, inclusive); empty when a > b; positions beyond the line contribute
// nothing, and a start before 1 counts from 1.
std::string_view characters(std::string_view line, int a, int b);

// ---- Recognisers ----

bool isDateHeader(std::string_view line);     // contains "-----"
bool isCallStart(std::string_view line);      // contains "Calling"
bool isPlusLine(std::string_view line);       // contains "+"
// A plus line without "Calling", with ", " and without "errorlevel".
bool isRemoteIdent(std::string_view line);
// A plus line without "Calling" of at most 12 characters.
bool isShortPlusLine(std::string_view line);
// Begins with "! ", or contains any of "Session handshake fail", "Carrier lost", "Fatal timeout",
// "No response", "Too much garbage", "Fail", "Unable", "Seek error" (anywhere, so "Fail" also
// matches "Failed").
bool isFailure(std::string_view line);
// The plain form of isFailure (a search per keyword), kept as the reference that the one-pass
// form above is tested against.
bool isFailurePlain(std::string_view line);
bool isDetailStart(std::string_view line);    // contains "~"
// Contains "Unable": a detail block opened by such a line stays open over a query line's end.
bool isUnableLine(std::string_view line);
// Top level: begins with "$ " and contains " To". In a block: begins with "$", contains " To"
// and does not contain "Calling".
bool isSummaryTo(std::string_view line, LineLevel level);
// Top level: begins with "$ " and contains " From". In a block: begins with "$" and contains
// " From".
bool isSummaryFrom(std::string_view line, LineLevel level);
bool isProgressLine(std::string_view line);   // begins with "+ " (tested in a block only)
bool isQueryLine(std::string_view line);      // contains "? " (in a block only)
bool isTransferLine(std::string_view line);   // begins with "*" (in a block only)
bool isSentTransfer(std::string_view line);   // a transfer line that contains "Sent"
bool isReceivedTransfer(std::string_view line);  // a transfer line that contains "Rcvd"
// A transfer line that contains "CPS": it carries its size and speed itself; otherwise its size
// comes from a later efficiency line.
bool isCpsForm(std::string_view line);
bool isEfficiencyLine(std::string_view line); // contains "Effic" (in a block only)
bool isAkaLine(std::string_view line);        // contains "AKA" (at a block's start only)
bool isSysopLine(std::string_view line);      // contains "SysOp" (same)
bool isUsingLine(std::string_view line);      // contains "Using" (same)
// The date header this program appends to the log at the start of every scan (after an empty
// line): begins with "----------  ", contains ", Kavix v" and ends with " processing log file."
// ("----------  Mon 02 Jan 95, Kavix v1.14 processing log file.").
bool isOwnHeader(std::string_view line);
// Empty, or begins with "=": skipped while looking for the next event at the top level.
bool isSkippedLine(std::string_view line);

// ---- Field extractors ----

std::string_view lineTime(std::string_view line);          // characters 2..10: " HH:MM:SS"
std::string_view lineClock(std::string_view line);         // characters 3..10: "HH:MM:SS"
std::string_view lineMinuteSecond(std::string_view line);  // characters 6..10: "MM:SS"

// Date header: characters 13..15, the weekday name ("Mon" .. "Sun").
std::string_view headerWeekday(std::string_view line);
// Date header: characters 17..22, the day and month as they stand ("02 Jan").
std::string_view headerDate(std::string_view line);
// Date header: characters 17 to the end, the date with the year and what follows it
// ("02 Jan 95, FrontDoor 2.12"), which readHeaderDate (services) reads.
std::string_view headerDateAndYear(std::string_view line);
// Weekday number of a weekday text: "Mon" 1 .. "Sun" 7; any other text gives `previous`.
int weekdayNumber(std::string_view text, int previous);

// Call start: characters (pos("Calling") + 8) .. (pos(",") - 1): the called system's net/node
// text. Empty when the line has no "," after it.
std::string_view callingNode(std::string_view line);
// Call start or remote identification: from pos(", ") + 2 up to, not including, the next ",";
// to the end of the line when no further "," follows. (Without ", " in the line the text starts
// at position 2.)
std::string_view commaName(std::string_view line);
// Remote identification: characters 13 .. (pos(", ") - 1).
std::string_view identNode(std::string_view line);
// Remote identification: characters (pos(", ") + 2) .. end of the line.
std::string_view identName(std::string_view line);
// Sysop or using line: characters 20 .. end; empty for a line shorter than 20 characters.
std::string_view detailValue(std::string_view line);

// Transfer line: the file name of the transferred path, right-aligned in 8 characters, followed
// by its extension (at most 4 characters with the "."). The path starts 5 characters after the
// keyword ("Sent" for a sent transfer, else "Rcvd") and runs to the end of the line (plain form)
// or to the character before "; " (CPS form); it is cut to 79 characters and split as a DOS path
// (directory up to the last "\" or ":", extension from the last "." after it; the name cut to 8
// characters, the extension to 4). An 8.3 name gives 12 characters; README gives "  README".
std::string transferFileName(std::string_view line, bool sent, bool cpsForm);
// CPS-form transfer: characters (pos("; ") + 2) .. (pos("b, ") - 1); "#" without "b, ".
std::string_view transferBytes(std::string_view line);
// CPS-form transfer: characters (pos("b, ") + 3) .. (pos(" CPS") - 1), only when the end lies
// after the start (a figure of at least two characters); otherwise "#".
std::string_view transferCps(std::string_view line);
// Efficiency line: characters (pos("% (") + 3) .. (pos(" bytes)") - 1); "#" without " bytes)".
std::string_view efficiencyBytes(std::string_view line);
// Efficiency line: characters (pos(" bytes),") + 9) .. (pos(" Cps.") - 1), only when the end
// lies after the start; otherwise "#".
std::string_view efficiencyCps(std::string_view line);

// Summary "To" line or progress line: the duration, at most 5 characters ("01:15"). Let q be the
// position of the first "," at or after "To " (the first "," of the line when there is no
// "To "), or the line's length when there is none. The text starts at q + 2 (its first character
// is taken whatever it is) and runs while the characters are not "," and lie within the line,
// the line's last character included; empty when q + 2 lies beyond the line.
std::string summaryDuration(std::string_view line);

// A text of numbers separated by ":" ("01:15", " 0:40"):
// clockFirst: the characters before the first ":" (none when the text has no ":") with every
// space removed, as a decimal number;
// clockSecond: the characters after the first ":" (from the start of the text when it has no
// ":"), spaces before the number skipped, up to the next ":" or space or the end of the text.
// Either is 0 when its characters do not form a decimal number, and is kept to 8 bits (the
// number modulo 256).
std::uint8_t clockFirst(std::string_view text);
std::uint8_t clockSecond(std::string_view text);

}  // namespace kavix
