// Fuzz entry: the settings file loader over KAVIX.SYS bytes, then the tariff reload over the same
// file, then a save of what was loaded. A refused file ends the program (an answer); a crash, a
// sanitizer report or any other exception is a finding. What is saved must load again to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavix;
  fuzz::resetModules();
  RunRecord run;
  run.options.automaticMode = true;
  fuzz::clearScratch();
  fuzz::writeBytes("KAVIX.SYS", fuzz::asText(data, size));
  try {
    loadSettings(run);
    reloadTariffs(run);
    const std::string saved = encodeSettings(run.settings);
    SystemSettings again;
    decodeSettings(saved, again);
    if (encodeSettings(again) != saved) {
      std::fprintf(stderr, "settings saved and loaded again differ\n");
      std::abort();
    }
  } catch (const ProgramExit& e) {
    fuzz::programEnded(e);
  }
  fuzz::resetModules();
  return 0;
}
