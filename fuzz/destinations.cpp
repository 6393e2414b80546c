// Fuzz entry: the destination list reader over KAVIX.CFG bytes. The first byte gives the number of
// tariffs in the settings (0..15: counts above 9 are read as 9), the rest is the file. After the
// read, every entry is looked up by its own name and its list line is made. The read tells its
// doubtful places (what `kavix --check` lists) to a sink that checks each. A crash, a sanitizer
// report or any other exception is a finding, and so is a count outside the tables, an entry not
// found by its own name, a doubtful place without a line in the file or with an empty message,
// or a count of them that differs from the places told.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "destinations/destination_file.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Told {
  int places = 0;
  int lines = 1;  // lines of the file: the first, and one after each LF
};

void tellPlace(void* context, int line, const std::string& message) {
  auto* told = static_cast<Told*>(context);
  ++told->places;
  if (line < 1 || line > told->lines || message.empty()) {
    std::fprintf(stderr, "doubtful place at line %d of %d: \"%s\"\n", line, told->lines, message.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavix;
  if (size == 0) return 0;
  fuzz::resetModules();
  RunRecord run;
  run.settings.tariffCount = static_cast<std::uint8_t>(data[0] & 15);
  fuzz::clearScratch();
  fuzz::writeBytes("KAVIX.CFG", fuzz::asText(data + 1, size - 1));
  Told told;
  for (std::size_t i = 1; i < size; ++i) told.lines += data[i] == '\n' ? 1 : 0;
  const ListDoubtSink sink{tellPlace, &told};
  try {
    readDestinationList(run.destinations, run.settings, &sink);
    const DestinationList& list = run.destinations;
    if (list.doubtfulPlaces != told.places) {
      std::fprintf(stderr, "%d doubtful places counted, %d told\n", list.doubtfulPlaces, told.places);
      std::abort();
    }
    if (list.count < 0 || list.count > MaxDestinations) {
      std::fprintf(stderr, "destination count %d outside the tables\n", list.count);
      std::abort();
    }
    for (int d = 1; d <= list.count; ++d) {
      const int found = findDestination(list, list.names[d]);
      if (found < 1 || found > d) {
        std::fprintf(stderr, "entry %d not found by its own name\n", d);
        std::abort();
      }
      (void)destinationLine(list, d, run.settings.tariffCount);
    }
  } catch (const ProgramExit& e) {
    fuzz::programEnded(e);
  }
  fuzz::resetModules();
  return 0;
}
