#include "platform/pc/ctrl_break.h"

#include <csignal>

#include "platform/pc/console.h"
#include "platform/pc/program_exit.h"

namespace kavix {

namespace {
volatile std::sig_atomic_t requested = 0;
}

void requestBreak() { requested = 1; }

bool breakRequested() { return requested != 0; }

void checkForBreak() {
  if (!requested) return;
  requested = 0;
  if (console().checkBreak) endProgram(BreakStatus, "kavix: ended by Ctrl-C");
}

void resetCtrlBreak() { requested = 0; }

}  // namespace kavix
