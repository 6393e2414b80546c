// The export's row of a costed call written into a caller's buffer, without a string per field:
// the text of buildCallExportRow (reports/call_export.h).
#pragma once

#include <cstddef>

#include "records/text_writer.h"
#include "reports/costed_call.h"

namespace kavix {

// Room for the row of `call`: its two texts at three bytes of UTF-8 a character, the rest at its
// longest.
inline std::size_t callExportRowRoom(const CostedCall& call) { return 192 + 3 * (call.node.size() + call.name.size()); }

// buildCallExportRow's row of the call written to `out` (without its line end).
void writeCallExportRow(TextWriter& out, const CostedCall& call);

}  // namespace kavix
