// A guard over the console's state: it takes note of the current window, textAttr, cursor
// position and cursor visibility (the parts asked for) when made, and puts them back when
// restore() is called or, failing that, when it goes out of scope on a normal return, so that a
// dialog, menu or drawing routine leaves the console as it found it on every return. When the
// program ends from inside (endProgram unwinding through the guard), nothing is put back: the
// screen and the cursor stay as they were at that moment.
//
// The window is put back by plain assignment (the cursor stays where it physically is), the
// cursor position through the BIOS, and the cursor is shown again when it was visible (a hidden
// one is left as it is). The parts are put back in that order: window, textAttr, position,
// visibility.
#pragma once

#include <cstdint>

#include "platform/pc/bios.h"
#include "platform/pc/console.h"

namespace kavix {

// The parts a guard keeps; combine with |.
enum ConsolePart : unsigned {
  KeepWindow = 1,
  KeepTextAttr = 2,
  KeepCursorPosition = 4,
  KeepCursorVisibility = 8,
};

class ConsoleGuard {
 public:
  explicit ConsoleGuard(unsigned parts = KeepWindow | KeepTextAttr | KeepCursorPosition);
  ~ConsoleGuard();
  ConsoleGuard(const ConsoleGuard&) = delete;
  ConsoleGuard& operator=(const ConsoleGuard&) = delete;

  // Puts the kept parts back now; later calls and the end of the guard's scope do nothing.
  void restore();

  // The textAttr of the moment the guard was made.
  std::uint8_t savedTextAttr() const { return textAttr_; }

 private:
  unsigned parts_;
  bool pending_ = true;
  CellPosition windowMin_;
  CellPosition windowMax_;
  std::uint8_t textAttr_;
  BiosCursor cursor_;
  bool cursorVisible_;
  int uncaught_;  // exceptions in flight when the guard was made
};

}  // namespace kavix
