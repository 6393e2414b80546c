/*
 * Holds the one 4000-byte text screen and tells the display when to draw it. videoChanged, called
 * at each change, draws without waiting (flush false) at most once per 30 ms; displayBeforeWait
 * draws at once with flush(true) and restarts that interval. Both look for Ctrl-Break before and
 * after drawing.
 */
#include "platform/pc/video_memory.h"

#include <cstring>

#include "platform/host/clock.h"
#include "platform/pc/ctrl_break.h"
#include "platform/pc/display.h"

namespace kavix {

namespace {
std::uint8_t screen[ScreenBytes];
// Fills the screen with spaces in attribute 07h during static initialisation, before any code
// reads it.
bool screenReady = [] {
  resetVideoMemory();
  return true;
}();
const Display* display = nullptr;
std::uint64_t lastFlushMs = 0;
constexpr std::uint64_t FlushIntervalMs = 30;
}  // namespace

std::uint8_t* videoMemory() { return screen; }

// Row 2, column 3 is byte (1 x 160) + (2 x 2) = 164; its attribute follows at 165.
std::uint8_t cellChar(int column, int row) { return screen[(row - 1) * 160 + (column - 1) * 2]; }

std::uint8_t cellAttr(int column, int row) { return screen[(row - 1) * 160 + (column - 1) * 2 + 1]; }

std::string screenRowText(int row) {
  std::string text(ScreenColumns, ' ');
  for (int c = 1; c <= ScreenColumns; ++c) text[c - 1] = static_cast<char>(cellChar(c, row));
  return text;
}

void resetVideoMemory() {
  for (int i = 0; i < ScreenBytes; i += 2) {
    screen[i] = ' ';
    screen[i + 1] = 0x07;
  }
  (void)screenReady;
}

void videoChanged() {
  // Console output is where DOS noticed Ctrl-Break during long work.
  checkForBreak();
  if (!display || !display->flush) return;
  // (The coarse clock: this is asked at every change of the screen.)
  const std::uint64_t now = coarseMonotonicMs();
  if (now - lastFlushMs < FlushIntervalMs) return;
  lastFlushMs = now;
  display->flush(false);
  checkForBreak();
}

void setDisplay(const Display* d) { display = d; }

const Display* currentDisplay() { return display; }

void displayBeforeWait() {
  checkForBreak();
  if (!display || !display->flush) return;
  lastFlushMs = coarseMonotonicMs();
  display->flush(true);
  checkForBreak();
}

}  // namespace kavix
