#include "logscan/log_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "records/calendar_date.h"
#include "records/destination_index.h"
#include "records/destination_list.h"
#include "records/run_options.h"
#include "logscan/scan_history.h"
#include "records/system_settings.h"
#include "logscan/call_cost.h"
#include "logscan/call_exports.h"
#include "logscan/line_form.h"
#include "logscan/log_blocks.h"
#include "logscan/log_line.h"
#include "logscan/log_reader.h"
#include "logscan/report_body.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/program_exit.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

// Reads the next line of the log and classifies it (empty at the end of the log).
std::string_view nextLine(LogScan& scan) {
  if (scan.hasPending) {
    scan.form = scan.pendingForm;
    scan.hasPending = false;
    return scan.form.line;
  }
  const std::string_view line = readBlockLine(scan.blocks);
  classifyBlockLine(scan.blocks, line, scan.form);
  return scan.form.line;
}

// The current line copied into heldLine, its form with it.
void holdCurrentLine(LogScan& scan) {
  LineForm& form = scan.form;
  if (form.line.data() == scan.heldLine || form.line.empty()) return;
  std::memcpy(scan.heldLine, form.line.data(), form.line.size());
  form.line = std::string_view(scan.heldLine, form.line.size());
}

// No byte of the log is left; the current line stays as it is.
bool logEnded(LogScan& scan) {
  holdCurrentLine(scan);
  return blocksAtEnd(scan.blocks);
}

// The current line as a line handed back by a detail block reads: its first character "+".
void handCurrentLineBack(LogScan& scan) {
  holdCurrentLine(scan);
  scan.heldLine[0] = '+';
  scan.form = classifyLine(std::string_view(scan.heldLine, scan.form.line.size()));
}

// A scan that runs while the mailer is in a session (a nightly scan from cron) writes its empty
// line and date header into the middle of that session. They are not the mailer's: inside a
// detail block an empty line followed by the program's own header is passed over (the block
// goes on, its transfers are recorded), and the program's own header does not end the call in
// progress. Called with an empty current line inside a block: returns the line to go on with,
// still empty when the block really ends there (the line after it then waits as the pending line).
std::string_view ownLinesPassedOver(LogScan& scan) {
  while (scan.form.line.empty() && !scan.hasPending && !blocksAtEnd(scan.blocks)) {
    const std::string_view line = readBlockLine(scan.blocks);
    classifyBlockLine(scan.blocks, line, scan.pendingForm);
    scan.hasPending = true;
    if (!scan.pendingForm.is(LineKind::OwnHeader)) break;
    scan.hasPending = false;
    nextLine(scan);
  }
  return scan.form.line;
}

// The duration of a summary or progress line as the call's duration.
void takeDuration(LogScan& scan, const LineForm& line) {
  char duration[MaxSummaryDurationLength];
  scan.call.duration.assign(duration, line.summaryDuration(duration));
}

// The slot of the call record's destination.
DestinationTotals& slot(LogScan& scan) { return destinationSlot(scan.totals.destinations, scan.call.destination); }

// dateText followed by `time`, cut to 15, as the call record's dateTime.
void setDateTime(LogScan& scan, std::string_view separator, std::string_view time) {
  // Put together in place and assigned once (every call and session sets it).
  char text[DateTimeLength];
  std::size_t n = 0;
  const std::string_view date = scan.session.dateText;
  if (date.size() == DateTextLength && separator.empty() && time.size() == DateTimeLength - DateTextLength) {
    // "02 Jan" and " 10:00:05": each piece at its place.
    std::memcpy(text, date.data(), DateTextLength);
    std::memcpy(text + DateTextLength, time.data(), DateTimeLength - DateTextLength);
    n = DateTimeLength;
  } else {
    for (const std::string_view piece : {date, separator, time}) {
      const std::size_t take = std::min(piece.size(), DateTimeLength - n);
      if (take != 0) std::memcpy(text + n, piece.data(), take);
      n += take;
    }
  }
  // Written over the old text when it has the same length (the date and the clock always
  // have), else assigned.
  std::string& dateTime = scan.call.dateTime;
  if (dateTime.size() == n) std::memcpy(dateTime.data(), text, n);
  else dateTime.assign(text, n);
}

