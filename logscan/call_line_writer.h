// The call's line of the costs report written into a caller's buffer, without a string per
// field: the text of callLineText (logscan/report_body.h), the screen's variant or the report's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/scan_state.h"
#include "records/text_writer.h"

namespace kavix {

// Room for the longest call line of a scan: the record's texts at their longest, the byte
// figures (64-bit) and the money text at theirs, each figure with the space that keeps it apart
// from the one before.
inline constexpr std::size_t CallLineCapacity =
    DateTimeLength + 2 + RemoteNodeLength + 1 + 21 + 1 + 21 + 1 + 1 + 7 + 1 + 1 + MaxMoneyTextLength;

// The figures of a call's line as texts, made once for both of its variants: the byte figures in
// decimal, the charge as money (formatMoney's text without padding).
struct CallLineFigures {
  char sentText[24];
  std::size_t sentLength = 0;
  char receivedText[24];
  std::size_t receivedLength = 0;
  char moneyText[MaxMoneyTextLength];
  std::size_t moneyLength = 0;

  std::string_view sent() const { return std::string_view(sentText, sentLength); }
  std::string_view received() const { return std::string_view(receivedText, receivedLength); }
  std::string_view money() const { return std::string_view(moneyText, moneyLength); }
};

void makeCallLineFigures(CallLineFigures& figures, std::int64_t bytesSent, std::int64_t bytesReceived, double charge);

// callLineText(call, charge, report) written to `out` (every figure kept apart from the one before,
// the screen's variant fitted to its 76 characters); with `reportSafe`, every byte below 32, and
// 127, of the texts from the log as "?" (as a report file or printer takes them). A writer with
// room for CallLineCapacity bytes takes the line without a check per field.
void writeCallLineText(TextWriter& out, const CallRecord& call, double charge, bool report, bool reportSafe);
// The same with the call's figures made already (from its bytes and the charge).
void writeCallLineText(TextWriter& out, const CallRecord& call, const CallLineFigures& figures, bool report,
                       bool reportSafe);
// Both variants from one writing of the line, neither made report-safe: the screen's into
// `screen` (writeCallLineText with report false) and the report's into `report` (with report true).
void writeCallLineVariants(TextWriter& screen, TextWriter& report, const CallRecord& call,
                           const CallLineFigures& figures);

}  // namespace kavix
