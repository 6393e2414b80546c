// The record of one run of the program: the stored settings, the run options, the node's
// destination list, the command line and the answer to a system missing from the list. The driver
// makes one when the program starts and hands it (or the parts a function reads) to everything
// it runs; nothing else keeps a copy. The language is the settings' `english`
// (textsFor(run.settings.english)); the node's files are named from FD (services/fd_directory.h)
// and the clock is the date and time services' (services/mailer_log_services.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/system_settings.h"

namespace kavix {

// Asked when a system missing from the destination list must be costed, or begins an inbound
// session: the run's settings and options, the node's destination list (which the answer may
// extend), the system's name and its net/node text. It answers the destination number it
// defined, or 0 when none.
using UnknownDestinationHandler = int (*)(const SystemSettings& s, const RunOptions& run, DestinationList& list,
                                          std::string_view name, std::string_view node);

struct RunRecord {
  SystemSettings settings;
  RunOptions options;
  DestinationList destinations;
  // The program's arguments, without the program's name (driver/command_line.h reads them).
  std::vector<std::string> arguments;
  // The answer to a system missing from the list: the unknown-destination dialog once the driver
  // has started up; none (always 0, as in automatic mode) until then.
  UnknownDestinationHandler unknownDestination = nullptr;
};

}  // namespace kavix
