#include "platform/pc/ctrl_break.h"

#include <atomic>

#include "platform/pc/console.h"
#include "platform/pc/program_exit.h"

namespace kavix {

namespace {
// Set from the SIGINT handler: a lock-free atomic is safe to store in a signal handler.
std::atomic<int> requested = 0;
static_assert(std::atomic<int>::is_always_lock_free);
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
