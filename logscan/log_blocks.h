// The mailer log read in blocks, its lines handed out in place: the same lines as the log
// reader's (logscan/log_reader.h, whose contract this is: a line ends at LF or CR LF and is cut to
// 255 characters, every other byte is its own, a last line needs no line end, reading past the
// end gives empty lines), but every line is a view into one buffer, also a line that the end of a
// block cuts.
//
// The buffer is one run of two blocks with room for a line's head in front of it. Blocks are read
// into the run one after the other, so a line that goes on from one block into the next lies
// whole in the buffer as it is. Only when the run is full does the next read start again at its
// front; then the head of the line it cuts (at most 255 bytes: of a longer line no more is kept)
// is moved into the room in front, where it joins what is read next. So at most 255 bytes are
// moved per two blocks, and no byte of a whole line is ever copied.
//
// Each read is marked as it comes in (logscan/line_form.h: the stops of the line classification
// and the line ends, one bit a byte), so that a line's end is found from the marks and the line
// is classified from them without another pass over its bytes.
//
// A read of the log that fails is the fatal I/O error. The buffer and its marks are made when the
// log is opened; nothing is allocated while the lines are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "logscan/line_form.h"
#include "logscan/log_reader.h"
#include "platform/pc/dos_files.h"

namespace kavix {

struct LogBlocks {
  DosFile file;
  std::size_t blockSize = LogBufferSize;
  // [room for a line's head (MaxTextLength) | block | block]
  // (and MarkSlack readable bytes after it)
  std::unique_ptr<char[]> buffer;
  // The marks of the buffer's bytes (markBytes), valid for every byte read.
  std::unique_ptr<std::uint64_t[]> stopWords;
  std::unique_ptr<std::uint64_t[]> lineEndWords;
  StopSearch search = StopSearch::Plain;
  std::size_t position = 0;  // the next byte to take
  std::size_t end = 0;       // the end of the bytes read
  bool exhausted = false;    // the file has no more bytes to give
};

// Opens the log (a failure is the fatal I/O error) with blocks of `blockSize` bytes (at least 1),
// its reads marked with the given search (the processor's best by default).
void openLogBlocks(LogBlocks& blocks, std::string_view dosPath, std::size_t blockSize = LogBufferSize,
                   StopSearch search = bestStopSearch());

// The index of the first LF at or after `from` and before `end`; `end` when there is none.
inline std::size_t blockLineEnd(const LogBlocks& b, std::size_t from, std::size_t end) {
  if (from >= end) return end;
  std::size_t w = from / 64;
  std::uint64_t word = b.lineEndWords[w] & (~std::uint64_t{0} << (from % 64));
  while (word == 0) {
    if (++w * 64 >= end) return end;
    word = b.lineEndWords[w];
  }
  const std::size_t at = w * 64 + static_cast<std::size_t>(__builtin_ctzll(word));
  return at < end ? at : end;
}

// The next line read on from the current position, whatever its length and wherever its end.
std::string_view readBlockLineOnward(LogBlocks& blocks);

// The next line, valid until the next read; empty at the end of the log. Most lines lie whole in
// the bytes read, their LF among them, and are not cut: they are handed over at once.
inline std::string_view readBlockLine(LogBlocks& b) {
  const std::size_t start = b.position;
  const std::size_t lineEnd = blockLineEnd(b, start, b.end);
  if (lineEnd < b.end && lineEnd - start <= MaxTextLength) {
    b.position = lineEnd + 1;
    const std::size_t length = lineEnd - start;
    const bool crLf = length > 0 && b.buffer[lineEnd - 1] == '\r';
    return std::string_view(b.buffer.get() + start, crLf ? length - 1 : length);
  }
  return readBlockLineOnward(b);
}

// A line readBlockLine gave (still valid), classified from the marks into `form`: the form of
// classifyLine(line).
inline void classifyBlockLine(const LogBlocks& blocks, std::string_view line, LineForm& form) {
  classifyMarkedLine(form, blocks.buffer.get(), static_cast<std::size_t>(line.data() - blocks.buffer.get()),
                     line.size(), blocks.stopWords.get());
}

// Reads more when every byte in hand has been taken; true when the log has no more.
bool nothingMoreToRead(LogBlocks& blocks);

// No byte of the log is left to read. (Asked after every line: answered at once while bytes are
// in hand.)
inline bool blocksAtEnd(LogBlocks& blocks) { return blocks.position == blocks.end && nothingMoreToRead(blocks); }

// Closes the log (checked).
void closeLogBlocks(LogBlocks& blocks);

}  // namespace kavix
