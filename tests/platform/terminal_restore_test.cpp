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

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc/console.h"
#include "platform/pc/ctrl_break.h"
#include "platform/pc/display.h"
#include "platform/pc/dos_files.h"
#include "platform/host/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program_exit.h"
#include "platform/host/terminal.h"
#include "platform/pc/video_memory.h"
#include "support/scratch_dir.h"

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

// Text written after the last flush, in yellow on blue, then the program ends.
void writeLastWords() {
  const char* text = "LAST WORDS";
  std::uint8_t* row = videoMemory() + 12 * 80 * 2;
  for (int i = 0; text[i]; ++i) {
    row[i * 2] = static_cast<std::uint8_t>(text[i]);
    row[i * 2 + 1] = 0x1E;
  }
  videoChanged();
}
int lastWordsThenEnd() {
  showReady();
  writeLastWords();
  return 0;
}
int lastWordsThenEndProgram() {
  showReady();
  writeLastWords();
  endProgram(3, "kavix: ended after the last words");
}

// A report being written under its temporary name when the program ends. The one kept in a
// static is never destroyed on the way out (the child ends with _exit).
DosFile heldReport;
int reportThenTerminated() {
  DosFile report;
  report.open("REPORT.KVX", DosFile::Mode::Replace);
  report.write("half a report");
  report.flush();
  showReady();
  std::raise(SIGTERM);
  return 0;
}
int reportThenHungUp() {
  DosFile report;
  report.open("REPORT.KVX", DosFile::Mode::Replace);
  report.write("half a report");
  showReady();
  std::raise(SIGHUP);
  return 0;
}
int reportThenEndProgram() {
  heldReport.open("REPORT.KVX", DosFile::Mode::Replace);
  heldReport.write("half a report");
  showReady();
  endProgram(101, "kavix: ended while writing");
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
// `term`: the child's TERM (nullptr: unset).
ChildRun runOnTerminal(int (*program)(), const std::string& input = {}, int signal = 0, int rows = 25, int cols = 80,
                  const char* ready = "READY", const char* term = "xterm-256color") {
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
    if (term) ::setenv("TERM", term, 1);
    else ::unsetenv("TERM");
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

// What the program leaves on the screen, drawn or not, is written again on the normal screen
// after the alternate one is left, in its colours (bright yellow on blue: colours 11 and 4 of
// xterm-256color, SGR 93 and 44); then the end message follows.
TEST(TerminalRestore, ShouldLeaveTheFinalScreenOnTheNormalScreen) {
  struct FinalCase {
    const char* name;
    int (*program)();
    int status;
    const char* message;
  };
  const FinalCase cases[] = {
      {"return", lastWordsThenEnd, 0, nullptr},
      {"endProgram", lastWordsThenEndProgram, 3, "kavix: ended after the last words"},
  };
  for (const FinalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = runOnTerminal(c.program);
    EXPECT_FALSE(run.outcome.signalled);
    EXPECT_EQ(run.outcome.code, c.status);
    expectRestored(run);
    const std::size_t left = run.output.rfind(LeaveAlternateScreen);
    ASSERT_NE(left, std::string::npos);
    const std::string after = run.output.substr(left);
    const std::size_t words = after.find("LAST WORDS");
    ASSERT_NE(words, std::string::npos) << "the final screen is not on the normal screen";
    const std::string before = after.substr(0, words);
    const std::string colour = before.substr(before.rfind("\r\n") + 2);
    EXPECT_NE(colour.find("\x1b[93m"), std::string::npos) << "not bright yellow";
    EXPECT_NE(colour.find("\x1b[44m"), std::string::npos) << "not on blue";
    EXPECT_NE(after.find("READY"), std::string::npos);
    // Row 13 is the last that shows something: the program's screen ends after it.
    EXPECT_EQ(std::count(after.begin(), after.begin() + static_cast<long>(words), '\n'), 12);
    if (c.message) {
      const std::size_t message = after.find(c.message);
      ASSERT_NE(message, std::string::npos);
      EXPECT_GT(message, words);
    }
  }
}

// Without a usable TERM the renderer still draws, with a description any VT100-compatible
// terminal understands, and says so once on standard error.
TEST(TerminalRestore, ShouldDrawWithABuiltInChoiceWhenTermIsUnusable) {
  struct TermCase {
    const char* term;
    const char* note;
  };
  const TermCase cases[] = {
      {nullptr, "kavix: TERM is not set; drawing for a VT100-compatible terminal with the xterm description"},
      {"", "kavix: TERM is empty; drawing"},
      {"no-such-terminal", "kavix: TERM=no-such-terminal is unknown here or cannot address the cursor; drawing"},
      {"dumb", "kavix: TERM=dumb is unknown here or cannot address the cursor; drawing"},
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    const ChildRun run = runOnTerminal(waitForKey, "x", 0, 25, 80, "READY", c.term);
    EXPECT_FALSE(run.outcome.signalled);
    EXPECT_EQ(run.outcome.code, 'x') << "the key did not arrive";
    const std::size_t note = run.output.find(c.note);
    ASSERT_NE(note, std::string::npos) << run.output.substr(0, 200);
    EXPECT_EQ(run.output.find("kavix: TERM", note + 1), std::string::npos) << "said more than once";
    expectRestored(run);
  }
}

// Every way out removes the file being written under its temporary name; the final name never
// appears.
TEST(TerminalRestore, ShouldRemoveTemporaryFilesOnEveryWayOut) {
  struct TempCase {
    const char* name;
    int (*program)();
    Outcome expected;
  };
  const TempCase cases[] = {
      {"SIGTERM", reportThenTerminated, {true, SIGTERM}},
      {"SIGHUP", reportThenHungUp, {true, SIGHUP}},
      {"endProgram with the file held in a static", reportThenEndProgram, {false, 101}},
  };
  for (const TempCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    const ChildRun run = runOnTerminal(c.program);
    EXPECT_EQ(run.outcome.signalled, c.expected.signalled);
    EXPECT_EQ(run.outcome.code, c.expected.code);
    EXPECT_EQ(dir.entryCount(), 0u) << "a file was left in " << dir.path();
  }
}

}  // namespace
}  // namespace kavix
