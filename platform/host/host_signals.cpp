#include "platform/host/host_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/pc/ctrl_break.h"
#include "platform/host/temp_files.h"

namespace kavix {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int NoticeSignals[] = {SIGINT, SIGWINCH};

struct SavedAction {
  int signal = 0;
  struct sigaction action {};
  bool installed = false;
};

SavedAction saved[sizeof EndingSignals / sizeof(int) + sizeof NoticeSignals / sizeof(int)];
void (*restoreFn)() = nullptr;
int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t resizePending = 0;

void poke() {
  if (wakePipe[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);  // a full pipe is awake already
}

SavedAction* savedFor(int sig) {
  for (SavedAction& s : saved)
    if (s.installed && s.signal == sig) return &s;
  return nullptr;
}

void onEndingSignal(int sig) {
  // The way out skips every destructor: the files the program was writing under temporary names
  // go first, then the terminal is put back.
  removeTempFilesFromSignal();
  if (restoreFn) restoreFn();
  // Chain: the previous handler (usually the default action) takes the signal, delivered as soon
  // as this handler returns.
  if (SavedAction* s = savedFor(sig)) ::sigaction(sig, &s->action, nullptr);
  else ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void onNoticeSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGINT) requestBreak();
  else resizePending = 1;
  poke();
  errno = savedErrno;
}

void install(std::size_t slot, int sig, void (*handler)(int), int flags) {
  SavedAction& s = saved[slot];
  s.signal = sig;
  s.installed = false;
  if (::sigaction(sig, nullptr, &s.action) != 0) return;
  if (s.action.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  s.installed = ::sigaction(sig, &action, nullptr) == 0;
}

}  // namespace

void installHostSignals(void (*restoreTerminal)()) {
  removeHostSignals();
  restoreFn = restoreTerminal;
  resizePending = 0;
  if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  std::size_t slot = 0;
  for (int sig : EndingSignals) install(slot++, sig, onEndingSignal, 0);
  // No SA_RESTART: a wait for input is interrupted, and looks at the request at once.
  for (int sig : NoticeSignals) install(slot++, sig, onNoticeSignal, 0);
}

void removeHostSignals() {
  for (SavedAction& s : saved) {
    if (s.installed) ::sigaction(s.signal, &s.action, nullptr);
    s.installed = false;
  }
  restoreFn = nullptr;
  for (int& fd : wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int wakeFd() { return wakePipe[0]; }

void drainWake() {
  if (wakePipe[0] < 0) return;
  char buffer[64];
  while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool takeResizeRequest() {
  if (!resizePending) return false;
  resizePending = 0;
  return true;
}

}  // namespace kavix
