// The command line: single-letter switches and one keyword, each with a "/" and a "-" form,
// compared after turning the argument to capitals:
//
//   /L name  mailer log to read (the next argument, in capitals)
//   /B       screen output through the video BIOS        /D  straight to video memory
//   /E       Spanish interface                           /I  English interface
//   /S       console output waits for the display's retrace
//   /R       the next scan starts the history files afresh
//   /M       monochrome presentation (no colours, black backgrounds)
//   /A       automatic mode: one unattended scan, then the end
//   /UPDATE  brings KAVIX.SYS to the current format
//
// The driver applies the command line twice at start-up (before and after KAVIX.SYS is read) and
// again at the start of every cycle of its main loop, so options always win over the stored
// settings. Options only ever set values; an argument that is no option is ignored, and named
// once on standard error when the program starts (unknownArgumentsNotice), so that a typo in a
// crontab is seen.
#pragma once

#include <string>
#include <vector>

#include "records/run_record.h"

namespace kavix {

// The program's arguments as main() gets them, without the program's name: what the driver keeps
// in the run record (RunRecord's arguments).
std::vector<std::string> programArguments(int argc, const char* const* argv);

// One line "kavix: ignoring unknown argument ARG" for each of `arguments` that is no option and
// not the log's name after /L, in their order (control bytes of an argument as "?"); empty when
// every argument is known.
std::string unknownArgumentsNotice(const std::vector<std::string>& arguments);

// The mailer log is named on the command line (/L or -L, in any case, is among `arguments`).
bool mailerLogNamed(const std::vector<std::string>& arguments);

// One pass over the run's arguments, into the run's settings and options. colourAllowed is set
// true first; /M clears it again. /L takes the following argument (or the empty text when it is
// the last one) without consuming it. /UPDATE loads the settings (with everything the load does:
// the creation dialog, the old-version warning, the refusal of a corrupt file) and, when the
// stored version is not the current one, writes the file back with the current version and runs
// the installation set-up.
// May end the program through the settings load.
void applyCommandLine(RunRecord& run);

}  // namespace kavix
