// The call's line of the costs report written into a caller's buffer, without a string per
// field: the text of callLineText (logscan/report_body.h), the screen's variant or the report's.
#pragma once

#include <cstddef>

#include "records/scan_state.h"
#include "records/text_writer.h"

namespace kavix {

// Room for the longest call line of a scan: the record's texts at their longest, the byte
// figures (64-bit) and the money text at theirs, each figure with the space that keeps it apart
// from the one before.
inline constexpr std::size_t CallLineCapacity =
    DateTimeLength + 2 + RemoteNodeLength + 1 + 21 + 1 + 21 + 1 + 1 + 7 + 1 + 1 + MaxMoneyTextLength;

// callLineText(call, charge, report) written to `out` (every figure kept apart from the one before,
// the screen's variant fitted to its 76 characters); with `reportSafe`, every byte below 32, and
// 127, of the texts from the log as "?" (as a report file or printer takes them).
void writeCallLineText(TextWriter& out, const CallRecord& call, double charge, bool report, bool reportSafe);

}  // namespace kavix
