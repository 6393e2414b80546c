#include "logscan/call_line_writer.h"

namespace kavix {

void writeCallLineText(TextWriter& out, const CallRecord& call, double charge, bool report, bool reportSafe) {
  auto fromLog = [&](std::string_view text) {
    if (reportSafe) writeReportSafe(out, text);
    else writeText(out, text);
  };
  fromLog(call.dateTime);
  writeText(out, "  ");
  fromLog(call.remoteNode);
  if (call.remoteNode.size() < 25) writeRepeated(out, ' ', 25 - call.remoteNode.size());
  writeText(out, " ");
  writeDecimalRight(out, call.bytesSent, 8);
  if (report) writeText(out, " ");
  writeDecimalRight(out, call.bytesReceived, 8);
  writeText(out, " ");
  if (call.duration.size() < 7) writeRepeated(out, ' ', 7 - call.duration.size());
  fromLog(call.duration);
  writeText(out, " ");
  writeMoney(out, charge, 8);
}

}  // namespace kavix
