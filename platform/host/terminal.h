// The terminal renderer: shows video memory in a real terminal through ncursesw.
//
// The terminal is the process's terminal (/dev/tty; standard output when that cannot be opened),
// so redirected standard input does no harm. It is put in raw mode without echo; keys are read
// from it as bytes (platform/host/byte_keys.h), never through curses. Every CP437 code is drawn as its
// Unicode glyph (cp437ToUnicode), so no byte from a log file reaches the terminal as a control
// character. Only rows that changed since the last flush are handed to curses (a shadow copy of
// what was drawn); curses then sends only the cells that differ. The cursor is shown at the BIOS
// cursor unless bit 5 of the shape's start line hides it. A terminal smaller than 80 x 25 shows a
// message saying so until it is made larger; q then ends the program (TerminalTooSmallStatus).
// The terminal's description comes from TERM, or from a built-in choice when TERM cannot be drawn
// with (platform/host/terminal_type.h). When the renderer stops, the screen the program leaves is
// written again on the terminal's normal screen, in its colours, so it stays visible after the
// program with the shell's prompt below it.
//
// Colour (`cellStyle`): the BIOS numbers colours blue = 1, green = 2, red = 4; curses red = 1,
// blue = 4, so bits 0 and 2 swap. Foreground 8..15 are the bright colours: colour 8..15 where the
// terminal has 16 colours, bold elsewhere (xterm, screen and the Linux console show bold as
// bright). Attribute bit 7 blinks where the terminal can blink (the Linux console shows blink as
// a bright background), else brightens the background where there are 16 colours, else is lost.
// A terminal without colours shows a non-black background as reverse video.
#pragma once

#include <cstdint>

namespace kavix {

// Exit status when the user quits from the "terminal too small" message, and when the terminal
// database holds no description the renderer can draw with.
constexpr int TerminalTooSmallStatus = 4;

// What the terminal can show.
struct TerminalCapabilities {
  int colours = 8;     // 0 (none), 8, or 16 and more
  bool blink = true;   // it has a blink attribute
};

// How one attribute byte is drawn. Colours are curses colour numbers, -1 without colour.
struct CellStyle {
  short foreground = -1;
  short background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  bool operator==(const CellStyle&) const = default;
};

// Pure.
CellStyle cellStyle(std::uint8_t attribute, const TerminalCapabilities& terminal);

// Sets up curses on the terminal and makes the renderer the display. False when there is no
// usable terminal device; nothing is changed then. With neither TERM's description nor a built-in
// one in the terminal database, ends the program (TerminalTooSmallStatus) with a message.
// `keysFromTerminal`: keys are read from the terminal (else the renderer only watches it for
// Ctrl-C and the "too small" screen does not take keys).
bool startTerminal(bool keysFromTerminal);

// Leaves curses, writes the final screen on the terminal's normal screen (the rows down to the
// last that shows something or holds the cursor, in their colours, then a line end so the prompt
// comes below), drops unread input so no stray bytes reach the shell, and puts the terminal back
// as it was. Nothing when the renderer is not running.
void stopTerminal();

bool terminalRunning();

// The terminal's descriptor (-1 when not running).
int terminalFd();

// Called whenever a wait for input is woken: handles a resize and, when keys come from
// elsewhere, reads the terminal's input for Ctrl-C.
void terminalWake();

// The key source over the terminal: the byte source with the "too small" screen in front of it.
// Pre: terminalRunning() and keysFromTerminal.
void useTerminalKeys();

// Async-signal-safe: writes the terminal's exit sequence and puts its modes back. For the
// handlers of platform/host/host_signals.h.
void restoreTerminalFromSignal();

}  // namespace kavix
