// `kavix --check`: the settings and the destination list looked over for what the sysop may not
// have meant, without changing a file or drawing a screen.
//
// It reads KAVIX.SYS and KAVIX.CFG from the directory named by FD, as a run does, and tells one
// doubtful place a line, in the form compilers use so that an editor jumps to it:
//
//   /fido/KAVIX.CFG:12: entry "Sur_Point": its initial charge "1,50" is not a number and counts as 0
//   /fido/KAVIX.SYS: Saturday 00:00-07:59: no tariff covers these hours, so a call then is charged its initial charge alone
//
// The list's places carry their line; those of the settings file (a binary record) none. The
// list's places are those its reader notes (records/destination_list.h); the settings' are a file
// the program refuses or must bring up to date, a tariff in use that covers no hour, and the
// hours of a weekday that no tariff covers (with at least one tariff in use). What the program
// reads is not changed by any of it: this only tells.
#pragma once

#include <string>

namespace kavix {

// Exit statuses of the check: nothing doubtful, or at least one doubtful place.
inline constexpr int CheckCleanStatus = 0;
inline constexpr int CheckDoubtsStatus = 1;

struct CheckOutcome {
  int status = CheckCleanStatus;  // CheckCleanStatus, CheckDoubtsStatus, or a fatal I/O error's
  std::string error;              // a file that could not be read: the I/O error's message
};

// Where the lines go, each as it is found (UTF-8, ending in "\n"), so that a list of any size is
// checked in constant memory.
using CheckLineWriter = void (*)(const std::string& line);

// Looks the two files over, writing one line per doubtful place. Creates, changes and draws
// nothing; a file that cannot be read gives the fatal I/O error's status and message.
CheckOutcome checkConfiguration(CheckLineWriter write);

}  // namespace kavix
