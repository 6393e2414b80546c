#include "logscan/call_line_writer.h"

#include "logscan/report_body.h"

namespace kavix {

namespace {

// appendFigure's rule in a writer: `figure` right-aligned in `width`, with one space before it
// when it would touch the character before it.
void writeFigure(TextWriter& out, std::string_view figure, std::size_t width) {
  if (figure.size() >= width && out.size > 0 && out.data[out.size - 1] != ' ') writeText(out, " ");
  writeRight(out, figure, width);
}

}  // namespace

void writeCallLineText(TextWriter& out, const CallRecord& call, double charge, bool report, bool reportSafe) {
  const std::size_t start = out.size;
  auto fromLog = [&](std::string_view text) {
    if (reportSafe) writeReportSafe(out, text);
    else writeText(out, text);
  };
  char digits[24];
  auto figure = [&](std::int64_t value) {
    TextWriter number(digits, sizeof digits);
    writeDecimal(number, value);
    return number.text();
  };
  fromLog(call.dateTime);
  writeText(out, "  ");
  fromLog(call.remoteNode);
  if (call.remoteNode.size() < 25) writeRepeated(out, ' ', 25 - call.remoteNode.size());
  writeText(out, " ");
  writeFigure(out, figure(call.bytesSent), 8);
  if (report) writeText(out, " ");
  writeFigure(out, figure(call.bytesReceived), 8);
  writeText(out, " ");
  if (call.duration.size() >= 7 && out.size > 0 && out.data[out.size - 1] != ' ') writeText(out, " ");
  if (call.duration.size() < 7) writeRepeated(out, ' ', 7 - call.duration.size());
  fromLog(call.duration);
  writeText(out, " ");
  char money[MaxMoneyTextLength];
  TextWriter moneyText(money, sizeof money);
  writeMoney(moneyText, charge, 0);
  writeFigure(out, moneyText.text(), 8);
  if (!report) out.size = start + fitLineToWidth(out.data + start, out.size - start, ScreenLineWidth);
}

}  // namespace kavix
