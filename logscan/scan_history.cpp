#include "logscan/scan_history.h"

#include <algorithm>
#include <cstdio>

#include "records/run_options.h"
#include "records/text_helpers.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

constexpr long RecordLimit = 2147483647;

// Characters 31..40 of a resume record whose stamps take their years from the log.
constexpr long LogYearsMark = 1;

// The file exists and is long enough to give its resume record. Something other than a regular
// file at the name is the fatal I/O error.
bool holdsResumeRecord(const char* name) {
  requireRegularFile(name);
  if (!dosFileExists(name)) return false;
  DosFile file;
  file.open(name, DosFile::Mode::Read);
  return file.size() >= HistorySlotSize;
}

constexpr std::size_t PendingHistoryBytes = HistorySlotSize * PendingHistoryRecords;

// The records are written behind the scan and whole or nothing: a failing write (raised at a
// later write, at flushScanHistory, or at the close of another file) cuts the file back to
// `length`, the records it had.
void appendBehind(HistoryFile& h, long length) {
  h.file.keepWholeOrNothingBehind(length);
  h.pending.reserve(PendingHistoryBytes);
}

// Created afresh (an existing file is emptied) with the fresh resume record; stays open after it.
void startAfresh(HistoryFile& h, const char* name) {
  h = HistoryFile{};
  h.file.open(name, DosFile::Mode::Create);
  h.file.write(freshResumeSlot());
  // Out at once: an interrupted first run must not leave a file whose records nothing counts.
  h.file.flush();
  appendBehind(h, HistorySlotSize);
  h.counted = true;
  h.logYears = true;
}

// Opened for appending: reads the resume record and positions after the last record it counts
// (a torn slot, and records that a scan appended without counting them, are cut off). The
// scan's records are kept whole or not at all: a failing write cuts the file back.
// Returns the resume value.
std::int32_t openForAppending(HistoryFile& h, const char* name) {
  h = HistoryFile{};
  h.file.open(name, DosFile::Mode::ReadWrite);
  std::string slot(HistorySlotSize, '\0');
  h.file.readExact(slot.data(), slot.size());
  const long size = h.file.size();
  long records = size / HistorySlotSize - 1;
  const std::string text = historySlotText(slot);
  long counted = 0;
  bool logYears = false;
  h.counted = readCountedResume(text, h.resumeStamp, h.atResume, counted, logYears);
  if (h.counted && counted < records) records = counted;
  // A stamp of the old year rule: compared by that rule in this scan.
  h.logYears = logYears;
  h.oldRule = !logYears && resumeValue(text) != 0;
  const long end = (records + 1) * HistorySlotSize;
  if (end < size) h.file.truncate(end);
  h.file.seek(end, SEEK_SET);
  // A failing write cuts the file back to these records (the next scan appends them again).
  appendBehind(h, end);
  h.records = records;
  h.newestStamp = h.resumeStamp;
  h.atNewest = h.atResume;
  return resumeValue(text);
}

// The records gathered so far are handed to the file (a failing write cuts it back and ends the
// program); `pending` gets an empty buffer back.
void writePending(HistoryFile& h) {
  if (h.pending.empty()) return;
  h.file.handOver(h.pending);
}

// The resume record in the form of this version: stamp, count and records.
void writeResume(HistoryFile& h, std::int32_t stamp, std::int32_t atStamp) {
  writePending(h);
  h.file.sync();
  h.file.seek(0, SEEK_SET);
  h.file.write(countedResumeSlot(stamp, atStamp, h.records));
}

// Stamp a is later than stamp b: their dates' order, 1980 to 2107 (the 32 bits unsigned, so that
// the years from 2044 on, whose stamps have the sign bit set, come after the ones before).
bool later(std::int32_t a, std::int32_t b) { return static_cast<std::uint32_t>(a) > static_cast<std::uint32_t>(b); }

std::int32_t latest(std::int32_t a, std::int32_t b) { return later(a, b) ? a : b; }

bool isNewRecord(HistoryFile& h, std::int32_t stamp) {
  if (later(stamp, h.resumeStamp)) return true;
  // Records sharing the resume stamp are told apart by their order; a file that holds none (one
  // started afresh, resume stamp 0) takes only stamps after it.
  if (later(h.resumeStamp, stamp) || !h.counted || h.atResume == 0) return false;
  return h.seenAtResume++ >= h.atResume;
}

// The records go out, onto the disk, before the resume record that counts them. A file compared
// by the old year rule is brought up to date once the scan has reached its resume point: every
// record offered was in the file already or has been appended, so the newest offered one (years
// of the log) is the new resume point. Returns whether the file was open.
bool commit(HistoryFile& h) {
  if (!h.file.isOpen()) return false;
  writePending(h);
  if (h.oldRule) {
    if (h.reached) {
      writeResume(h, h.offeredStamp, h.atOffered);
      h.broughtUpToDate = true;
    }
  } else if (h.appended || !h.logYears) {
    // A record of an older form that holds no stamp says the same in the new form.
    writeResume(h, h.newestStamp, h.atNewest);
  }
  h.file.close();
  return true;
}

