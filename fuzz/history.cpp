// Fuzz entry: the history file opener over the bytes of both history files. The first two bytes
// say where the input splits: the bytes before the split are KAVIXo.HIS, the rest KAVIXi.HIS; bit
// 15 of them leaves KAVIXi.HIS out altogether. A scan opens the files, offers one call newer than
// the resume point to each and closes them; a second scan offers the same calls again. A crash, a
// sanitizer report or any other exception is a finding, and so is a call recorded twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavix;
  if (size < 2) return 0;
  const unsigned head = data[0] << 8 | data[1];
  const std::string_view bytes = fuzz::asText(data + 2, size - 2);
  const std::size_t split = std::min<std::size_t>(head & 0x7FFF, bytes.size());
  fuzz::resetModules();
  const RunOptions options;  // the run options of a run just started
  fuzz::clearScratch();
  fuzz::writeBytes(OutboundHistoryName, bytes.substr(0, split));
  if (!(head & 0x8000)) fuzz::writeBytes(InboundHistoryName, bytes.substr(split));
  try {
    // One scan offers a new call to each file; a second scan offers the same calls again, and
    // they must not be recorded twice.
    const std::string record(HistoryTextSize, 'R');
    bool appended[2] = {};
    std::int32_t stamp = 0;
    for (int scan = 0; scan < 2; ++scan) {
      ScanHistory history;
      openScanHistory(history, options);
      if (scan == 0) stamp = scanStartStamp(history) == INT32_MAX ? INT32_MAX : scanStartStamp(history) + 1;
      for (int inbound = 0; inbound < 2; ++inbound) {
        const bool now = appendTransferRecord(history, inbound == 1, record, stamp);
        if (scan == 0) appended[inbound] = now;
        else if (now && appended[inbound]) {
          std::fprintf(stderr, "a call stamped %d recorded twice in %s\n", stamp,
                       inbound ? InboundHistoryName : OutboundHistoryName);
          std::abort();
        }
      }
      closeScanHistory(history, options);
    }
  } catch (const ProgramExit& e) {
    fuzz::programEnded(e);
  }
  fuzz::resetModules();
  return 0;
}
