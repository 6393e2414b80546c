#include "logscan/log_reader.h"

#include <algorithm>
#include <cstring>

namespace kavix {

namespace {

// Makes sure a byte is waiting in the buffer; false at the end of the file.
bool fill(LogReader& r) {
  if (r.position < r.filled) return true;
  if (r.exhausted || !r.file.isOpen()) return false;
  r.filled = r.file.read(r.buffer, LogBufferSize);
  r.position = 0;
  if (r.filled == 0) r.exhausted = true;
  return r.filled > 0;
}

}  // namespace

void openLogReader(LogReader& reader, std::string_view dosPath) {
  reader.file.open(dosPath, DosFile::Mode::Read);
  reader.position = 0;
  reader.filled = 0;
  reader.exhausted = false;
  reader.lineLength = 0;
}

std::string_view readLogLine(LogReader& r) {
  r.lineLength = 0;
  if (!fill(r)) return std::string_view(r.line, 0);
  // The usual case: the whole line lies in the buffer; it is given from there, without a copy.
  {
    const char* start = r.buffer + r.position;
    const std::size_t available = r.filled - r.position;
    if (const void* lineEnd = std::memchr(start, '\n', available)) {
      const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - start);
      r.position += n + 1;
      std::size_t length = n;
      // The CR of a CR LF belongs to the line end, unless the line is cut before it anyway.
      if (length > MaxTextLength) length = MaxTextLength;
      else if (length > 0 && start[length - 1] == '\r') --length;
      return std::string_view(start, length);
    }
  }
  // A line that goes on in the next block is gathered in the line buffer.
  std::size_t physical = 0;  // characters of the line before its LF, cut ones included
  bool lastWasCr = false;
  while (fill(r)) {
    const char* start = r.buffer + r.position;
    const std::size_t available = r.filled - r.position;
    const void* lineEnd = std::memchr(start, '\n', available);
    const std::size_t n = lineEnd ? static_cast<std::size_t>(static_cast<const char*>(lineEnd) - start) : available;
    const std::size_t take = std::min(n, MaxTextLength - r.lineLength);
    std::memcpy(r.line + r.lineLength, start, take);
    r.lineLength += take;
    if (n > 0) lastWasCr = start[n - 1] == '\r';
    physical += n;
    r.position += n;
    if (lineEnd) {
      ++r.position;
      // The CR of a CR LF belongs to the line end; it was kept only if the line was not cut.
      if (lastWasCr && physical <= MaxTextLength) --r.lineLength;
      break;
    }
  }
  return std::string_view(r.line, r.lineLength);
}

std::string_view readLogLinePlain(LogReader& r) {
  std::size_t physical = 0;  // characters of the line before its LF, cut ones included
  bool lastWasCr = false;
  r.lineLength = 0;
  while (fill(r)) {
    const char c = r.buffer[r.position++];
    if (c == '\n') {
      // The CR of a CR LF belongs to the line end; it was kept only if the line was not cut.
      if (lastWasCr && physical <= MaxTextLength) --r.lineLength;
      break;
    }
    if (r.lineLength < MaxTextLength) r.line[r.lineLength++] = c;
    ++physical;
    lastWasCr = c == '\r';
  }
  return std::string_view(r.line, r.lineLength);
}

bool logAtEnd(LogReader& reader) { return !fill(reader); }

void closeLogReader(LogReader& reader) { reader.file.close(); }

}  // namespace kavix
