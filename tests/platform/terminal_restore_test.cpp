// The terminal is put back on every way out. Each case runs the host in a child process whose
// controlling terminal is a fresh pseudo-terminal (80 x 25, xterm-256color), and the test looks
// at the terminal's modes and at what the child wrote to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/ctrl_break.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"
#include "platform/video_memory.h"

namespace kavix {
namespace {

constexpr const char* EnterAlternateScreen = "\x1b[?1049h";
constexpr const char* LeaveAlternateScreen = "\x1b[?1049l";

void showReady() {
  const char* text = "READY";
  for (int i = 0; text[i]; ++i) videoMemory()[i * 2] = static_cast<std::uint8_t>(text[i]);
  videoChanged();
  displayBeforeWait();
}

int endNormally() {
  showReady();
  return 0;
}
int endWithMessage() {
  showReady();
  endProgram(7, "kavix: ended with a message");
}
int terminated() {
  showReady();
  std::raise(SIGTERM);
  return 0;
}
int hungUp() {
  showReady();
  std::raise(SIGHUP);
  return 0;
}
int crashed() {
  showReady();
  static int* volatile nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
int aborted() {
  showReady();
  std::abort();
}
int waitForKey() {
  showReady();
  return biosReadKey() & 0xFF;
}
int waitForKeyWithBreakOff() {
  console().checkBreak = false;
  return waitForKey();
}

struct Outcome {
  bool signalled = false;
  int code = 0;  // exit status, or the signal
};

struct ChildRun {
  Outcome outcome;
  std::string output;  // everything the child wrote to the terminal
  termios before{};
  termios after{};
};

// Runs `program` under runHosted in a child on a new pseudo-terminal of the given size; once
// `ready` shows, sends `input` (bytes typed) or `signal`.
ChildRun runOnTerminal(int (*program)(), const std::string& input = {}, int signal = 0, int rows = 25, int cols = 80,
                  const char* ready = "READY") {
  ChildRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(::grantpt(master), 0);
  EXPECT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master, TIOCSWINSZ, &size);
  ::tcgetattr(master, &run.before);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
    if (fd < 0) ::_exit(100);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (fd > 2) ::close(fd);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    resetVideoMemory();
    resetConsole();
    ::_exit(runHosted(program));
  }
  bool sent = false;
  int status = 0;
  bool exited = false;
  for (int rounds = 0; rounds < 200; ++rounds) {  // a safety net of some 20 seconds
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
      } else {
        // EIO: the child's side is closed, so it is ending; everything it wrote has been read.
        if (!exited) ::waitpid(pid, &status, 0);
        exited = true;
        break;
      }
    } else if (exited) {
      break;
    }
    if (!sent && run.output.find(ready) != std::string::npos) {
      sent = true;
      if (!input.empty()) {
        EXPECT_EQ(::write(master, input.data(), input.size()), static_cast<ssize_t>(input.size()));
      }
      if (signal) ::kill(pid, signal);
    }
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the child did not end";
  }
  ::tcgetattr(master, &run.after);
  ::close(master);
  run.outcome.signalled = WIFSIGNALED(status);
  run.outcome.code = run.outcome.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return run;
}

void expectRestored(const ChildRun& run) {
  EXPECT_EQ(run.after.c_lflag, run.before.c_lflag) << "local modes (echo, canonical input, signals)";
  EXPECT_EQ(run.after.c_iflag, run.before.c_iflag) << "input modes";
  EXPECT_EQ(run.after.c_oflag, run.before.c_oflag) << "output modes";
  const std::size_t entered = run.output.find(EnterAlternateScreen);
  ASSERT_NE(entered, std::string::npos) << "the screen was never set up";
  EXPECT_NE(run.output.find(LeaveAlternateScreen, entered), std::string::npos) << "the screen was not put back";
}

struct Case {
  const char* name;
  int (*program)();
  std::string input;
  int signal;
  Outcome expected;
};

TEST(TerminalRestore, ShouldRestoreTheTerminalOnEveryWayOut) {
  const Case cases[] = {
      {"normal end", endNormally, "", 0, {false, 0}},
      {"endProgram", endWithMessage, "", 0, {false, 7}},
      {"SIGTERM", terminated, "", 0, {true, SIGTERM}},
      {"SIGHUP", hungUp, "", 0, {true, SIGHUP}},
      {"crash (SIGSEGV)", crashed, "", 0, {true, SIGSEGV}},
      {"abort (SIGABRT)", aborted, "", 0, {true, SIGABRT}},
      {"SIGTERM from outside while waiting for a key", waitForKey, "", SIGTERM, {true, SIGTERM}},
      {"Ctrl-C typed while break checking is on", waitForKey, "\x03", 0, {false, BreakStatus}},
      {"SIGINT while break checking is on", waitForKey, "", SIGINT, {false, BreakStatus}},
      {"Ctrl-C typed while break checking is off is ignored", waitForKeyWithBreakOff, "\x03x", 0, {false, 'x'}},
      {"SIGHUP while waiting for a key", waitForKey, "", SIGHUP, {true, SIGHUP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = runOnTerminal(c.program, c.input, c.signal);
    EXPECT_EQ(run.outcome.signalled, c.expected.signalled);
    EXPECT_EQ(run.outcome.code, c.expected.code);
    expectRestored(run);
  }
}

TEST(TerminalRestore, ShouldWriteTheEndMessageAfterTheTerminalIsPutBack) {
  const ChildRun run = runOnTerminal(endWithMessage);
  const std::size_t left = run.output.rfind(LeaveAlternateScreen);
  const std::size_t message = run.output.find("kavix: ended with a message");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(message, std::string::npos);
  EXPECT_GT(message, left);
}

TEST(TerminalRestore, ShouldShowATooSmallTerminalAMessageAndQuitOnQ) {
  // Keys other than q wait for a usable size; q ends the program.
  const ChildRun run = runOnTerminal(waitForKey, "xq", 0, 20, 60, "Kavix needs 80 x 25.");
  EXPECT_NE(run.output.find("Terminal too small: 60 x 20"), std::string::npos);
  EXPECT_FALSE(run.outcome.signalled);
  EXPECT_EQ(run.outcome.code, TerminalTooSmallStatus);
  expectRestored(run);
}

}  // namespace
}  // namespace kavix
