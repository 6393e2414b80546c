#include "records/run_options.h"

#include "platform/pc/cp437.h"
#include "screen/keyboard_cursor.h"

namespace kavix {

namespace {
RunOptions theRunOptions;
}  // namespace

RunOptions& runOptions() { return theRunOptions; }

void resetRunOptions() { theRunOptions = RunOptions{}; }

void fillDayNames(bool english) {
  if (english) {
    theRunOptions.dayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  } else {
    theRunOptions.dayNames = {"Lunes", "Martes", "Miércoles"_cp, "Jueves", "Viernes", "Sábado"_cp, "Domingo"};
  }
}

void applyRunOptionDefaults() {
  RunOptions& r = theRunOptions;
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
