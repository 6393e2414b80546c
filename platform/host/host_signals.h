// Signals while the host runs.
//
// - SIGINT requests a Ctrl-Break (platform/pc/ctrl_break.h): it ends the program at the next check
//   while break checking is on, and is dropped while it is off.
// - SIGWINCH marks a resize for the terminal renderer.
// - SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
//   SIGABRT) remove the program's temporary files (platform/host/temp_files.h) and restore the
//   terminal first, then put the previous handler back and raise the signal again, so the
//   program ends the way that signal ends it (a crash still leaves its core dump).
// SIGINT and SIGWINCH also write to a wake pipe, so a wait for input that began just before the
// signal still wakes up. A signal that was ignored when the handlers were installed (nohup, a
// background job) stays ignored.
#pragma once

namespace kavix {

// Installs the handlers. `restoreTerminal` (may be null) must be async-signal-safe.
void installHostSignals(void (*restoreTerminal)());

// Puts every handler back as it was and closes the wake pipe.
void removeHostSignals();

// Read end of the wake pipe (-1 when the handlers are not installed), and emptying it.
int wakeFd();
void drainWake();

// A SIGWINCH came since the last call.
bool takeResizeRequest();

}  // namespace kavix
