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
// A read of the log that fails is the fatal I/O error. The buffer is made when the log is opened;
// nothing is allocated while the lines are read.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "logscan/log_reader.h"
#include "platform/pc/dos_files.h"

namespace kavix {

struct LogBlocks {
  DosFile file;
  std::size_t blockSize = LogBufferSize;
  // [room for a line's head (MaxTextLength) | block | block]
  std::unique_ptr<char[]> buffer;
  std::size_t position = 0;  // the next byte to take
  std::size_t end = 0;       // the end of the bytes read
  bool exhausted = false;    // the file has no more bytes to give
};

// Opens the log (a failure is the fatal I/O error) with blocks of `blockSize` bytes (at least 1).
void openLogBlocks(LogBlocks& blocks, std::string_view dosPath, std::size_t blockSize = LogBufferSize);

// The next line, valid until the next read; empty at the end of the log.
std::string_view readBlockLine(LogBlocks& blocks);

// No byte of the log is left to read.
bool blocksAtEnd(LogBlocks& blocks);

// Closes the log (checked).
void closeLogBlocks(LogBlocks& blocks);

}  // namespace kavix
