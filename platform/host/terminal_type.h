// Which terminal description the renderer draws with.
//
// TERM is used when the terminal database describes it well enough for a full screen (cursor
// addressing and clearing). When TERM is unset, empty, unknown or too poor (dumb), the first of
// "xterm", "vt100" and "ansi" that the database holds is used instead, and standard error says so
// once: any VT100-compatible terminal (every terminal emulator, the Linux console, tmux, screen)
// understands what those describe.
#pragma once

#include <string>

namespace kavix {

// The type to give curses for the terminal on `fd`; empty when the database holds neither TERM's
// description nor any of the fallbacks.
std::string chooseTerminalType(int fd);

}  // namespace kavix