// The stamps of the calls.
//
// A call takes its date, day, month and year together, from the one date header it belongs to:
// the last header that counted above the line that opened the call or session (a "Calling" line,
// a failure line, or the remote identification line that begins an inbound session, so that the
// sessions after the newest outbound call have stamps of their own). Its stamp is that date with
// the time of that line; a call costed after the next header keeps its own date.
//
// A header counts when its weekday is one of Mon..Sun and its day and month read as a real day of
// that month (either form of the day: "05 Mar" or "5 Mar"), and then:
// - a header that holds its year in two digits ("Thu 05 Jan 95": 80..99 are 19xx, 00..79 20xx)
//   counts only when its weekday is that of the date in that year, and gives that year;
// - a header without a year gets the year by the rule of today (callYear: the latest year, up to
//   tomorrow, whose date falls on the weekday).
// The calls under any other header keep the date of the last header that counted (the header's
// own text still goes into the call's date/time, as the mailer wrote it). The calls before the
// first header that counts (a log whose first lines were cut off) belong to no header: the bill
// and the export show them with the date of the first header of the log that counts (today's
// when it holds none), and their stamps have the earliest date a stamp holds, 1 January 1980,
// which no later line of a growing log can change and which keeps them before every call under
// a header. And no stamp is lower than the stamp before it in the log: a call that would get a
// lower one (the clock put back, a header whose date lies before the one above it) shares the
// stamp before it. So the stamps never go down in the order of the log, and the history files,
// which tell calls with the same stamp apart by their order, record every call after the last
// recorded one, whatever the headers hold. (LogScan's stampDate: the date of the last header
// that counted; firstDate: of the first header of the log that counts, or today.)

// The date of a date header line, when the header counts: its weekday text and the text from its
// date on (headerWeekday and headerDateAndYear of the line).
std::optional<CalendarDate> countedHeaderDate(std::string_view weekdayText, std::string_view dateAndYear) {
  const int weekday = weekdayNumber(weekdayText, 0);
  int day = 0;
  int month = 0;
  int year = 0;
  if (weekday == 0 || !readHeaderDate(dateAndYear, day, month, year)) return std::nullopt;
  if (year != 0) {
    if (!isValidDate(year, month, day) || weekdayOf(year, month, day) != weekday) return std::nullopt;
  } else {
    year = callYear(day, month, weekday, currentMoment());
  }
  return CalendarDate{year, month, day, weekday};
}

// The log's first header that counts, read ahead through a reader of its own (at most up to it):
// the date of the calls before it.
CalendarDate firstHeaderDate(LogReader& lookahead, std::string_view logName) {
  std::optional<CalendarDate> date;
  openLogReader(lookahead, logName);
  while (!date && !logAtEnd(lookahead)) {
    const std::string_view line = readLogLine(lookahead);
    if (isDateHeader(line)) date = countedHeaderDate(headerWeekday(line), headerDateAndYear(line));
  }
  closeLogReader(lookahead);
  if (date) return *date;
  const LocalMoment today = currentMoment();
  return CalendarDate{today.year, today.month, today.day, today.weekday};
}


void dateHeaderForStamps(LogScan& scan, const LineForm& header) {
  if (const std::optional<CalendarDate> date =
          countedHeaderDate(header.headerWeekday(), header.headerDateAndYear()))
    scan.stampDate = date;
  if (scan.oldRule.active) scan.oldRule.header(scan.session.weekdayText, scan.session.dateText);
}

// callStamp and the date of the call or session just opened, from the date of its header and
// `clock` (HH:MM:SS).
void stampCall(LogScan& scan, std::string_view clock) {
  CallRecord& call = scan.call;
  // Before the first header that counts: the earliest date a stamp holds.
  std::int32_t stamp = packDosDateTime(callTimeAt(scan.stampDate.value_or(CalendarDate{}), clock));
  // In the order of the dates: the stamps of 2044 on have the sign bit set.
  if (scan.anyStamp && static_cast<std::uint32_t>(stamp) < static_cast<std::uint32_t>(scan.lastStamp))
    stamp = scan.lastStamp;
  scan.lastStamp = stamp;
  scan.anyStamp = true;
  call.callStamp = stamp;
  call.date = scan.stampDate.value_or(scan.firstDate);
  if (scan.oldRule.active) scan.oldRule.stampCall(clock);
  beginHistoryCall(scan.history);
}

