#include "platform/host/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <exception>
#include <string>

#include "platform/host/byte_keys.h"
#include "platform/pc/ctrl_break.h"
#include "platform/host/host_signals.h"
#include "platform/pc/program_exit.h"
#include "platform/host/screen_dump.h"
#include "platform/host/temp_files.h"
#include "platform/host/terminal.h"

namespace kavix {

namespace {

HostState state;
// The lines for standard error at the end (noteAtEnd): kept until the terminal is restored.
std::vector<std::string> notesAtEnd;

void wake() {
  drainWake();
  terminalWake();
}

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere to write it (a closed pipe): nothing more to do
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void openStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: the ones below it are open already.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

const HostState& host() { return state; }

void startHost() {
  if (state.started) return;
  resetCtrlBreak();
  installHostSignals(restoreTerminalFromSignal);
  state = HostState{};
  state.started = true;
  const bool stdinIsTerminal = ::isatty(STDIN_FILENO) == 1;
  if (::isatty(STDOUT_FILENO) == 1 && startTerminal(stdinIsTerminal)) {
    state.terminal = true;
    state.keysFromTerminal = stdinIsTerminal;
  }
  ByteKeyHooks hooks;
  hooks.watchFds[0] = wakeFd();
  hooks.wake = wake;
  if (state.keysFromTerminal) {
    useByteKeys(terminalFd(), hooks);
    useTerminalKeys();
  } else {
    // Keys come from standard input; a Ctrl-C typed at the terminal still ends the program.
    if (state.terminal) hooks.watchFds[1] = terminalFd();
    useByteKeys(STDIN_FILENO, hooks);
  }
}

void stopHost() {
  if (!state.started) return;
  const bool terminal = state.terminal;
  stopTerminal();
  removeHostSignals();
  resetByteKeys();
  setKeySource(nullptr);
  state = HostState{};
  if (!terminal) {
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, screenDumpText());
  }
}

int runHosted(const std::function<int()>& program) {
  int status = 0;
  std::string message;
  openStandardDescriptors();
  try {
    startHost();
    status = program();
  } catch (const ProgramExit& exit) {
    status = exit.status;
    message = exit.message;
  } catch (const std::exception& e) {
    status = UnexpectedErrorStatus;
    message = std::string("kavix: unexpected error: ") + e.what();
  } catch (...) {
    status = UnexpectedErrorStatus;
    message = "kavix: unexpected error";
  }
  stopHost();
  // Whatever still stands under a temporary name belongs to a write that never finished.
  removeTempFiles();
  std::fflush(stdout);
  for (const std::string& note : notesAtEnd) writeAll(STDERR_FILENO, note + "\n");
  notesAtEnd.clear();
  if (!message.empty()) writeAll(STDERR_FILENO, message + "\n");
  return status;
}

void noteAtEnd(std::string line) { notesAtEnd.push_back(std::move(line)); }

const std::vector<std::string>& endNotes() { return notesAtEnd; }

void resetEndNotes() { notesAtEnd.clear(); }

}  // namespace kavix
