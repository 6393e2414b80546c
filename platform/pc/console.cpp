#include "platform/pc/console.h"

#include <cstring>

#include "platform/pc/bios.h"
#include "platform/host/clock.h"
#include "platform/pc/display.h"
#include "platform/pc/video_memory.h"

namespace kavix {

namespace {
ConsoleState state;

int cursorCol() { return biosCursor().col; }
int cursorRow() { return biosCursor().row; }

// A window assigned directly may reach past the screen (the toolkit widens it by a column for a
// long write): cells beyond the 80 x 25 screen are not kept, so they are neither read nor written.
int lastColumn() { return state.windowMax.col < ScreenColumns ? state.windowMax.col : ScreenColumns - 1; }

void fillRow(int row0, int fromCol0, int toCol0, std::uint8_t attr) {
  if (row0 >= ScreenRows) return;
  if (toCol0 >= ScreenColumns) toCol0 = ScreenColumns - 1;
  std::uint8_t* vm = videoMemory();
  for (int c = fromCol0; c <= toCol0; ++c) {
    vm[row0 * 160 + c * 2] = ' ';
    vm[row0 * 160 + c * 2 + 1] = attr;
  }
}

// Scrolls the window up one row and blanks its bottom row in textAttr.
void scrollWindowUp() {
  std::uint8_t* vm = videoMemory();
  const int lastRow = state.windowMax.row < ScreenRows ? state.windowMax.row : ScreenRows - 1;
  // Each row's span of cells moved as one block (the rows of a window do not overlap).
  if (lastColumn() >= state.windowMin.col) {
    const std::size_t span = static_cast<std::size_t>(lastColumn() - state.windowMin.col + 1) * 2;
    for (int r = state.windowMin.row; r < lastRow; ++r)
      std::memmove(vm + r * 160 + state.windowMin.col * 2, vm + (r + 1) * 160 + state.windowMin.col * 2, span);
  }
  fillRow(lastRow, state.windowMin.col, state.windowMax.col, state.textAttr);
}

void lineFeed() {
  int row = cursorRow() + 1;
  if (row > state.windowMax.row) {
    scrollWindowUp();
    row = state.windowMax.row;
  }
  setBiosCursorPosition(cursorCol(), row);
}

void putGlyph(std::uint8_t ch) {
  // The cursor may sit outside the window when the window was assigned directly; writes then
  // start from where it is, as on the PC, and wrap against the window's edges.
  int col = cursorCol();
  int row = cursorRow();
  if (col < ScreenColumns && row < ScreenRows) {
    videoMemory()[row * 160 + col * 2] = ch;
    videoMemory()[row * 160 + col * 2 + 1] = state.textAttr;
  }
  ++col;
  if (col > state.windowMax.col) {
    col = state.windowMin.col;
    setBiosCursorPosition(col, row);
    lineFeed();
  } else {
    setBiosCursorPosition(col, row);
  }
}
}  // namespace

ConsoleState& console() { return state; }

void resetConsole() {
  state = ConsoleState{};
  setBiosCursorPosition(0, 0);
}

void setWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > ScreenColumns || y2 > ScreenRows || x1 > x2 || y1 > y2) return;
  state.windowMin = {static_cast<std::uint8_t>(x1 - 1), static_cast<std::uint8_t>(y1 - 1)};
  state.windowMax = {static_cast<std::uint8_t>(x2 - 1), static_cast<std::uint8_t>(y2 - 1)};
  gotoXY(1, 1);
}

int whereX() { return cursorCol() - state.windowMin.col + 1; }
int whereY() { return cursorRow() - state.windowMin.row + 1; }

void gotoXY(int x, int y) {
  const int col = state.windowMin.col + x - 1;
  const int row = state.windowMin.row + y - 1;
  if (x < 1 || y < 1 || col > state.windowMax.col || row > state.windowMax.row) return;
  setBiosCursorPosition(col, row);
}

void consoleWriteChar(std::uint8_t ch) {
  switch (ch) {
    case 7:
      if (const Display* d = currentDisplay(); d && d->bell) d->bell();
      break;
    case 8:
      if (cursorCol() > state.windowMin.col) setBiosCursorPosition(cursorCol() - 1, cursorRow());
      break;
    case 10:
      lineFeed();
      break;
    case 13:
      setBiosCursorPosition(state.windowMin.col, cursorRow());
      break;
    default:
      putGlyph(ch);
  }
}

void consoleWrite(std::string_view text) {
  for (char c : text) consoleWriteChar(static_cast<std::uint8_t>(c));
  videoChanged();
}

void consoleWriteLine(std::string_view text) {
  consoleWrite(text);
  consoleWriteChar(13);
  consoleWriteChar(10);
  videoChanged();
}

void clearScreen() {
  for (int r = state.windowMin.row; r <= state.windowMax.row; ++r)
    fillRow(r, state.windowMin.col, state.windowMax.col, state.textAttr);
  setBiosCursorPosition(state.windowMin.col, state.windowMin.row);
  videoChanged();
}

void clearToEndOfLine() {
  fillRow(cursorRow(), cursorCol(), state.windowMax.col, state.textAttr);
  videoChanged();
}

void textColor(std::uint8_t colour) {
  // Colours 16..31 add blink, as on the PC.
  if (colour & 0xF0) colour = (colour & 0x0F) | 0x80;
  state.textAttr = static_cast<std::uint8_t>((state.textAttr & 0x70) | colour);
}

void textBackground(std::uint8_t colour) {
  state.textAttr = static_cast<std::uint8_t>((state.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

void delayMs(int milliseconds) { sleepMs(milliseconds); }

namespace {
bool speakerOn = false;
}

void sound(int) {
  if (speakerOn) return;
  speakerOn = true;
  if (const Display* d = currentDisplay(); d && d->bell) d->bell();
}

void noSound() { speakerOn = false; }

}  // namespace kavix
