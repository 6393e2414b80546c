// A log line classified in one pass: every kind the scan asks of a line, and the place of every
// field it reads from it, found together by one walk over the line's bytes.
//
// The recognisers and extractors of logscan/log_line.h define what a line is: each a substring
// test or a search of its own, run one after the other on the same line. classifyLine gives the
// same answers from one walk over the line. First the places where a keyword of the grammar can
// stand are found: the bytes a keyword begins with (or, for the keywords that begin with a space
// or a small letter, a byte it is keyed on further in), 16 or 32 bytes at a time with the processor's
// vector instructions where it has them, and there by the first two bytes of a keyword, so that
// the capitals of names and paths are passed over. Then at each such place the keywords that can
// stand there are compared, and the first place of each keyword met is kept. The kinds follow
// from the places, and every field is a piece of the line between places already known: no field
// is searched for again.
//
// The answers are those of log_line.h for every line, malformed or not (the tests compare the
// two on generated and randomly mutated lines, and a fuzz target on arbitrary bytes); log_line.h
// stays the definition.
//
// A LineForm holds a view of its line: it is valid as long as the line's bytes are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logscan/log_line.h"

namespace kavix {

// The kinds of line, one bit each: a line can be several at once ("+ 10:00:05  Calling 2:341/14,
// The Big BBS" is a call start, a plus line and a progress line). Each is the answer of the
// recogniser of log_line.h named in the comment.
enum class LineKind : std::uint32_t {
  DateHeader = 1u << 0,         // isDateHeader
  OwnHeader = 1u << 1,          // isOwnHeader
  CallStart = 1u << 2,          // isCallStart
  Plus = 1u << 3,               // isPlusLine
  RemoteIdent = 1u << 4,        // isRemoteIdent
  ShortPlus = 1u << 5,          // isShortPlusLine
  Failure = 1u << 6,            // isFailure
  DetailStart = 1u << 7,        // isDetailStart
  Unable = 1u << 8,             // isUnableLine
  SummaryTo = 1u << 9,          // isSummaryTo, top level
  BlockSummaryTo = 1u << 10,    // isSummaryTo, in a block
  SummaryFrom = 1u << 11,       // isSummaryFrom, top level
  BlockSummaryFrom = 1u << 12,  // isSummaryFrom, in a block
  Progress = 1u << 13,          // isProgressLine
  Query = 1u << 14,             // isQueryLine
  Transfer = 1u << 15,          // isTransferLine
  SentTransfer = 1u << 16,      // isSentTransfer
  ReceivedTransfer = 1u << 17,  // isReceivedTransfer
  CpsForm = 1u << 18,           // isCpsForm
  Efficiency = 1u << 19,        // isEfficiencyLine
  Aka = 1u << 20,               // isAkaLine
  Sysop = 1u << 21,             // isSysopLine
  Using = 1u << 22,             // isUsingLine
  Skipped = 1u << 23,           // isSkippedLine
};

// The longest file name transferFileName gives: 8 characters of name and 4 of extension.
inline constexpr std::size_t MaxTransferNameLength = 12;
// The longest duration summaryDuration gives.
inline constexpr std::size_t MaxSummaryDurationLength = 5;

struct LineForm {
  std::string_view line;
  std::uint32_t kinds = 0;

  // First places (1-based, 0 when absent) of the keywords whose place a field needs.
  int calling = 0;            // "Calling"
  int comma = 0;              // ","
  int commaSpace = 0;         // ", "
  int commaAfterCommaSpace = 0;  // the first "," after the first ", "
  int secondComma = 0;        // the first "," after the first ","
  int toSpace = 0;            // "To "
  int commaAfterTo = 0;       // the first "," after the first "To "
  int sent = 0;               // "Sent"
  int received = 0;           // "Rcvd"
  int semicolonSpace = 0;     // "; "
  int bytesComma = 0;         // "b, "
  int spaceCps = 0;           // " CPS"
  int percentParen = 0;       // "% ("
  int spaceBytes = 0;         // " bytes)"
  int spaceBytesComma = 0;    // " bytes),"
  int spaceCpsDot = 0;        // " Cps."

