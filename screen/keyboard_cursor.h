// The small services around the screen: reading a key as one integer code, hiding and showing
// the text cursor without losing its shape, a short beep, telling a colour display from a
// monochrome one, and detecting a multitasker (DESQview or a compatible one) that provides its
// own video buffer.
#pragma once

#include <cstdint>

namespace kavix {

// Codes of readKey: a key that produces a character gives its CP437 code; a key without one
// gives 300 + its scan code.
constexpr int KeyEnter = 13;
constexpr int KeyEsc = 27;
constexpr int KeyHome = 371;
constexpr int KeyUp = 372;
constexpr int KeyLeft = 375;
constexpr int KeyRight = 377;
constexpr int KeyEnd = 379;
constexpr int KeyDown = 380;
constexpr int KeyDel = 383;
// Never produced by readKey: the answer a dialog gives by itself when no key came in time.
constexpr int KeyTimeout = 400;

struct KeyboardCursorState {
  // The cursor is shown. Set at start-up.
  bool cursorVisible = true;
  // Shape saved by hideCursor (high byte start line, low byte end line); the BIOS's normal
  // underline cursor until a hide saves the real one.
  std::uint16_t savedCursorShape = 0x0607;
  // Makes isColorDisplay answer false. Nothing here sets it.
  bool forceMono = false;
};

KeyboardCursorState& keyboardCursor();

// Start-up state: cursor marked visible, forceMono off.
void resetKeyboardCursor();

// Waits for a keystroke (keyboard service 00h) and returns its code: the character when there is
// one, else 300 + the scan code.
int readKey();

// The answer to a yes/no question: waits for Y or S (yes, in either language) or N or Esc (no),
// in either case; every other key is ignored.
bool readYesOrNo();

// A key is waiting (never blocks).
bool keyPressed();

// A tone of 1000 Hz for 20 ms, then silence.
void beep();

// The equipment list's initial video mode field (bits 5..4) says 80 x 25 colour (binary 10).
bool equipmentSaysColour(std::uint16_t equipment);

// The display is a colour one: the equipment list says so and forceMono is off.
bool isColorDisplay();

// Asks for the video buffer as DESQview and compatible multitaskers answer it. True when a
// multitasker answered (the emulated PC runs none).
bool detectMultitasker();

// Cursor shape (video BIOS services 03h / 01h): CH start line, CL end line; a start line with bit
// 5 set hides the cursor.
std::uint16_t getCursorShape();
void setCursorShape(std::uint16_t shape);

// Idempotent: a second hide keeps the shape saved by the first, so showCursor always brings back
// the shape the cursor had before it was first hidden; a second show does nothing.
void hideCursor();
void showCursor();

}  // namespace kavix
