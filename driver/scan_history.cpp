/*
 * Keeps the state of one scan's history: the inbound and outbound history files, the stamp the
 * scan starts from and the newest call stamp recorded. Records go into fixed-size slots whose
 * first byte is the text length. appendTransferRecord writes those slots to the open files and
 * tracks the newest stamp. writeResumeStamp opens both history files by name and overwrites their
 * first slot.
 */
#include "driver/scan_history.h"

#include <cstdio>

#include "logscan/text_helpers.h"

namespace kavix {

namespace {

ScanHistory theHistory;

void writeSlot(DosFile& file, std::string_view slot) { file.write(slot); }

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

// Reads at most the first ten characters and drops spaces and NULs, so a right-aligned field "
// 1234" parses as 1234.
std::int32_t resumeValue(std::string_view text) {
  std::string digits;
  for (char c : text.substr(0, 10))
    if (c != ' ' && c != '\0') digits += c;
  return parseDecimal(digits);
}

std::string historySlot(std::string_view text) {
  if (text.size() > HistoryTextSize) text = text.substr(0, HistoryTextSize);
  // The length byte is at most HistoryTextSize; the text follows it, and spaces pad the slot to
  // HistorySlotSize.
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
  // A damaged length byte is clamped, and substr stops at the slot's end, so no read goes past
  // either.
  if (length > HistoryTextSize) length = HistoryTextSize;
  return std::string(slot.substr(1, length));
}

bool isNewCall(std::int32_t callStamp) { return callStamp > theHistory.scanStartStamp; }

bool appendTransferRecord(bool inbound, std::string_view record, std::int32_t callStamp) {
  // Only records of exactly HistoryTextSize are written; any other size returns false and leaves
  // files and stamps untouched.
  if (record.size() != HistoryTextSize) return false;
  writeSlot(inbound ? theHistory.inboundFile : theHistory.outboundFile, historySlot(record));
  // The first record always sets the newest stamp; later records can only raise it.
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
  // Digits are right-aligned in the ten characters after the first byte: stamp 1234 fills offsets
  // 7 to 10.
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
  // With no record appended since the reset, there is no stamp to keep: false, and no file is
  // opened.
  if (!theHistory.recordedAny) return false;
  return writeResumeStamp(theHistory.newestRecordedStamp);
}

}  // namespace kavix
