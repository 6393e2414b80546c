// What every fuzz entry needs: a directory of its own for the files the program reads and writes,
// and the program's modules put back to their start-up state before each input.
//
// The directory is made once per process under $TMPDIR (or /tmp), made the current directory and
// the value of FD, and removed when the process ends normally. No key is ever waited for: the
// keyboard is an empty script, so a wait for a key ends the program instead of hanging. Delays run
// on the virtual clock, and "now" is fixed, so an input gives the same run every time.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "destinations/unknown_destination.h"
#include "driver/settings_file.h"
#include "logscan/call_exports.h"
#include "logscan/log_scan.h"
#include "logscan/report_body.h"
#include "logscan/scan_history.h"
#include "platform/pc/bios.h"
#include "platform/host/clock.h"
#include "platform/host/environment.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"
#include "records/destination_list.h"
#include "records/hour_grid.h"
#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "services/mailer_log_services.h"

namespace kavix::fuzz {

namespace fs = std::filesystem;

inline const fs::path& scratchDirectory() {
  // Never destroyed: the removal at exit still needs it.
  static const fs::path* const dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kavix-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("kavix fuzz: cannot make a scratch directory");
      std::abort();
    }
    const fs::path* made = new fs::path(pattern);
    fs::current_path(*made);
    ::setenv("FD", made->c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      fs::current_path("/", ec);
      fs::remove_all(scratchDirectory(), ec);
    });
    return made;
  }();
  return *dir;
}

inline void writeBytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(scratchDirectory() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::perror(("kavix fuzz: cannot write " + name).c_str());
    std::abort();
  }
}

inline void removeFile(const std::string& name) {
  std::error_code ec;
  fs::remove(scratchDirectory() / name, ec);
}

// Empties the scratch directory, so that no file of an earlier input changes how this one runs.
inline void clearScratch() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(scratchDirectory(), ec)) fs::remove_all(entry.path(), ec);
}

// Every module back to its start-up state, in the scratch directory.
inline void resetModules() {
  scratchDirectory();
  resetReportOutputs();
  resetVideoMemory();
  resetBios();
  resetConsole();
  resetScreenToolkit();
  resetKeyboardCursor();
  resetReportOutputs();
  resetHostLocalClock();
  useVirtualClock(true);
  setFixedNow(LocalMoment{2025, 6, 15, 12, 0, 0, 0});
  scriptKeys({});
}

// The program ended itself: an answer, not a finding. With KAVIX_FUZZ_VERBOSE set it is shown,
// to see where an input leads.
inline void programEnded(const ProgramExit& e) {
  static const bool verbose = std::getenv("KAVIX_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "  program ended: status %d %s\n", e.status, e.message.c_str());
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace kavix::fuzz
