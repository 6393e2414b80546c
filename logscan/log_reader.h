// Reading the mailer log one line at a time, in constant memory.
//
// The log is read in blocks of 64 KiB, which the line reader searches for line ends with memchr
// and copies line by line into a line buffer of 255 characters: a line
// longer than 255 characters is cut to 255 and the rest of it is skipped. CR LF and LF end a
// line (the CR before an LF is not part of the line); a last line without a line end is a line
// like any other. Every other byte, NUL, a lone CR and Ctrl-Z included, is an ordinary character
// of its line. Reading past the end gives empty lines. A failing read is the fatal I/O error.
// Nothing here allocates memory once the reader is open.
#pragma once

#include <cstddef>
#include <string_view>

#include "records/text_helpers.h"
#include "platform/pc/dos_files.h"

namespace kavix {

// Large enough that reading costs a system call per 64 KiB, not per line.
inline constexpr std::size_t LogBufferSize = 64 * 1024;

struct LogReader {
  DosFile file;
  char buffer[LogBufferSize];
  std::size_t position = 0;  // next byte of buffer to use
  std::size_t filled = 0;    // bytes of buffer holding data
  bool exhausted = false;    // the file has no more bytes to give
  char line[MaxTextLength];
  std::size_t lineLength = 0;
};

// Opens the log for reading (a failure is the fatal I/O error) and starts before its first line.
void openLogReader(LogReader& reader, std::string_view dosPath);

// Reads the next line and returns it (valid until the next read): a view into the buffer, or
// into reader.line for a line that goes on from one block into the next. At the end of the log
// the line is empty.
std::string_view readLogLine(LogReader& reader);

// The plain form of readLogLine (one byte at a time), kept as the reference that the block-wise
// form above is tested against. The two may be mixed on one reader.
std::string_view readLogLinePlain(LogReader& reader);

// No byte of the log is left to read.
bool logAtEnd(LogReader& reader);

// Closes the log (checked).
void closeLogReader(LogReader& reader);

}  // namespace kavix
