// What shows video memory to a person. The terminal renderer (ncursesw) is one display; with no
// terminal there is none, and the final screen is printed as text when the program ends.
//
// The display is told when video memory changed (`videoChanged`, throttled) and when the program
// is about to wait (`displayBeforeWait`), which always draws what changed.
#pragma once

namespace kavix {

struct Display {
  // Draw the cells that changed since the last call. `force` ignores the throttle.
  void (*flush)(bool force) = nullptr;
  // Cursor moved or its shape changed.
  void (*cursorChanged)() = nullptr;
  // Ring the bell.
  void (*bell)() = nullptr;
};

// The display in use; nullptr when there is none (tests, cron, a pipe).
void setDisplay(const Display* display);
const Display* currentDisplay();

// Called by every service that waits (a key, a delay).
void displayBeforeWait();

}  // namespace kavix
