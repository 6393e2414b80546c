// Fuzz entry: the history file opener over the bytes of both history files. The first two bytes
// say where the input splits: the bytes before the split are KAVIXo.HIS, the rest KAVIXi.HIS; bit
// 15 of them leaves KAVIXi.HIS out altogether. The files are opened for a scan, one transfer
// record is appended to each, they are closed and the resume point is moved on. A crash, a
// sanitizer report or any other exception is a finding, and so is a resume point that reads back
// otherwise than written.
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
  fuzz::clearScratch();
  fuzz::writeBytes(OutboundHistoryName, bytes.substr(0, split));
  if (!(head & 0x8000)) fuzz::writeBytes(InboundHistoryName, bytes.substr(split));
  try {
    openScanHistory();
    const std::string record(HistoryTextSize, 'R');
    const std::int32_t stamp = scanStartStamp() == INT32_MAX ? INT32_MAX : scanStartStamp() + 1;
    appendTransferRecord(false, record, stamp);
    appendTransferRecord(true, record, stamp);
    closeScanHistory();
    writeNewestResumeStamp();
    resetScanHistory();
    openScanHistory();
    if (stamp > 0 && scanStartStamp() != stamp) {
      std::fprintf(stderr, "resume point %d written, %d read back\n", stamp, scanStartStamp());
      std::abort();
    }
    closeScanHistory();
  } catch (const ProgramExit& e) {
    fuzz::programEnded(e);
  }
  fuzz::resetModules();
  return 0;
}
