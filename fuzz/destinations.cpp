// Fuzz entry: the destination list reader over KAVIX.CFG bytes. The first byte gives the number of
// tariffs in the settings (0..15: counts above 9 are read as 9), the rest is the file. After the
// read, every entry is looked up by its own name and its list line is made. A crash, a sanitizer
// report or any other exception is a finding, and so is a count outside the tables or an entry
// not found by its own name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "destinations/destination_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavix;
  if (size == 0) return 0;
  fuzz::resetModules();
  settings().tariffCount = static_cast<std::uint8_t>(data[0] & 15);
  fuzz::clearScratch();
  fuzz::writeBytes("KAVIX.CFG", fuzz::asText(data + 1, size - 1));
  try {
    readDestinationList();
    const DestinationList& list = destinationList();
    if (list.count < 0 || list.count > MaxDestinations) {
      std::fprintf(stderr, "destination count %d outside the tables\n", list.count);
      std::abort();
    }
    for (int d = 1; d <= list.count; ++d) {
      const int found = findDestination(list.names[d]);
      if (found < 1 || found > d) {
        std::fprintf(stderr, "entry %d not found by its own name\n", d);
        std::abort();
      }
      (void)destinationLine(d, settings().tariffCount);
    }
  } catch (const ProgramExit& e) {
    fuzz::programEnded(e);
  }
  fuzz::resetModules();
  return 0;
}
