#include "platform/temp_files.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kavix {

namespace {

// A fixed table: the signal handler may neither allocate nor follow pointers that the program
// is changing. A slot is filled before it is marked used, and marked free before it is reused.
constexpr int Slots = 16;

struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};

Slot slots[Slots];

// Every signal whose handler removes the files, held back while the table changes.
sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGPIPE}) sigaddset(&set, sig);
  return set;
}

struct SignalsHeld {
  sigset_t previous;
  SignalsHeld() {
    const sigset_t set = endingSignals();
    ::sigprocmask(SIG_BLOCK, &set, &previous);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

}  // namespace

int makeTempFile(std::string& pattern) {
  const SignalsHeld held;
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return -1;
  if (pattern.size() < PATH_MAX) {
    for (Slot& slot : slots) {
      if (slot.used) continue;
      std::memcpy(slot.path, pattern.c_str(), pattern.size() + 1);
      slot.used = 1;
      return fd;
    }
  }
  // No room to remember it: the file could be left behind by a signal, so it is not made.
  ::close(fd);
  ::unlink(pattern.c_str());
  errno = EMFILE;
  return -1;
}

void forgetTempFile(const std::string& path) {
  const SignalsHeld held;
  for (Slot& slot : slots)
    if (slot.used && path == slot.path) slot.used = 0;
}

void removeTempFiles() {
  const SignalsHeld held;
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    ::unlink(slot.path);
    slot.used = 0;
  }
}

void removeTempFilesFromSignal() {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    ::unlink(slot.path);
    slot.used = 0;
  }
  errno = savedErrno;
}

}  // namespace kavix
