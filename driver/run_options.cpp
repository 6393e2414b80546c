/*
 * Keeps the one RunOptions record of the process: runOptions() hands out that record,
 * resetRunOptions() puts back a value-initialised one, and applyRunOptionDefaults() overwrites the
 * defaulted fields in place.
 */
#include "driver/run_options.h"

#include "screen/keyboard_cursor.h"

namespace kavix {

namespace {
RunOptions theRunOptions;
}  // namespace

RunOptions& runOptions() { return theRunOptions; }

void resetRunOptions() { theRunOptions = RunOptions{}; }

void applyRunOptionDefaults() {
  RunOptions& r = theRunOptions;
  // Both backgrounds follow the display kind: 1 on a colour display, 0 on any other.
  const std::uint8_t background = isColorDisplay() ? 1 : 0;
  r.reportBackground = background;
  r.listBackground = background;
  r.costsReportEnabled = false;
  r.callListsEnabled = false;
  r.mailerLogName = "FD.LOG";
  r.reportTextColour = 2;
  r.reportHighlightColour = 14;
  r.frameForeground = 15;
  r.frameBackground = 0;
  r.automaticMode = false;
  r.outputToFile = true;
  r.outputToPrinter = false;
  r.printerEnabled = true;
  r.rescanLog = true;
}

}  // namespace kavix
