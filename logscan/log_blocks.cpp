#include "logscan/log_blocks.h"

#include <cstring>

namespace kavix {

namespace {

constexpr std::size_t Room = MaxTextLength;

std::size_t runEnd(const LogBlocks& b) { return Room + 2 * b.blockSize; }

// Reads more bytes, when every byte in hand has been taken. The line that begins at `lineStart`,
// of which `kept` bytes are to be kept, is still whole in hand afterwards, `lineStart` telling
// where. False at the end of the file.
bool readMore(LogBlocks& b, std::size_t& lineStart, std::size_t kept) {
  if (b.exhausted || !b.file.isOpen()) return false;
  if (b.end == runEnd(b)) {
    // The run is full: its front is read again, the line's head moved in front of it.
    std::memmove(b.buffer.get() + Room - kept, b.buffer.get() + lineStart, kept);
    lineStart = Room - kept;
    b.position = b.end = Room;
  }
  const std::size_t got = b.file.read(b.buffer.get() + b.end, runEnd(b) - b.end);
  if (got == 0) {
    b.exhausted = true;
    return false;
  }
  // The line's head is marked again with the bytes read (so is the byte before them, whose stop
  // depends on the first of them).
  const std::size_t from = b.end > 0 && b.end - 1 < lineStart ? b.end - 1 : lineStart;
  b.end += got;
  markBytes(b.buffer.get(), from, b.end, b.stopWords.get(), b.lineEndWords.get(), b.search);
  return true;
}

}  // namespace

void openLogBlocks(LogBlocks& blocks, std::string_view dosPath, std::size_t blockSize, StopSearch search) {
  blocks.file.open(dosPath, DosFile::Mode::Read);
  blocks.blockSize = blockSize < 1 ? 1 : blockSize;
  const std::size_t size = runEnd(blocks) + MarkSlack;
  blocks.buffer = std::make_unique<char[]>(size);
  blocks.stopWords = std::make_unique<std::uint64_t[]>(size / 64 + 1);
  blocks.lineEndWords = std::make_unique<std::uint64_t[]>(size / 64 + 1);
  blocks.search = search;
  blocks.position = blocks.end = Room;
  blocks.exhausted = false;
}

std::string_view readBlockLineOnward(LogBlocks& b) {
  std::size_t start = b.position;
  std::size_t physical = 0;  // bytes of the line before its LF, cut ones included
  for (;;) {
    const std::size_t lineEnd = blockLineEnd(b, b.position, b.end);
    physical += lineEnd - b.position;
    b.position = lineEnd;
    const std::size_t kept = physical < MaxTextLength ? physical : MaxTextLength;
    if (lineEnd < b.end) {
      ++b.position;
      // The CR of a CR LF belongs to the line end, unless the line is cut before it anyway.
      const bool crLf = physical > 0 && physical <= MaxTextLength && b.buffer[start + physical - 1] == '\r';
      return std::string_view(b.buffer.get() + start, crLf ? kept - 1 : kept);
    }
    // A last line without a line end is a line like any other.
    if (!readMore(b, start, kept)) return std::string_view(b.buffer.get() + start, kept);
  }
}

bool nothingMoreToRead(LogBlocks& b) {
  std::size_t nothing = b.position;
  return b.position == b.end && !readMore(b, nothing, 0);
}

void closeLogBlocks(LogBlocks& blocks) { blocks.file.close(); }

}  // namespace kavix