// Copies the few bytes of `text` to `to` (a field of a transfer record: at most 15 bytes, where a
// call of memcpy would cost more than the copy).
void copyShort(char* to, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) to[i] = text[i];
}

// Appends `text` right-aligned in `width` to a transfer record, which never grows past 45
// characters (a longer record is cut to 45).
void appendToRecord(TransferRecordText& record, std::string_view text, std::size_t width) {
  if (text.size() <= width && record.size + width <= TransferRecordLength) {
    // The whole field fits: spaces, then the text at the field's end (every figure of a
    // transfer).
    char* field = record.text + record.size;
    std::memset(field, ' ', width);
    copyShort(field + width - text.size(), text);
    record.size = static_cast<std::uint8_t>(record.size + width);
    return;
  }
  if (text.size() < width) record.appendFill(' ', width - text.size());
  record.append(text);
}

// Appends `text` left-aligned in `width` (padded with spaces after it) to a transfer record, which
// never grows past 45 characters.
void appendPaddedToRecord(TransferRecordText& record, std::string_view text, std::size_t width) {
  if (text.size() <= width && record.size + width <= TransferRecordLength) {
    // The whole field fits: the text, then spaces (the name and date/time of every transfer).
    char* field = record.text + record.size;
    std::memset(field, ' ', width);
    copyShort(field, text);
    record.size = static_cast<std::uint8_t>(record.size + width);
    return;
  }
  const std::size_t start = record.size;
  record.append(text);
  const std::size_t written = record.size - start;
  if (written < width) record.appendFill(' ', width - written);
}

// Where a transfer record stands once the byte figure is in: destination, direction, file name
// (12), date/time (15), bytes (8).
constexpr std::size_t RecordUpToBytes = 2 + 12 + DateTimeLength + 8;

// A transfer whose byte figure has been read but whose CPS figure cannot be: its record takes
// CPS 0, so that the file is recorded all the same.
void appendMissingCps(TransferRecordText& record) {
  if (record.size == RecordUpToBytes) appendToRecord(record, "0", 8);
}

TransferRecordText& currentRecord(SessionState& s) { return s.inbound ? s.inboundRecord : s.outboundRecord; }

// Adds bytes x CPS and bytes to the slot's sums of the session's direction.
void addSpeed(LogScan& scan, std::int32_t bytes, std::int32_t cps) {
  DestinationTotals& d = slot(scan);
  const double product = static_cast<double>(bytes) * static_cast<double>(cps);
  if (scan.session.inbound) {
    d.inBytesTimesCps += product;
    d.inBytes += bytes;
  } else {
    d.outBytesTimesCps += product;
    d.outBytes += bytes;
  }
}

// One more inbound session for the system of the call record; the sessions of systems not in
// the list are counted together in slot 0, so that the call lists count them like the others.
void countInboundSession(LogScan& scan) {
  countOne(destinationSlot(scan.totals.destinations, scanDestination(scan, scan.call.remoteName)).inboundSessions);
}

// costCall with the destination the scan's index finds for the call's system.
double costScanCall(LogScan& scan) { return costCall(scan, scanDestination(scan, scan.call.remoteName)); }

// ---- Block lines ----

void transferLine(LogScan& scan, const LineForm& line) {
  SessionState& s = scan.session;
  CallRecord& call = scan.call;
  s.lastSent = line.is(LineKind::SentTransfer);
  if (s.lastSent) s.sentSeen = true;
  s.lastReceived = line.is(LineKind::ReceivedTransfer);
  if (s.lastReceived) s.receivedSeen = true;
  s.inboundRecord.clear();
  s.outboundRecord.clear();
  if (!s.lastSent && !s.lastReceived) return;

  s.cpsForm = line.is(LineKind::CpsForm);
  TransferRecordText& record = currentRecord(s);
  record.text[0] = static_cast<char>(call.destination);
  record.text[1] = s.lastSent ? '>' : '<';
  record.size = 2;
  // The name and the date/time padded to their fields (a name without an extension, or with a
  // short one; a call before any date header), so that every transfer gets its 45 characters.
  char name[MaxTransferNameLength];
  const std::size_t nameLength = line.transferFileName(name, s.lastSent, s.cpsForm);
  appendPaddedToRecord(record, std::string_view(name, nameLength), 12);
  appendPaddedToRecord(record, call.dateTime, DateTimeLength);
  if (!s.cpsForm) return;

  const std::string_view bytesText = line.transferBytes();
  s.lastBytes = parseDecimal(bytesText);
  if (!s.inbound) addBytes(s.lastReceived ? call.bytesReceived : call.bytesSent, s.lastBytes);
  appendToRecord(record, bytesText, 8);
  const std::string_view cpsText = line.transferCps();
  if (cpsText != MissingFigure) {
    addSpeed(scan, s.lastBytes, parseDecimal(cpsText));
    appendToRecord(record, cpsText, 8);
  } else if (bytesText != MissingFigure) {
    appendMissingCps(record);
  }
}

