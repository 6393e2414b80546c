#include "logscan/scan_history.h"

#include <algorithm>
#include <cstdio>

#include "records/run_options.h"
#include "records/text_helpers.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

ScanHistory theHistory;

void writeSlot(DosFile& file, std::string_view slot) { file.write(slot); }

// The file exists and is long enough to give its resume record. Something other than a regular
// file at the name is the fatal I/O error.
bool holdsResumeRecord(const char* name) {
  requireRegularFile(name);
  if (!dosFileExists(name)) return false;
  DosFile file;
  file.open(name, DosFile::Mode::Read);
  return file.size() >= HistorySlotSize;
}

// Created afresh (an existing file is emptied) with the blank resume record; stays open after it.
void startAfresh(DosFile& file, const char* name) {
  file.open(name, DosFile::Mode::Create);
  writeSlot(file, blankResumeSlot());
}

// Opened for appending: reads the resume record, then goes after the last whole slot (a torn
// slot at the end is written over). The scan's records are kept whole or not at all: a failing
// write cuts the file back to its whole slots. Returns the resume value.
std::int32_t openForAppending(DosFile& file, const char* name) {
  file.open(name, DosFile::Mode::ReadWrite);
  std::string slot(HistorySlotSize, '\0');
  file.readExact(slot.data(), slot.size());
  const long wholeSlots = file.size() / HistorySlotSize;
  file.seek(wholeSlots * HistorySlotSize, SEEK_SET);
  file.keepWholeOrNothing(wholeSlots * HistorySlotSize);
  return resumeValue(historySlotText(slot));
}

}  // namespace

ScanHistory& scanHistory() { return theHistory; }

void resetScanHistory() {
  theHistory.inboundFile = DosFile{};
  theHistory.outboundFile = DosFile{};
  theHistory.scanStartStamp = 0;
  theHistory.newestRecordedStamp = 0;
  theHistory.recordedAny = false;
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

std::string historySlotText(std::string_view slot) {
  if (slot.empty()) return {};
  std::size_t length = static_cast<unsigned char>(slot[0]);
  if (length > HistoryTextSize) length = HistoryTextSize;
  return std::string(slot.substr(1, length));
}

void openScanHistory() {
  ScanHistory& h = theHistory;
  // Files left open by an interrupted scan are let go unchecked.
  h.inboundFile = DosFile{};
  h.outboundFile = DosFile{};
  h.newestRecordedStamp = 0;
  h.recordedAny = false;
  // Both tests always run.
  const bool outboundUsable = holdsResumeRecord("KAVIXo.His");
  const bool inboundUsable = holdsResumeRecord("KAVIXi.His");
  std::string status;
  if ((!outboundUsable && !inboundUsable) || runOptions().rescanLog) {
    startAfresh(h.inboundFile, InboundHistoryName);
    startAfresh(h.outboundFile, OutboundHistoryName);
    h.scanStartStamp = 0;
    status = "  ... re-scanning entire log file.";
  } else {
    // A file missing or too short for its resume record is started afresh alone: the other one
    // keeps its records, and the scan starts from its resume point.
    std::int32_t resume = 0;
    if (inboundUsable) resume = openForAppending(h.inboundFile, InboundHistoryName);
    else startAfresh(h.inboundFile, InboundHistoryName);
    if (outboundUsable) resume = std::max(resume, openForAppending(h.outboundFile, OutboundHistoryName));
    else startAfresh(h.outboundFile, OutboundHistoryName);
    h.scanStartStamp = resume;
    status = "  ... scanning log file from:";
  }
  appendLogLine(runOptions().mailerLogName, "- " + timeOfDayText() + status);
}

bool isNewCall(std::int32_t callStamp) { return callStamp > theHistory.scanStartStamp; }

bool appendTransferRecord(bool inbound, std::string_view record, std::int32_t callStamp) {
  if (record.size() != HistoryTextSize) return false;
  writeSlot(inbound ? theHistory.inboundFile : theHistory.outboundFile, historySlot(record));
  if (!theHistory.recordedAny || callStamp > theHistory.newestRecordedStamp)
    theHistory.newestRecordedStamp = callStamp;
  theHistory.recordedAny = true;
  return true;
}

void closeScanHistory() {
  theHistory.inboundFile.close();
  theHistory.outboundFile.close();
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

bool writeNewestResumeStamp() {
  closeScanHistory();
  if (!theHistory.recordedAny) return false;
  return writeResumeStamp(theHistory.newestRecordedStamp);
}

}  // namespace kavix
