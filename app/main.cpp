// Kavix: the arguments are stored, the host is set up (terminal or not), the program runs, and
// every way out comes back here with an exit status.
#include "driver/command_line.h"
#include "driver/program_driver.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  kavix::setProgramArguments(argc, argv);
  return kavix::runHosted(kavix::runProgram);
}