void efficiencyLine(LogScan& scan, const LineForm& line) {
  SessionState& s = scan.session;
  CallRecord& call = scan.call;
  const std::string_view bytesText = line.efficiencyBytes();
  if (bytesText != MissingFigure && (s.lastReceived || s.lastSent)) {
    // Read once, for both directions of a line that is both.
    const std::int32_t bytes = parseDecimal(bytesText);
    if (s.lastReceived) {
      s.lastBytes = bytes;
      if (!s.inbound) addBytes(call.bytesReceived, s.lastBytes);
      appendToRecord(currentRecord(s), bytesText, 8);
    }
    if (s.lastSent) {
      s.lastBytes = bytes;
      if (!s.inbound) addBytes(call.bytesSent, s.lastBytes);
      appendToRecord(currentRecord(s), bytesText, 8);
    }
  }
  const std::string_view cpsText = line.efficiencyCps();
  if (cpsText != MissingFigure) {
    addSpeed(scan, s.lastBytes, parseDecimal(cpsText));
    appendToRecord(currentRecord(s), cpsText, 8);
  } else if (bytesText != MissingFigure) {
    appendMissingCps(currentRecord(s));
  }
}

// A complete record goes to its history file, which appends it when the call is new there; once
// either record is complete, both start again.
void historyStep(LogScan& scan) {
  SessionState& s = scan.session;
  if (scan.run.options.callListsEnabled) {
    if (s.inbound && s.inboundRecord.complete())
      appendTransferRecord(scan.history, true, s.inboundRecord.view(), scan.call.callStamp, scan.oldRule.stamp);
    if (!s.inbound && s.outboundRecord.complete())
      appendTransferRecord(scan.history, false, s.outboundRecord.view(), scan.call.callStamp, scan.oldRule.stamp);
  }
  if (s.inboundRecord.complete() || s.outboundRecord.complete()) {
    s.inboundRecord.clear();
    s.outboundRecord.clear();
  }
}

// The block loop: reads the block's lines up to the one that ends it. Returns true when that
// line is to be handed back to the top level.
bool blockLoop(LogScan& scan, bool openedUnable) {
  SessionState& s = scan.session;
  const LineForm& form = scan.form;
  for (;;) {
    nextLine(scan);
    const std::string_view line = ownLinesPassedOver(scan);
    s.lineMark = LineMark::None;

    if (form.is(LineKind::Progress)) {
      takeDuration(scan, form);
      s.chargePending = true;
      s.lineMark = LineMark::HandBack;
      if (s.inbound) countInboundSession(scan);
    }
    if (form.is(LineKind::Query) || openedUnable) s.lineMark = LineMark::KeepOpen;
    if (form.is(LineKind::CallStart)) {
      s.active = true;
      s.inBlock = false;
      s.lineMark = LineMark::HandBack;
    }
    if (form.isSummaryTo(LineLevel::InBlock)) {
      takeDuration(scan, form);
      s.chargePending = true;
      s.lineMark = LineMark::Closed;
    }
    if (form.isSummaryFrom(LineLevel::InBlock)) {
      countInboundSession(scan);
      s.lineMark = LineMark::InboundEnd;
    }
    if (form.is(LineKind::Transfer)) transferLine(scan, form);
    if (form.is(LineKind::Efficiency)) efficiencyLine(scan, form);
    historyStep(scan);

    // A line no test has marked takes its mark from its first character.
    bool endsUnmarked = false;
    if (s.lineMark == LineMark::None && !line.empty()) {
      switch (static_cast<unsigned char>(line[0])) {
        case '>': s.lineMark = LineMark::Closed; break;
        case '?': s.lineMark = LineMark::InboundEnd; break;
        case 164: s.lineMark = LineMark::HandBack; break;
        case 135: endsUnmarked = true; break;
        default: break;
      }
    }
    if (line.empty() || form.is(LineKind::CallStart) || endsUnmarked || s.lineMark == LineMark::Closed ||
        s.lineMark == LineMark::InboundEnd || s.lineMark == LineMark::HandBack)
      return s.lineMark == LineMark::HandBack;
  }
}