// The calls of a file that were older than its resume point, when no record reached it.
long olderCalls(const HistoryFile& h) { return h.reached ? 0 : h.olderCalls; }

std::string rightAligned(long value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, ' ') + digits;
}

}  // namespace

std::int32_t scanStartStamp(const ScanHistory& history) { return history.scanStartStamp; }

std::string stampText(std::int32_t stamp) { return std::to_string(static_cast<std::uint32_t>(stamp)); }

bool readStampText(std::string_view text, std::int32_t& stamp) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (negative) {
    if (value > 2147483648ULL) return false;
    stamp = static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
  } else {
    if (value > 4294967295ULL) return false;
    stamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  return true;
}

std::int32_t resumeValue(std::string_view text) {
  std::string digits;
  for (char c : text.substr(0, 10))
    if (c != ' ' && c != '\0') digits += c;
  std::int32_t stamp = 0;
  return readStampText(digits, stamp) ? stamp : 0;
}

std::string historySlot(std::string_view text) {
  if (text.size() > HistoryTextSize) text = text.substr(0, HistoryTextSize);
  std::string slot(1, static_cast<char>(text.size()));
  slot += text;
  slot.resize(HistorySlotSize, ' ');
  return slot;
}

std::string blankResumeSlot() {
  std::string slot(HistorySlotSize - 1, ' ');
  slot += '\0';
  return slot;
}

std::string countedResumeSlot(std::int32_t stamp, std::int32_t atStamp, long records, bool logYears) {
  std::string text = std::string(10 - stampText(stamp).size(), ' ') + stampText(stamp) + rightAligned(atStamp) +
                     rightAligned(records);
  if (logYears) text += rightAligned(LogYearsMark);
  text.resize(HistoryTextSize, ' ');
  return historySlot(text);
}

std::string freshResumeSlot() { return countedResumeSlot(0, 0, 0); }

bool readCountedResume(std::string_view text, std::int32_t& stamp, std::int32_t& atStamp, long& records) {
  bool logYears = false;
  return readCountedResume(text, stamp, atStamp, records, logYears);
}

bool readCountedResume(std::string_view text, std::int32_t& stamp, std::int32_t& atStamp, long& records,
                       bool& logYears) {
  if (text.size() != HistoryTextSize) return false;
  // Characters 31..40: blank (the form of older versions) or the mark of the log's years.
  const std::string_view mark = text.substr(30, 10);
  const bool marked = mark == rightAligned(LogYearsMark);
  if (!marked && mark.find_first_not_of(' ') != std::string_view::npos) return false;
  for (std::size_t i = 40; i < text.size(); ++i)
    if (text[i] != ' ') return false;
  // Each field: spaces, then the number as the program writes it, up to the field's end.
  auto field = [&](std::size_t from, long& value) {
    std::string_view f = text.substr(from, 10);
    const std::size_t at = f.find_first_not_of(' ');
    if (at == std::string_view::npos) return false;
    f.remove_prefix(at);
    value = parseDecimal(f);
    return f == decimalText(static_cast<std::int32_t>(value));
  };
  // The stamp: its 32 bits as an unsigned decimal number (as the program writes it), or a
  // negative one.
  std::string_view stampField = text.substr(0, 10);
  const std::size_t first = stampField.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  stampField.remove_prefix(first);
  std::int32_t s = 0;
  if (!readStampText(stampField, s) || (stampField != stampText(s) && stampField != decimalText(s))) return false;
  long a = 0, r = 0;
  if (!field(10, a) || !field(20, r)) return false;
  if (a < 0 || r < 0 || a > r) return false;
  stamp = s;
  atStamp = static_cast<std::int32_t>(a);
  records = r;
  logYears = marked;
  return true;
}

std::string historySlotText(std::string_view slot) {
  if (slot.empty()) return {};
  std::size_t length = static_cast<unsigned char>(slot[0]);
  if (length > HistoryTextSize) length = HistoryTextSize;
  return std::string(slot.substr(1, length));
}

