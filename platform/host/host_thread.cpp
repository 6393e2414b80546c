#include "platform/host/host_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

namespace kavix {

std::thread startSignalFreeThread(std::function<void()> body) {
  // A new thread inherits the mask of the thread that makes it: block for the moment of the
  // start, then put the caller's mask back.
  sigset_t all, old;
  sigfillset(&all);
  for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXFSZ, SIGPIPE})
    sigdelset(&all, own);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    thread = std::thread();
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

}  // namespace kavix
