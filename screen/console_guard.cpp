/*
 * Records the chosen console parts when made and puts them back once, from restore() or the
 * destructor, in the order window, textAttr, cursor position, visibility.
 */
#include "screen/console_guard.h"

#include <exception>

#include "screen/keyboard_cursor.h"

namespace kavix {

ConsoleGuard::ConsoleGuard(unsigned parts)
    : parts_(parts),
      windowMin_(console().windowMin),
      windowMax_(console().windowMax),
      textAttr_(console().textAttr),
      cursor_(biosCursor()),
      cursorVisible_(keyboardCursor().cursorVisible),
      uncaught_(std::uncaught_exceptions()) {}

ConsoleGuard::~ConsoleGuard() {
  // Equal counts mean a normal scope exit; during unwinding the count is higher, so nothing is put
  // back.
  if (std::uncaught_exceptions() == uncaught_) restore();
}

void ConsoleGuard::restore() {
  if (!pending_) return;
  pending_ = false;
  ConsoleState& con = console();
  if (parts_ & KeepWindow) {
    con.windowMin = windowMin_;
    con.windowMax = windowMax_;
  }
  if (parts_ & KeepTextAttr) con.textAttr = textAttr_;
  if (parts_ & KeepCursorPosition) setBiosCursorPosition(cursor_.col, cursor_.row);
  if ((parts_ & KeepCursorVisibility) && cursorVisible_) showCursor();
}

}  // namespace kavix
