#include "logscan/call_line_writer.h"

#include <charconv>
#include <cstring>

#include "logscan/report_body.h"

namespace kavix {

namespace {

// appendFigure's rule in a writer: `figure` right-aligned in `width`, with one space before it
// when it would touch the character before it.
void writeFigure(TextWriter& out, std::string_view figure, std::size_t width) {
  if (figure.size() >= width && out.size > 0 && out.data[out.size - 1] != ' ') writeText(out, " ");
  writeRight(out, figure, width);
}

// The line written field by field through the writer's checks (a writer with less room than the
// longest line).
void writeCheckedLine(TextWriter& out, const CallRecord& call, const CallLineFigures& figures, bool report,
                      bool reportSafe) {
  auto fromLog = [&](std::string_view text) {
    if (reportSafe) writeReportSafe(out, text);
    else writeText(out, text);
  };
  fromLog(call.dateTime);
  writeText(out, "  ");
  fromLog(call.remoteNode);
  if (call.remoteNode.size() < 25) writeRepeated(out, ' ', 25 - call.remoteNode.size());
  writeText(out, " ");
  writeFigure(out, figures.sent(), 8);
  if (report) writeText(out, " ");
  writeFigure(out, figures.received(), 8);
  writeText(out, " ");
  if (call.duration.size() >= 7 && out.size > 0 && out.data[out.size - 1] != ' ') writeText(out, " ");
  if (call.duration.size() < 7) writeRepeated(out, ' ', 7 - call.duration.size());
  fromLog(call.duration);
  writeText(out, " ");
  writeFigure(out, figures.money(), 8);
}

// The same straight into the buffer, which has room for the longest line.
struct LineCursor {
  char* at;
  bool reportSafe;

  void text(std::string_view t) {
    std::memcpy(at, t.data(), t.size());
    at += t.size();
  }
  void fromLog(std::string_view t) {
    if (reportSafe) {
      for (const char c : t) *at++ = static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    } else {
      text(t);
    }
  }
  void spaces(std::size_t n) {
    std::memset(at, ' ', n);
    at += n;
  }
  void figure(std::string_view f, std::size_t width) {
    if (f.size() >= width) {
      if (at[-1] != ' ') *at++ = ' ';
    } else {
      spaces(width - f.size());
    }
    text(f);
  }
};

}  // namespace

void makeCallLineFigures(CallLineFigures& figures, std::int64_t bytesSent, std::int64_t bytesReceived, double charge) {
  // writeDecimal's text: the figures' buffers hold the longest.
  figures.sentLength = static_cast<std::size_t>(
      std::to_chars(figures.sentText, figures.sentText + sizeof figures.sentText, bytesSent).ptr - figures.sentText);
  figures.receivedLength = static_cast<std::size_t>(
      std::to_chars(figures.receivedText, figures.receivedText + sizeof figures.receivedText, bytesReceived).ptr -
      figures.receivedText);
  TextWriter money(figures.moneyText, sizeof figures.moneyText);
  writeMoney(money, charge, 0);
  figures.moneyLength = money.size;
}

namespace {

// The line can be written in place: the writer has room for the longest line, and the record's
// dateTime, node and duration are at most their lengths in the record, which CallLineCapacity
// counts (a longer text, set by hand, takes the checked way).
bool fitsInPlace(const TextWriter& out, const CallRecord& call) {
  return out.room() >= CallLineCapacity && call.dateTime.size() <= DateTimeLength &&
         call.remoteNode.size() <= RemoteNodeLength && call.duration.size() <= 7;
}

// The line straight into `to` (fitsInPlace); returns its end. `gap`: the offset after the bytes
// sent, where the report's variant has its one more space.
char* writeInPlace(char* to, const CallRecord& call, const CallLineFigures& figures, bool report, bool reportSafe,
                   std::size_t& gap) {
  LineCursor line{to, reportSafe};
  line.fromLog(call.dateTime);
  line.text("  ");
  line.fromLog(call.remoteNode);
  line.spaces(RemoteNodeLength - call.remoteNode.size());
  line.text(" ");
  line.figure(figures.sent(), 8);
  gap = static_cast<std::size_t>(line.at - to);
  if (report) line.text(" ");
  line.figure(figures.received(), 8);
  line.text(" ");
  if (call.duration.size() == 7 && line.at[-1] != ' ') line.text(" ");
  line.spaces(7 - call.duration.size());
  line.fromLog(call.duration);
  line.text(" ");
  line.figure(figures.money(), 8);
  return line.at;
}

}  // namespace

void writeCallLineText(TextWriter& out, const CallRecord& call, const CallLineFigures& figures, bool report,
                       bool reportSafe) {
  const std::size_t start = out.size;
  if (fitsInPlace(out, call)) {
    std::size_t gap = 0;
    out.size = static_cast<std::size_t>(writeInPlace(out.data + out.size, call, figures, report, reportSafe, gap) - out.data);
  } else {
    writeCheckedLine(out, call, figures, report, reportSafe);
  }
  if (!report) out.size = start + fitLineToWidth(out.data + start, out.size - start, ScreenLineWidth);
}

void writeCallLineVariants(TextWriter& screen, TextWriter& report, const CallRecord& call,
                           const CallLineFigures& figures) {
  if (!fitsInPlace(screen, call) || !fitsInPlace(report, call)) {
    writeCallLineText(screen, call, figures, false, false);
    writeCallLineText(report, call, figures, true, false);
    return;
  }
  char* const from = report.data + report.size;
  std::size_t gap = 0;
  const auto length = static_cast<std::size_t>(writeInPlace(from, call, figures, true, false, gap) - from);
  report.size += length;
  // The screen's line is the report's without the space after the bytes sent, but where the
  // bytes received fill their column: then the screen keeps a space before them as well.
  char* const to = screen.data + screen.size;
  std::size_t screenLength = length;
  if (figures.receivedLength >= 8) {
    std::memcpy(to, from, length);
  } else {
    std::memcpy(to, from, gap);
    std::memcpy(to + gap, from + gap + 1, length - gap - 1);
    screenLength = length - 1;
  }
  screen.size += fitLineToWidth(to, screenLength, ScreenLineWidth);
}

void writeCallLineText(TextWriter& out, const CallRecord& call, double charge, bool report, bool reportSafe) {
  CallLineFigures figures;
  makeCallLineFigures(figures, call.bytesSent, call.bytesReceived, charge);
  writeCallLineText(out, call, figures, report, reportSafe);
}

}  // namespace kavix