// A detail block that has just been opened by the current line: its opening lines (AKA, SysOp,
// Using), the block loop and the closing rule. Returns true when a line is handed back.
bool detailBlock(LogScan& scan) {
  SessionState& s = scan.session;
  CallRecord& call = scan.call;
  const LineForm& form = scan.form;
  const bool openedUnable = form.is(LineKind::Unable);
  while (form.is(LineKind::Aka)) nextLine(scan);
  if (form.is(LineKind::Sysop)) {
    s.sysopName = form.detailValue();
    nextLine(scan);
  }
  assignText(slot(scan).sysop, s.sysopName, TotalsSysopLength);
  if (form.is(LineKind::Using)) s.mailerName = form.detailValue();
  assignText(slot(scan).mailer, s.mailerName, TotalsMailerLength);
  call.bytesSent = 0;
  call.bytesReceived = 0;

  const bool handBack = blockLoop(scan, openedUnable);
  if (!handBack && s.inBlock && s.chargePending) costScanCall(scan);
  return handBack;
}

// ---- Top-level lines ----

// Steps of one top-level line, in order; a line can take part in several. Returns true when a
// detail block handed a line back.
bool topLevelLine(LogScan& scan) {
  SessionState& s = scan.session;
  CallRecord& call = scan.call;
  const LineForm& line = scan.form;

  if (line.isSummaryTo(LineLevel::TopLevel)) {
    takeDuration(scan, line);
    s.chargePending = true;
    costScanCall(scan);
  }

  if (line.isSummaryFrom(LineLevel::TopLevel)) countInboundSession(scan);

  if (line.is(LineKind::DateHeader)) {
    if (!line.is(LineKind::OwnHeader)) s.active = false;
    assignText(s.weekdayText, line.headerWeekday(), WeekdayTextLength);
    assignText(s.dateText, line.headerDate(), DateTextLength);
    dateHeaderForStamps(scan, line);
  }

  if (line.is(LineKind::Plus) && !line.is(LineKind::CallStart)) {
    if (line.is(LineKind::RemoteIdent)) {
      // The name is compared as it would be stored, cut to its 25 characters.
      const std::string_view key = line.commaName().substr(0, RemoteNameLength);
      if (key != call.remoteName || !s.active) {
        assignText(call.remoteNode, line.identNode(), RemoteNodeLength);
        assignText(call.remoteName, line.identName(), RemoteNameLength);
        int d = checkedDestination(scanDestination(scan, call.remoteName));
        if (d == 0)
          d = askUnknownDestination(scan.run, call.remoteName, call.remoteNode);
        call.destination = checkedDestination(d);
        setDateTime(scan, "", line.lineTime());
        stampCall(scan, line.lineClock());
        s.inbound = true;
        s.inBlock = true;
        s.active = false;
        assignText(slot(scan).node, call.remoteNode, TotalsNodeLength);
      } else {
        s.inbound = false;  // the called system identifying itself
      }
    }
    if (line.is(LineKind::ShortPlus)) {
      s.active = false;
      s.inBlock = false;
    }
  }

  if (line.is(LineKind::CallStart)) {
    s.active = true;
    s.lastBytes = 0;
    // The figures on a call's line are its own: transfers of an inbound session, or of a call
    // that was never costed, are not carried into it.
    s.sentSeen = false;
    s.receivedSeen = false;
    call.bytesSent = 0;
    call.bytesReceived = 0;
    call.duration.clear();
    assignText(call.remoteNode, line.callingNode(), RemoteNodeLength);
    assignText(call.remoteName, line.commaName(), RemoteNameLength);
    call.destination = checkedDestination(scanDestination(scan, call.remoteName));
    setDateTime(scan, "", line.lineTime());
    stampCall(scan, line.lineClock());
    assignText(slot(scan).node, call.remoteNode, TotalsNodeLength);
  }

  if (line.is(LineKind::Failure) && s.active) {
    const std::string_view started = characters(call.dateTime, 11, 15);
    const int startMinute = clockFirst(started);
    const int startSecond = clockSecond(started);
    setDateTime(scan, " ", line.lineClock());
    stampCall(scan, line.lineClock());
    const std::string_view ended = line.lineMinuteSecond();
    int minutes = clockFirst(ended) - startMinute;
    int seconds = clockSecond(ended) - startSecond;
    if (seconds < 0) {
      seconds += 60;
      minutes -= 1;
    }
    if (minutes < 0) minutes += 60;
    // Minutes right-aligned in 2 with spaces, seconds in 2 with zeros: " 5:07".
    char text[16];
    if (minutes >= 0 && minutes <= 99 && seconds >= 0 && seconds <= 99) {
      // (printf's text, written without it: a failed call is common.)
      text[0] = minutes < 10 ? ' ' : static_cast<char>('0' + minutes / 10);
      text[1] = static_cast<char>('0' + minutes % 10);
      text[2] = ':';
      text[3] = static_cast<char>('0' + seconds / 10);
      text[4] = static_cast<char>('0' + seconds % 10);
      text[5] = '\0';
    } else {
      std::snprintf(text, sizeof text, "%2d:%02d", minutes, seconds);
    }
    assignText(call.duration, text, DurationLength);
    if (s.chargePending) costScanCall(scan);
  }

  if (line.is(LineKind::DetailStart) && (s.active || s.inbound)) {
    // An inbound session begun on this very line has set inBlock: the toggle clears it and no
    // block is read.
    s.inBlock = !s.inBlock;
    s.active = false;
    s.chargePending = false;
    s.sysopName = DefaultSysopName;
    s.mailerName = DefaultMailerName;
    if (s.inBlock) return detailBlock(scan);
  }
  return false;
}

