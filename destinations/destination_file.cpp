#include "destinations/destination_file.h"

#include <algorithm>

#include "platform/pc/dos_files.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "services/fd_directory.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

constexpr char CtrlZ = 26;

// The list file is read and copied through buffers of this size.
constexpr std::size_t ListReadBufferSize = 4096;

}  // namespace

std::string destinationListPath(const DestinationList& list) {
  return fdDirectoryPath(list.fileName);
}

namespace {

// Copies `count` bytes of `from` (from where it stands) to `to`, through a fixed buffer.
void copyBytes(DosFile& from, DosFile& to, long count) {
  char buffer[ListReadBufferSize];
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<long>(count, sizeof buffer));
    from.readExact(buffer, want);
    to.write(buffer, want);
    count -= static_cast<long>(want);
  }
}

// Where the list's data ends in an open file (the first Ctrl-Z, or its size), and the byte
// before that point (0 when there is none), read through a fixed buffer.
void findDataEnd(DosFile& file, long& dataEnd, char& lastByte) {
  char buffer[ListReadBufferSize];
  dataEnd = 0;
  lastByte = 0;
  for (;;) {
    const std::size_t got = file.read(buffer, sizeof buffer);
    const std::string_view chunk(buffer, got);
    const std::size_t mark = chunk.find(CtrlZ);
    const std::size_t used = mark == std::string_view::npos ? got : mark;
    if (used > 0) lastByte = chunk[used - 1];
    dataEnd += static_cast<long>(used);
    if (mark != std::string_view::npos || got < sizeof buffer) return;
  }
}

// The list file being read and the buffer its pieces are read into: one per read of the list,
// on the reader's stack. A piece stays valid until the next one is read.
struct ListFileReader {
  DosFile file;
  char buffer[ListReadBufferSize];
};

// The next piece of the open list file, for the token source (empty at its end).
std::string_view nextPiece(void* context) {
  auto* reader = static_cast<ListFileReader*>(context);
  return std::string_view(reader->buffer, reader->file.read(reader->buffer, sizeof reader->buffer));
}

}  // namespace

int appendNextDestination(DestinationList& list, int tariffCount) {
  const int d = nextDestinationSlot(list);
  if (d == 0) return 0;
  const std::string path = destinationListPath(list);
  const std::string line = destinationLine(list, d, tariffCount);
  long dataEnd = 0;
  long size = 0;
  char lastByte = 0;
  if (dosFileExists(path)) {
    DosFile old;
    old.open(path, DosFile::Mode::Read);
    size = old.size();
    findDataEnd(old, dataEnd, lastByte);
    old.close();
  }
  // A last line without its line end would run into the new one and spoil both entries.
  const bool needsLineEnd = dataEnd > 0 && lastByte != '\n' && lastByte != '\r';
  const std::string entry = (needsLineEnd ? std::string("\r\n") : std::string()) + line;
  if (dataEnd < size) {
    // Text after an end-of-file mark is never read: the entry goes in front of the mark, and
    // everything from the mark on is kept as it was. The whole file is rewritten beside the old
    // one and takes its place only when complete.
    requireRegularFile(path);
    DosFile old;
    old.open(path, DosFile::Mode::Read);
    DosFile fresh;
    fresh.open(path, DosFile::Mode::Replace);
    copyBytes(old, fresh, dataEnd);
    fresh.write(entry);
    copyBytes(old, fresh, size - dataEnd);
    old.close();
    fresh.close();
  } else {
    DosFile file;
    file.open(path, DosFile::Mode::Append);
    file.keepWholeOrNothing();
    file.write(entry);
    file.close();
  }
  list.count = d;
  return d;
}

void readDestinationList(DestinationList& list, const SystemSettings& s, const ListDoubtSink* doubts) {
  const std::string path = destinationListPath(list);
  if (!dosFileExists(path)) createDestinationList(path, s.english);
  ListFileReader reader;
  reader.file.open(path, DosFile::Mode::Read);
  ListTokenSource source = listTokenSource(nextPiece, &reader);
  readDestinationListFrom(list, source, s.tariffCount, doubts);
  reader.file.close();
}

std::string listLimitWarning(const DestinationList& list, const SystemSettings& s) {
  if (!list.entriesPastLimit) return {};
  const std::string count = std::to_string(MaxDestinations);
  return fillText(textsFor(s.english).listLimitWarning, {count, list.fileName});
}

void rereadDestinationListIfTariffsChanged(DestinationList& list, const SystemSettings& s) {
  if (list.tariffCountRead != clampedTariffCount(s.tariffCount)) readDestinationList(list, s);
}

}  // namespace kavix
