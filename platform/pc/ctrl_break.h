// Ctrl-Break (Ctrl-C).
//
// A break is requested by the SIGINT handler, or by a key source that reads Ctrl+C (in raw mode
// the terminal delivers it as byte 3). It takes effect at the next check, which the platform makes
// wherever DOS looked for it: at console output (`videoChanged`) and before every wait (a key, a
// delay). While the console's `checkBreak` is on, the check ends the program with BreakStatus
// through endProgram, so files are closed and the terminal is restored on the way out; while it
// is off, the request is dropped (Ctrl-C does nothing and is never handed over as a key).
#pragma once

namespace kavix {

// Exit status of a program ended by Ctrl-C (as the DOS run-time library gave it).
constexpr int BreakStatus = 255;

// Async-signal-safe.
void requestBreak();
bool breakRequested();

// Acts on a pending request (see above).
void checkForBreak();

// No request pending.
void resetCtrlBreak();

}  // namespace kavix