void openScanHistory(ScanHistory& h, const RunOptions& run) {
  // Files left open by an interrupted scan are let go unchecked.
  h.inbound = HistoryFile{};
  h.outbound = HistoryFile{};
  // Both tests always run.
  const bool outboundUsable = holdsResumeRecord("KAVIXo.His");
  const bool inboundUsable = holdsResumeRecord("KAVIXi.His");
  std::string status;
  if ((!outboundUsable && !inboundUsable) || run.rescanLog) {
    startAfresh(h.inbound, InboundHistoryName);
    startAfresh(h.outbound, OutboundHistoryName);
    h.scanStartStamp = 0;
    status = "  ... re-scanning entire log file.";
  } else {
    // A file missing or too short for its resume record is started afresh alone (it then takes
    // every call of its direction): the other one keeps its records and its resume point.
    std::int32_t resume = 0;
    // The larger resume value of the files whose stamps have the years of the old rule.
    std::int32_t oldRuleResume = 0;
    if (inboundUsable) {
      resume = openForAppending(h.inbound, InboundHistoryName);
      if (h.inbound.oldRule) oldRuleResume = resume;
    } else {
      startAfresh(h.inbound, InboundHistoryName);
    }
    if (outboundUsable) {
      const std::int32_t value = openForAppending(h.outbound, OutboundHistoryName);
      resume = latest(resume, value);
      if (h.outbound.oldRule) oldRuleResume = latest(oldRuleResume, value);
    } else {
      startAfresh(h.outbound, OutboundHistoryName);
    }
    h.scanStartStamp = resume;
    // A record in another form says only "calls after this stamp are new", for both files (a
    // form of older versions, so a stamp of the old year rule).
    for (HistoryFile* f : {&h.inbound, &h.outbound}) {
      if (f->counted) continue;
      f->resumeStamp = f->newestStamp = oldRuleResume;
      f->atResume = f->atNewest = 0;
      f->oldRule = oldRuleResume != 0;
    }
    status = "  ... scanning log file from:";
  }
  appendLogLine(run.mailerLogName, "- " + timeOfDayText() + status);
}

bool historyWantsOldRuleStamps(const ScanHistory& history) { return history.inbound.oldRule || history.outbound.oldRule; }

void beginHistoryCall(ScanHistory& history) { ++history.callNumber; }

bool appendTransferRecord(ScanHistory& history, bool inbound, std::string_view record, std::int32_t callStamp) {
  return appendTransferRecord(history, inbound, record, callStamp, callStamp);
}

bool appendTransferRecord(ScanHistory& history, bool inbound, std::string_view record, std::int32_t callStamp,
                          std::int32_t oldRuleStamp) {
  if (record.size() != HistoryTextSize) return false;
  HistoryFile& h = inbound ? history.inbound : history.outbound;
  if (!h.file.isOpen()) fatalIoError(IoFileNotOpen, "writing", inbound ? InboundHistoryName : OutboundHistoryName, 0);
  const std::int32_t compared = h.oldRule ? oldRuleStamp : callStamp;
  // What the scan offers, in the stamps of the log's years: an old-rule file's new resume point.
  if (!h.offered || later(callStamp, h.offeredStamp)) {
    h.offeredStamp = callStamp;
    h.atOffered = 1;
  } else if (callStamp == h.offeredStamp) {
    ++h.atOffered;
  }
  h.offered = true;
  if (later(h.resumeStamp, compared)) {
    if (h.lastOlderCall != history.callNumber || h.olderCalls == 0) ++h.olderCalls;
    h.lastOlderCall = history.callNumber;
    return false;
  }
  h.reached = true;
  if (!isNewRecord(h, compared)) return false;
  if (h.records >= RecordLimit) return false;
  // The slot of historySlot(record), built among the records gathered for the file: a record is
  // written per transferred file.
  if (h.pending.size() >= PendingHistoryBytes) writePending(h);
  h.pending.push_back(static_cast<char>(HistoryTextSize));
  h.pending.append(record.data(), HistoryTextSize);
  ++h.records;
  if (later(callStamp, h.newestStamp) || h.records == 1) {
    h.newestStamp = callStamp;
    h.atNewest = 1;
  } else if (callStamp == h.newestStamp) {
    ++h.atNewest;
  }
  h.appended = true;
  return true;
}

void flushScanHistory(ScanHistory& history) {
  for (HistoryFile* h : {&history.outbound, &history.inbound}) {
    if (!h->file.isOpen()) continue;
    writePending(*h);
    h->file.flush();
  }
}

void closeScanHistory(ScanHistory& h, const RunOptions& run) {
  const bool outboundWasOpen = commit(h.outbound);
  const bool inboundWasOpen = commit(h.inbound);
  if (!outboundWasOpen && !inboundWasOpen) return;
  const std::string& log = run.mailerLogName;
  if (h.outbound.broughtUpToDate || h.inbound.broughtUpToDate)
    appendLogLine(log, "- " + timeOfDayText() + "  ... history brought up to date: the years of the calls come from the log.");
  if (const long older = callsOlderThanHistory(h); older > 0)
    appendLogLine(log, "- " + timeOfDayText() + "  ... " + std::to_string(older) + (older == 1 ? " call" : " calls") +
                           " older than the history, not recorded.");
}

long callsOlderThanHistory(const ScanHistory& history) {
  return olderCalls(history.outbound) + olderCalls(history.inbound);
}

bool writeResumeStamp(std::int32_t stamp) {
  const std::string digits = decimalText(stamp);
  if (digits.size() > 10) return false;
  std::string slot = blankResumeSlot();
  slot.replace(1 + 10 - digits.size(), digits.size(), digits);
  for (const char* name : {InboundHistoryName, OutboundHistoryName}) {
    DosFile file;
    file.open(name, DosFile::Mode::ReadWrite);
    file.seek(0, SEEK_SET);
    file.write(slot);
    file.close();
  }
  return true;
}

}  // namespace kavix
