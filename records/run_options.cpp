/*
 * Sets run options: the weekday names from the chosen language's texts, and the run-time defaults,
 * whose report and list backgrounds follow isColorDisplay (blue on a colour display, black
 * otherwise).
 */
#include "records/run_options.h"

#include "records/texts.h"
#include "screen/keyboard_cursor.h"

namespace kavix {

void fillDayNames(RunOptions& run, bool english) {
  const Texts& t = textsFor(english);
  // Copies as many names as dayNames holds, seven.
  for (std::size_t d = 0; d < run.dayNames.size(); ++d) run.dayNames[d] = t.dayNames[d];
}

void applyRunOptionDefaults(RunOptions& r) {
  const std::uint8_t background = isColorDisplay() ? Blue : Black;
  r.reportBackground = background;
  r.listBackground = background;
  r.costsReportEnabled = false;
  r.callListsEnabled = false;
  r.mailerLogName = "FD.LOG";
  r.reportTextColour = Green;
  r.reportHighlightColour = Yellow;
  r.frameForeground = White;
  r.frameBackground = Black;
  r.automaticMode = false;
  r.outputToFile = true;
  r.outputToPrinter = false;
  r.printerEnabled = true;
  r.rescanLog = true;
}

}  // namespace kavix
