// Help and version requests on the command line, answered before anything else runs.
//
// Beside the DOS options, the program answers the requests a Linux user types first:
//
//   --help, -h, /?, -?   the usage text
//   --version            the version and the edition
//   --check              the settings and the destination list looked over
//             (driver/configuration_check.h)
//
// They are compared after turning the argument to capitals, like the DOS options. The argument
// that follows /L or -L is the mailer log's name and never a request, so `kavix /L -h` still
// reads a log named -H. The first request on the line decides. main() answers a request on
// standard output, before the terminal is set up: help and version with status 0 and before any
// file is opened, the check with its own status after reading the two files it looks over; every
// other argument goes to the DOS command line unchanged.
#pragma once

#include <string>
#include <vector>

namespace kavix {

enum class InformationRequest { None, Help, Version, Check };

// The request among `arguments` (without the program's name), None when there is none.
InformationRequest informationRequest(const std::vector<std::string>& arguments);

// The usage text: the options one a line, the environment, the files, the exit statuses.
// Plain ASCII, lines of at most 79 characters, ending with a line end.
std::string usageText();

// "kavix <version> (Linux edition)" and a line on the files it shares with the DOS edition.
std::string versionText();

}  // namespace kavix
