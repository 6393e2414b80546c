#include "reports/report_outputs.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/system_settings.h"
#include "platform/pc/console.h"

namespace kavix {

namespace {

ReportOutput outputs[3];

ReportTarget targetFor(std::string_view name) {
  if (name.empty()) return ReportTarget::Console;
  return isPrinterName(name) ? ReportTarget::Printer : ReportTarget::File;
}

int writeFailureStatus(const ReportOutput& out) {
  return out.target == ReportTarget::Printer ? IoDeviceWriteFault : IoDiskWriteError;
}

// The name a message gives: the host path of a file, the device name of a printer.
std::string shownName(const ReportOutput& out) {
  if (out.target != ReportTarget::File) return out.name;
  return shownPath(out.file.path().empty() ? hostPath(out.name) : out.file.path());
}

[[noreturn]] void failWrite(const ReportOutput& out, int systemError) {
  fatalIoError(writeFailureStatus(out), "writing", shownName(out), systemError);
}

// A byte in the form a file or printer takes it: a control byte (below 32, and 127) as "?", but
// CR, LF and form feed when KeepBreaks.
template <bool KeepBreaks>
unsigned char safeByte(unsigned char c) {
  bool control = c < 32 || c == 127;
  if constexpr (KeepBreaks) control = control && c != '\r' && c != '\n' && c != '\f';
  return control ? static_cast<unsigned char>('?') : c;
}

// The 16 bytes at `from` in the form a file or printer takes them, written to `to` (which may be
// `from`), as one vector where the processor has them.
template <bool KeepBreaks>
void makeSafe16(const unsigned char* from, unsigned char* to) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  // Below 32: the byte is its minimum with 31.
  const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
  __m128i control = _mm_or_si128(below, _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
  if constexpr (KeepBreaks) {
    const __m128i breaks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\f')));
    control = _mm_andnot_si128(breaks, control);
  }
  const __m128i safe =
      _mm_or_si128(_mm_and_si128(control, _mm_set1_epi8('?')), _mm_andnot_si128(control, v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), safe);
#else
  for (int i = 0; i < 16; ++i) to[i] = safeByte<KeepBreaks>(from[i]);
#endif
}

// `count` bytes from `from` written to `to` in the form a file or printer takes them; `to` is
// `from` (in place) or does not overlap it.
template <bool KeepBreaks>
void makeSafeBytes(const unsigned char* from, unsigned char* to, std::size_t count) {
  if (count < 16) {
    for (std::size_t i = 0; i < count; ++i) to[i] = safeByte<KeepBreaks>(from[i]);
    return;
  }
  // The last bytes as the last 16 (the form is the same when a byte is made safe twice), made
  // first: read back after the loop had written the bytes they share with its last vector, they
  // would wait for that write.
  unsigned char last[16];
  makeSafe16<KeepBreaks>(from + count - 16, last);
  for (std::size_t i = 0; i + 16 <= count; i += 16) makeSafe16<KeepBreaks>(from + i, to + i);
  std::memcpy(to + count - 16, last, sizeof last);
}

// The `count` bytes at `bytes` in the form a file or printer takes them, in place: every control
// byte (below 32, and 127) as "?", but CR, LF and form feed when `keepBreaks`.
void makeSafe(char* bytes, std::size_t count, bool keepBreaks) {
  auto* b = reinterpret_cast<unsigned char*>(bytes);
  if (keepBreaks) makeSafeBytes<true>(b, b, count);
  else makeSafeBytes<false>(b, b, count);
}

// Appends `text` as the output's target takes it: for a file or printer made safe (makeSafe);
// the console keeps every byte (the screen shows each as its glyph).
void appendForTarget(const ReportOutput& out, std::string& buffer, std::string_view text, bool keepBreaks) {
  if (out.target == ReportTarget::Console) {
    buffer.append(text);
    return;
  }
  // Made safe on the way in (read from the text, not back from the buffer just written).
  const std::size_t at = buffer.size();
  buffer.resize(at + text.size());
  const auto* from = reinterpret_cast<const unsigned char*>(text.data());
  auto* to = reinterpret_cast<unsigned char*>(buffer.data() + at);
  if (keepBreaks) makeSafeBytes<true>(from, to, text.size());
  else makeSafeBytes<false>(from, to, text.size());
}

// Hands `bytes` on without ending the program; errno of the failure, or 0. A file's bytes are
// forced out.
int handOn(ReportOutput& out, std::string_view bytes) {
  if (out.target == ReportTarget::Console) {
    consoleWrite(bytes);
    return 0;
  }
  if (out.target == ReportTarget::Printer) {
    if (out.printer.write(bytes)) return 0;
    return out.printer.error() ? out.printer.error() : EIO;
  }
  if (!out.file.isOpen()) return EBADF;
  if (const int err = out.file.tryWrite(bytes.data(), bytes.size()); err != 0) return err;
  return out.file.tryFlush();
}

// Writes out the buffer; a failure is fatal.
void drain(ReportOutput& out) {
  if (out.buffer.empty()) return;
  const int err = handOn(out, out.buffer);
  out.buffer.clear();
  if (err != 0) failWrite(out, err);
}

void checkWritable(const ReportOutput& out) {
  if (!out.open) fatalIoError(IoFileNotOpen, "writing", shownName(out), EBADF);
  if (out.pendingError != 0) failWrite(out, out.pendingError);
}

// After a write: a printer or the console takes the buffer at once, a file every full block of it.
void handOnWhatIsDue(ReportOutput& out);

}  // namespace

ReportOutput& reportOutput(ReportId id) { return outputs[static_cast<int>(id)]; }

void resetReportOutputs() {
  for (ReportOutput& out : outputs) out = ReportOutput{};
}

bool isPrinterName(std::string_view name) { return isPrinterDevice(name); }

void nameReportOutput(ReportOutput& out, std::string_view name) {
  closeReportOutput(out);
  out.name = std::string(name);
  out.target = targetFor(name);
}

void nameReportOutputs(const SystemSettings& s) {
  nameReportOutput(costsReportOutput(), s.costsReportName);
  nameReportOutput(outboundReportOutput(), s.outboundReportName);
  nameReportOutput(inboundReportOutput(), s.inboundReportName);
}

void createReportOutput(ReportOutput& out) {
  closeReportOutput(out);
  out.target = targetFor(out.name);
  out.buffer.clear();
  out.handOnAt = ReportBufferSize;
  // Room for a buffer just short of full and a text as long as the buffer: the scan's writes
  // never make it grow.
  out.buffer.reserve(2 * ReportBufferSize);
  out.pendingError = 0;
  if (out.target == ReportTarget::File) {
    // A report replaces the old one only when it is complete. It is not waited onto the disk:
    // every scan writes it afresh from the log and the history, and the fsync cost the
    // unattended scan of a large log a noticeable share of its time (bench/README.md).
    out.file.open(out.name, DosFile::Mode::Replace);
    out.file.skipSyncOnClose();
    // A file written behind takes the full buffer itself and gives back one of its chunks: the
    // buffer is one of them in size, so that the chunks going round stay the ones made at first.
    if (out.file.writesBehind()) {
      out.buffer.reserve(WriteBehind::ChunkSize);
      out.handOnAt = ReportBehindHandOnSize;
    }
  } else if (out.target == ReportTarget::Printer) {
    // A job that cannot be started fails at the first write (the report header's test).
    out.printer.open(out.name);
  }
  out.open = true;
}

void writeReport(ReportOutput& out, std::string_view text) { writeReportBytes(out, text, false); }

void writeReportBreaks(ReportOutput& out, std::string_view breaks) { writeReportBytes(out, breaks, true); }

void writeReportBytes(ReportOutput& out, std::string_view text, bool keepBreaks) {
  checkWritable(out);
  appendForTarget(out, out.buffer, text, keepBreaks);
  handOnWhatIsDue(out);
}

TextWriter reportTextWriter(ReportOutput& out, std::size_t room) {
  checkWritable(out);
  const std::size_t at = out.buffer.size();
  out.buffer.resize(at + room);
  return TextWriter(out.buffer.data() + at, room);
}

void endReportLine(ReportOutput& out, const TextWriter& text) {
  const std::size_t at = static_cast<std::size_t>(text.data - out.buffer.data());
  if (out.target != ReportTarget::Console) makeSafe(text.data, text.size, false);
  out.buffer.resize(at + text.size);
  out.buffer.append("\r\n");
  handOnWhatIsDue(out);
}

namespace {

void handOnWhatIsDue(ReportOutput& out) {
  if (out.target != ReportTarget::File) {
    drain(out);
    return;
  }
  if (out.buffer.size() >= out.handOnAt) {
    // Every full buffer at once: a file written behind takes the buffer itself (no copy) for its
    // writer and gives one back that holds the rest; another file writes them and has them
    // forced out.
    const std::size_t whole = out.buffer.size() / ReportBufferSize * ReportBufferSize;
    int err = out.file.isOpen() ? out.file.tryHandOver(out.buffer, whole) : EBADF;
    if (err == 0 && !out.file.writesBehind()) err = out.file.tryFlush();
    if (err != 0) {
      out.buffer.clear();
      failWrite(out, err);
    }
  }
}

}  // namespace

void writeReportLine(ReportOutput& out, std::string_view text) {
  // The text and its line end handed on together (every costed call writes a line).
  checkWritable(out);
  appendForTarget(out, out.buffer, text, false);
  out.buffer.append("\r\n", 2);
  handOnWhatIsDue(out);
}

bool tryWrite(ReportOutput& out, std::string_view text) {
  if (!out.open) {
    out.pendingError = EBADF;
    return false;
  }
  if (out.pendingError != 0) return false;
  appendForTarget(out, out.buffer, text, true);
  const int err = handOn(out, out.buffer);
  out.buffer.clear();
  if (err != 0) {
    out.pendingError = err;
    return false;
  }
  return true;
}

void clearPendingError(ReportOutput& out) { out.pendingError = 0; }

void flushReportOutput(ReportOutput& out) {
  checkWritable(out);
  drain(out);
}

void closeReportOutput(ReportOutput& out) {
  if (!out.open) return;
  if (out.pendingError != 0) {
    const int err = out.pendingError;
    out.pendingError = 0;
    out.open = false;
    out.buffer.clear();
    failWrite(out, err);
  }
  const int err = out.buffer.empty() ? 0 : handOn(out, out.buffer);
  out.buffer.clear();
  out.open = false;
  if (err != 0) failWrite(out, err);
  if (out.target == ReportTarget::File) out.file.close();
  if (out.target == ReportTarget::Printer && !out.printer.close()) failWrite(out, out.printer.error());
}

}  // namespace kavix