  bool is(LineKind kind) const { return (kinds & static_cast<std::uint32_t>(kind)) != 0; }
  bool isSummaryTo(LineLevel level) const {
    return is(level == LineLevel::TopLevel ? LineKind::SummaryTo : LineKind::BlockSummaryTo);
  }
  bool isSummaryFrom(LineLevel level) const {
    return is(level == LineLevel::TopLevel ? LineKind::SummaryFrom : LineKind::BlockSummaryFrom);
  }

  // The fields, each the same text as the extractor of log_line.h of that name.
  std::string_view lineTime() const { return piece(2, 10); }
  std::string_view lineClock() const { return piece(3, 10); }
  std::string_view lineMinuteSecond() const { return piece(6, 10); }
  std::string_view headerWeekday() const { return piece(13, 15); }
  std::string_view headerDate() const { return piece(17, 22); }
  // Characters 17 to the end: the day, the month, the year when the header holds one, and what
  // follows ("02 Jan 95, FrontDoor 2.12").
  std::string_view headerDateAndYear() const { return piece(17, length()); }
  std::string_view callingNode() const { return piece(calling + 8, comma - 1); }
  std::string_view commaName() const;
  std::string_view identNode() const { return piece(13, commaSpace - 1); }
  std::string_view identName() const { return piece(commaSpace + 2, length()); }
  std::string_view detailValue() const { return piece(20, length()); }
  std::string_view transferBytes() const;
  std::string_view transferCps() const;
  std::string_view efficiencyBytes() const;
  std::string_view efficiencyCps() const;
  // transferFileName(line, sentName, cpsForm) written into `name`; returns its length.
  std::size_t transferFileName(char (&name)[MaxTransferNameLength], bool sentName, bool cpsForm) const;
  // summaryDuration(line) written into `duration`; returns its length.
  std::size_t summaryDuration(char (&duration)[MaxSummaryDurationLength]) const;

 private:
  int length() const { return static_cast<int>(line.size()); }
  // A byte figure: from `start` up to the place of its closing delimiter; "#" without it.
  std::string_view byteFigure(int start, int close) const {
    return close == 0 ? MissingFigure : piece(start, close - 1);
  }
  // A speed figure: characters start..end, "#" unless the end lies after the start.
  std::string_view speedFigure(int start, int end) const { return end <= start ? MissingFigure : piece(start, end); }
  // Characters a..b as `characters` of log_line.h takes them.
  std::string_view piece(int a, int b) const {
    if (a < 1) a = 1;
    if (b > length()) b = length();
    if (a > b) return {};
    return line.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
  }
};

// The line's kinds and the places of its fields, in one walk over its bytes.
LineForm classifyLine(std::string_view line);

// How the walk finds the bytes at which it compares: a byte at a time, 16 at a time with the
// processor's vector instructions (SSE2, or SSSE3 where the processor has it), or 32 at a time
// (AVX2). All give the same LineForm; classifyLine uses the fastest the processor offers.
enum class StopSearch { Plain, Sse2, Ssse3, Avx2 };
StopSearch bestStopSearch();
bool stopSearchAvailable(StopSearch how);
// classifyLine with the given search (Plain when this processor lacks it).
LineForm classifyLine(std::string_view line, StopSearch how);

// Marks made once for all the lines of a run of bytes, so that each line is classified without a
// search of its own: bit i % 64 of word i / 64 stands for the byte at index i of the run. A stop
// is a byte at which the walk compares ("+" and "~" among them; the walk finds a keyword's place
// by comparing there); a line end is an LF.
//
// markBytes marks the bytes at indexes [from, to), rewriting whole words (from taken down to a
// multiple of 64). It reads every byte of those words and the one after them: the run must be
// readable up to MarkSlack bytes past `to`. The marks of a byte may depend on the byte after it.
inline constexpr std::size_t MarkSlack = 128;
void markBytes(const char* data, std::size_t from, std::size_t to, std::uint64_t* stopWords,
               std::uint64_t* lineEndWords, StopSearch how);
// The `length` bytes at index `start` of a marked run, classified from its stops into `form`: the
// same LineForm as classifyLine of those bytes, whatever bytes lie around them. The stop words are
// read up to the word after the line's last byte (a run marked by markBytes has them: its slack).
void classifyMarkedLine(LineForm& form, const char* data, std::size_t start, std::size_t length,
                        const std::uint64_t* stopWords);

}  // namespace kavix
