// The console driver: a current window, a cursor, the current attribute `textAttr`, writes that
// wrap at the window's right edge and scroll the window up at its bottom, clearing, and the
// keyboard and delay services around it. It works on the emulated video memory through the
// BIOS cursor, like the DOS console unit it stands in for.
//
// Coordinates given to the operations are 1-based and window-relative unless a name says
// otherwise; `windowMin` / `windowMax` hold the window's corners 0-based and absolute.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/rect.h"

namespace kavix {

struct CellPosition {
  std::uint8_t col = 0;  // 0-based
  std::uint8_t row = 0;  // 0-based
};

struct ConsoleState {
  std::uint8_t textAttr = 0x07;
  CellPosition windowMin{0, 0};
  CellPosition windowMax{79, 24};
  // Console output waits for the display's retrace (no effect here: there is no snow).
  bool checkSnow = false;
  // Ctrl-Break (Ctrl-C) ends the program while this is on.
  bool checkBreak = true;
};

// The one console. The screen toolkit reads and assigns textAttr, windowMin and windowMax
// directly (assigning the window leaves the cursor where it physically is).
ConsoleState& console();

// Puts the console back to its start-up state (full-screen window, attribute 07h, cursor 1,1).
void resetConsole();

// Window by 1-based absolute corners; invalid corners are ignored. Cursor to the window's 1,1.
void setWindow(int x1, int y1, int x2, int y2);
inline void setWindow(const Rect& window) { setWindow(window.left, window.top, window.right, window.bottom); }

// Cursor position, window-relative, 1-based.
int whereX();
int whereY();

// Go to a window-relative position; a position outside the window is ignored.
void gotoXY(int x, int y);

// Writes the text in textAttr at the cursor. Each byte is a CP437 glyph, except the console's
// control characters: 7 rings the bell, 8 moves back, 10 goes down a row, 13 goes to column 1.
// After the window's right edge the text wraps; below its bottom row the window scrolls up.
void consoleWrite(std::string_view text);
void consoleWriteChar(std::uint8_t ch);
// Line end: column 1 of the next row, scrolling at the bottom.
void consoleWriteLine(std::string_view text = {});

// Spaces in textAttr over the whole window; cursor to 1,1.
void clearScreen();
// Spaces in textAttr from the cursor to the window's right edge; cursor unchanged.
void clearToEndOfLine();

// Change the low four bits (foreground, with blink kept) / the high bits of textAttr.
void textColor(std::uint8_t colour);
void textBackground(std::uint8_t colour);

// Delays and the speaker.
void delayMs(int milliseconds);
void sound(int hertz);
void noSound();

}  // namespace kavix