// The message of a log that is missing or cannot be read, then the end of the program: on the
// screen in the interface language; in automatic mode also on standard error, naming the path
// looked for and the system's reason, with LogUnusableStatus (nobody sees the screen of a cron
// run). `error`: ENOENT for a missing log, else why it cannot be read.
[[noreturn]] void unusableLog(const RunRecord& run, const std::string& name, int error) {
  const Texts& t = textsFor(run.settings.english);
  const bool missing = error == ENOENT;
  setWindow(FullScreen);
  console().textAttr = PlainAttr;
  clearScreen();
  consoleWrite("\r\n\a");
  textColor(run.options.reportHighlightColour);
  std::string message(t.logFileThe);
  message.append(name);
  if (missing) {
    message.append(t.logNotFound);
  } else {
    message.append(t.logCannotBeRead);
    message.append(cp437(std::strerror(error)));
  }
  // A centred line holds at most 79 characters.
  writeCenteredLine(cutText(message, 79));
  writeCenteredLine(t.programAborted);
  showCursor();
  if (!run.options.automaticMode) endProgram(0);
  const std::string path = utf8FromCp437(shownPath(name));
  if (name.empty()) endProgram(LogUnusableStatus, "kavix: the mailer log was not found: /L was given no file name");
  if (missing) endProgram(LogUnusableStatus, "kavix: the mailer log was not found: there is no file " + path);
  endProgram(LogUnusableStatus, "kavix: the mailer log " + path + " cannot be read: " + std::strerror(error));
}

}  // namespace

// ---- The old rule's stamps ----

void OldRuleStamps::header(std::string_view weekdayText, std::string_view dateText) {
  const int number = weekdayNumber(weekdayText, 0);
  int day = 0;
  int month = 0;
  const bool good = number != 0 && readDayMonth(dateText, day, month);
  if (!good && fromGoodHeader) return;
  length = std::min(dateText.size(), DateTextLength);
  std::memcpy(text, dateText.data(), length);
  weekday = number;
  fromGoodHeader = good;
}

void OldRuleStamps::stampCall(std::string_view clock) {
  char dateTime[DateTimeLength];
  std::size_t n = 0;
  for (; n < DateTextLength; ++n) dateTime[n] = n < length ? text[n] : ' ';
  dateTime[n++] = ' ';
  for (std::size_t i = 0; i < clock.size() && n < DateTimeLength; ++i) dateTime[n++] = clock[i];
  const std::string_view whole(dateTime, n);
  stamp = packDosDateTime(parseCallTime(whole, weekday, currentMoment()));
  if (any && stamp < last) stamp = last;
  last = stamp;
  any = true;
}

