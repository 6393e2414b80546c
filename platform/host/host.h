// The host: what the emulated PC runs on, chosen when the program starts.
//
// - Standard output is a terminal: video memory is drawn there (platform/host/terminal.h). Keys come
//   from the terminal, or from standard input when that is not a terminal (`printf 'iy' | kavix`
//   in a terminal window).
// - Standard output is not a terminal (cron, a pipe, CI): nothing is drawn while the program
//   runs, keys come from standard input as a byte stream, and when the program ends the final
//   screen is written to standard output as UTF-8 text (platform/host/screen_dump.h).
// In both cases Ctrl-C ends the program while break checking is on (platform/pc/ctrl_break.h), and
// SIGTERM, SIGHUP and crash signals restore the terminal on the way out
// (platform/host/host_signals.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kavix {

// Exit status when the program's code throws something other than ProgramExit.
constexpr int UnexpectedErrorStatus = 70;

struct HostState {
  bool started = false;
  bool terminal = false;          // the terminal renderer draws the screen
  bool keysFromTerminal = false;  // else from standard input as a byte stream
};

const HostState& host();

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, so that no file the program
// opens later takes their place (a closed standard input then reads as an empty stream).
void openStandardDescriptors();

// Chooses and sets up the host as above. Calling it again while started does nothing.
void startHost();

// Restores the terminal (or, with no terminal, writes the final screen to standard output),
// puts the signal handlers back and returns to scripted keys. Nothing when not started.
void stopHost();

// The whole life of the program: openStandardDescriptors, startHost, `program`, stopHost, and
// the removal of any temporary file left. ProgramExit ends it with its
// status; its message goes to standard error after the terminal is restored. Anything else
// thrown is reported the same way with UnexpectedErrorStatus. Returns the exit status.
int runHosted(const std::function<int()>& program);

// A line (UTF-8, without its line end) for standard error when the program ends: runHosted
// writes the lines noted, in their order, once the terminal is restored and before the message
// of the way out, so that a run from cron tells what it found doubtful. Nothing is written
// while the screen is up.
void noteAtEnd(std::string line);
// The lines noted so far (tests).
const std::vector<std::string>& endNotes();
// No line noted (tests).
void resetEndNotes();

}  // namespace kavix
