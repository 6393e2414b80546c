// Ending the program from anywhere.
//
// `endProgram` unwinds to main() by throwing ProgramExit; main() catches it, restores the
// terminal, prints the final screen when there is no terminal, writes the message (if any) to
// standard error, and returns the status. Tests run the program's code in-process and catch
// ProgramExit to see the status.
#pragma once

#include <string>

namespace kavix {

struct ProgramExit {
  int status;
  std::string message;  // UTF-8; written to standard error after the terminal is restored
};

[[noreturn]] inline void endProgram(int status, std::string message = {}) {
  throw ProgramExit{status, std::move(message)};
}

}  // namespace kavix