int scanDestination(LogScan& scan, std::string_view name) {
  const DestinationList& list = scan.run.destinations;
  LogScan::LastLookup& last = scan.lastLookup;
  if (!destinationIndexCurrent(scan.destinationIndex, list)) {
    buildDestinationIndex(scan.destinationIndex, list);
    last.valid = false;
  }
  if (last.valid && name.size() == last.length && std::memcmp(name.data(), last.name, last.length) == 0)
    return last.destination;
  const int destination = findIndexedDestination(scan.destinationIndex, name);
  last.valid = name.size() <= sizeof last.name;
  if (last.valid) {
    last.length = name.size();
    if (last.length > 0) std::memcpy(last.name, name.data(), last.length);
    last.destination = destination;
  }
  return destination;
}

std::uint8_t askUnknownDestination(RunRecord& run, std::string_view name, std::string_view node) {
  if (!run.unknownDestination) return 0;
  return checkedDestination(run.unknownDestination(run.settings, run.options, run.destinations, name, node));
}

void requireReadableLog(const RunRecord& run) {
  const std::string& name = run.options.mailerLogName;
  int error = ENOENT;
  if (!name.empty()) {
    DosFile probe;
    if (probe.tryOpen(name, DosFile::Mode::Read)) return;
    error = errno;
    // A directory, FIFO or device at the name: the fatal I/O error that says what stands there.
    if (probe.refusedKind() != FileKind::Missing) requireRegularFile(name);
  }
  unusableLog(run, hostPath(name), error);
}

void scanMailerLog(RunRecord& run, ScanHistory& history, ScanTotals& totals) {
  LogScan scan(run, history, totals);
  scanMailerLog(scan);
}

void scanMailerLog(LogScan& scan) {
  const SystemSettings& settings = scan.run.settings;
  const RunOptions& options = scan.run.options;
  scan.stampDate.reset();
  scan.lastStamp = 0;
  scan.anyStamp = false;
  scan.oldRule = OldRuleStamps{};
  // A history file written before the years came from the log is compared by the old rule.
  scan.oldRule.active = historyWantsOldRuleStamps(scan.history);
  scan.totals = ScanTotals{};
  startScanRecords(scan.call, scan.session, scan.totals.destinations);

  requireReadableLog(scan.run);
  scan.firstDate = firstHeaderDate(scan.lookahead, options.mailerLogName);
  // A call costed before any line opened one (a summary at the top of the log) has that date too.
  scan.call.date = scan.firstDate;
  openLogBlocks(scan.blocks, options.mailerLogName, scan.blockSize == 0 ? LogBufferSize : scan.blockSize);
  scan.form = LineForm{};
  scan.hasPending = false;
  buildDestinationIndex(scan.destinationIndex, scan.run.destinations);
  scan.lastLookup.valid = false;
  writeColumnHeading(settings, options);
  scan.exports = std::make_unique<CallExports>();
  if (options.costsReportEnabled) openCallExports(*scan.exports, settings, scan.run.destinations);

  SessionState& s = scan.session;
  bool handBack = false;
  do {
    s.inBlock = false;
    s.inboundRecord.clear();
    s.outboundRecord.clear();
    if (handBack && !scan.form.line.empty()) {
      handCurrentLineBack(scan);
    } else {
      do nextLine(scan);
      while (scan.form.is(LineKind::Skipped) && !logEnded(scan));
    }
    handBack = topLevelLine(scan);
    if (handBack) holdCurrentLine(scan);
  } while (scan.hasPending || !blocksAtEnd(scan.blocks));

  closeLogBlocks(scan.blocks);
  // The history's records go out before a report replaces the old one (a full disk stops the
  // scan with the reports as they were).
  flushScanHistory(scan.history);
  writeTotals(scan.totals, settings, options);
  if (options.costsReportEnabled) closeReportOutput(costsReportOutput());
  closeCallExports(*scan.exports, settings, options, scan.run.destinations);
  closeScanHistory(scan.history, options);
}

}  // namespace kavix
