#include "logscan/scan_history.h"

#include <algorithm>
#include <cstdio>

#include "records/run_options.h"
#include "records/text_helpers.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

ScanHistory theHistory;

constexpr long RecordLimit = 2147483647;

// The file exists and is long enough to give its resume record. Something other than a regular
// file at the name is the fatal I/O error.
bool holdsResumeRecord(const char* name) {
  requireRegularFile(name);
  if (!dosFileExists(name)) return false;
  DosFile file;
  file.open(name, DosFile::Mode::Read);
  return file.size() >= HistorySlotSize;
}

// Created afresh (an existing file is emptied) with the fresh resume record; stays open after it.
void startAfresh(HistoryFile& h, const char* name) {
  h = HistoryFile{};
  h.file.open(name, DosFile::Mode::Create);
  h.file.write(freshResumeSlot());
  // Out at once: an interrupted first run must not leave a file whose records nothing counts.
  h.file.flush();
  h.file.keepWholeOrNothing(HistorySlotSize);
  h.counted = true;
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
  h.counted = readCountedResume(text, h.resumeStamp, h.atResume, counted);
  if (h.counted && counted < records) records = counted;
  const long end = (records + 1) * HistorySlotSize;
  if (end < size) h.file.truncate(end);
  h.file.seek(end, SEEK_SET);
  // A failing write cuts the file back to these records (the next scan appends them again).
  h.file.keepWholeOrNothing(end);
  h.records = records;
  h.newestStamp = h.resumeStamp;
  h.atNewest = h.atResume;
  return resumeValue(text);
}

bool isNewRecord(HistoryFile& h, std::int32_t stamp) {
  if (stamp > h.resumeStamp) return true;
  // Records sharing the resume stamp are told apart by their order; a file that holds none (one
  // started afresh, resume stamp 0) takes only stamps after it.
  if (stamp < h.resumeStamp || !h.counted || h.atResume == 0) return false;
  return h.seenAtResume++ >= h.atResume;
}

// The records go out, onto the disk, before the resume record that counts them.
void commit(HistoryFile& h) {
  if (!h.file.isOpen()) return;
  if (h.appended) {
    h.file.sync();
    h.file.seek(0, SEEK_SET);
    h.file.write(countedResumeSlot(h.newestStamp, h.atNewest, h.records));
  }
  h.file.close();
}

std::string rightAligned(long value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, ' ') + digits;
}

}  // namespace

ScanHistory& scanHistory() { return theHistory; }

void resetScanHistory() {
  theHistory.inbound = HistoryFile{};
  theHistory.outbound = HistoryFile{};
  theHistory.scanStartStamp = 0;
}

std::int32_t scanStartStamp() { return theHistory.scanStartStamp; }

std::int32_t resumeValue(std::string_view text) {
  std::string digits;
  for (char c : text.substr(0, 10))
    if (c != ' ' && c != '\0') digits += c;
  return parseDecimal(digits);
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

std::string countedResumeSlot(std::int32_t stamp, std::int32_t atStamp, long records) {
  std::string text = rightAligned(stamp) + rightAligned(atStamp) + rightAligned(records);
  text.resize(HistoryTextSize, ' ');
  return historySlot(text);
}

std::string freshResumeSlot() { return countedResumeSlot(0, 0, 0); }

bool readCountedResume(std::string_view text, std::int32_t& stamp, std::int32_t& atStamp, long& records) {
  if (text.size() != HistoryTextSize) return false;
  for (std::size_t i = 30; i < text.size(); ++i)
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
  long s = 0, a = 0, r = 0;
  if (!field(0, s) || !field(10, a) || !field(20, r)) return false;
  if (a < 0 || r < 0 || a > r) return false;
  stamp = static_cast<std::int32_t>(s);
  atStamp = static_cast<std::int32_t>(a);
  records = r;
  return true;
}

std::string historySlotText(std::string_view slot) {
  if (slot.empty()) return {};
  std::size_t length = static_cast<unsigned char>(slot[0]);
  if (length > HistoryTextSize) length = HistoryTextSize;
  return std::string(slot.substr(1, length));
}

void openScanHistory() {
  ScanHistory& h = theHistory;
  // Files left open by an interrupted scan are let go unchecked.
  h.inbound = HistoryFile{};
  h.outbound = HistoryFile{};
  // Both tests always run.
  const bool outboundUsable = holdsResumeRecord("KAVIXo.His");
  const bool inboundUsable = holdsResumeRecord("KAVIXi.His");
  std::string status;
  if ((!outboundUsable && !inboundUsable) || runOptions().rescanLog) {
    startAfresh(h.inbound, InboundHistoryName);
    startAfresh(h.outbound, OutboundHistoryName);
    h.scanStartStamp = 0;
    status = "  ... re-scanning entire log file.";
  } else {
    // A file missing or too short for its resume record is started afresh alone (it then takes
    // every call of its direction): the other one keeps its records and its resume point.
    std::int32_t resume = 0;
    if (inboundUsable) resume = openForAppending(h.inbound, InboundHistoryName);
    else startAfresh(h.inbound, InboundHistoryName);
    if (outboundUsable) resume = std::max(resume, openForAppending(h.outbound, OutboundHistoryName));
    else startAfresh(h.outbound, OutboundHistoryName);
    h.scanStartStamp = resume;
    // A record in another form says only "calls after this stamp are new", for both files.
    for (HistoryFile* f : {&h.inbound, &h.outbound}) {
      if (f->counted) continue;
      f->resumeStamp = f->newestStamp = h.scanStartStamp;
      f->atResume = f->atNewest = 0;
    }
    status = "  ... scanning log file from:";
  }
  appendLogLine(runOptions().mailerLogName, "- " + timeOfDayText() + status);
}

bool appendTransferRecord(bool inbound, std::string_view record, std::int32_t callStamp) {
  if (record.size() != HistoryTextSize) return false;
  HistoryFile& h = inbound ? theHistory.inbound : theHistory.outbound;
  if (!h.file.isOpen()) fatalIoError(IoFileNotOpen, "writing", inbound ? InboundHistoryName : OutboundHistoryName, 0);
  if (!isNewRecord(h, callStamp)) return false;
  if (h.records >= RecordLimit) return false;
  // The slot of historySlot(record), built in place: a record is written per transferred file.
  char slot[HistorySlotSize];
  slot[0] = static_cast<char>(HistoryTextSize);
  record.copy(slot + 1, HistoryTextSize);
  h.file.write(std::string_view(slot, sizeof slot));
  ++h.records;
  if (callStamp > h.newestStamp || h.records == 1) {
    h.newestStamp = callStamp;
    h.atNewest = 1;
  } else if (callStamp == h.newestStamp) {
    ++h.atNewest;
  }
  h.appended = true;
  return true;
}

void closeScanHistory() {
  commit(theHistory.outbound);
  commit(theHistory.inbound);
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
