// The one reset of the whole program for in-process tests: every module that keeps state goes
// back to its start-up state, bottom layer first, so that no test sees what another one left.
// A module that gains state gains its reset here, and every fixture has it.
#pragma once

#include "driver/command_line.h"
#include "driver/program_driver.h"
#include "logscan/log_scan.h"
#include "logscan/report_body.h"
#include "logscan/scan_history.h"
#include "platform/pc/bios.h"
#include "platform/host/byte_keys.h"
#include "platform/pc/console.h"
#include "platform/pc/ctrl_break.h"
#include "platform/pc/display.h"
#include "platform/host/environment.h"
#include "platform/host/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video_memory.h"
#include "records/destination_list.h"
#include "records/hour_grid.h"
#include "records/run_options.h"
#include "records/run_record.h"
#include "records/scan_state.h"
#include "records/system_settings.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "services/mailer_log_services.h"

namespace kavix::testsupport {

// The run record of the test being run, as the driver makes one for a run of the program: made
// afresh by resetWholeProgram, and handed by the test to the code it runs.
inline RunRecord& testRun() {
  static RunRecord run;
  return run;
}

// Everything at start-up: no display hooks, an empty key script, the host's clock for the date
// and time services (a test that wants a fixed moment sets it afterwards).
inline void resetWholeProgram() {
  // platform/
  setDisplay(nullptr);
  resetVideoMemory();
  resetBios();
  resetConsole();
  resetCtrlBreak();
  resetByteKeys();
  resetEndNotes();
  resetHostLocalClock();
  scriptKeys({});
  // screen/
  resetScreenToolkit();
  resetKeyboardCursor();
  // records/: the run's settings, options, destination list, arguments and handler
  testRun() = RunRecord{};
  // reports/
  resetReportOutputs();
}

}  // namespace kavix::testsupport
