// The screen toolkit's one piece of state: the toolkit's settings (path, delays, video mode and
// adapter) and the keyboard cursor's, over the one emulated screen and keyboard. It is global for
// the reason the emulated PC is: it describes that one machine's display and keyboard as the
// program has set them up, which every window, box and key read of the program shares.
#pragma once

#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"

namespace kavix {

struct ScreenState {
  ScreenToolkit toolkit;
  KeyboardCursorState cursor;
};

// The one state (toolkit() and keyboardCursor() are its parts).
ScreenState& screenState();

}  // namespace kavix
