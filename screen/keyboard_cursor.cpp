/*
 * Keyboard and cursor services built on BIOS calls, with the cursor's state kept in
 * screenState().cursor alongside the screen toolkit. readKey folds a keystroke into one integer,
 * and readYesOrNo loops over it. hideCursor saves the BIOS shape before showCursor restores it, so
 * they must be called in that order.
 */
#include "screen/keyboard_cursor.h"

#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video_memory.h"
#include "screen/screen_output.h"
#include "screen/screen_state.h"

namespace kavix {

namespace {
constexpr std::uint16_t HiddenCursorShape = 0x2000;
}  // namespace

KeyboardCursorState& keyboardCursor() { return screenState().cursor; }

void resetKeyboardCursor() { screenState().cursor = KeyboardCursorState{}; }

int readKey() {
  const std::uint16_t key = biosReadKey();
  const int character = key & 0xFF;
  if (character != 0) return character;
  // A zero character marks a key with no character; for example 4800h gives 48h = 72, plus 300,
  // giving 372 (KeyUp).
  return (key >> 8) + 300;
}

bool readYesOrNo() {
  for (;;) {
    switch (readKey()) {
      case 'Y': case 'y': case 'S': case 's': return true;
      case 'N': case 'n': case KeyEsc: return false;
      default: break;
    }
  }
}

bool keyPressed() { return biosKeyAvailable(); }

void beep() {
  sound(1000);
  delayMs(20);
  noSound();
}

bool equipmentSaysColour(std::uint16_t equipment) {
  // Bits 7 and 6 (diskette count) are dropped; bits 5..4 hold the initial video mode.
  return (equipment & 0x30) == 0x20;
}

bool isColorDisplay() { return equipmentSaysColour(equipmentList()) && !screenState().cursor.forceMono; }

bool detectMultitasker() {
  // The buffer segment expected for the current mode is passed in so that any change can be seen.
  const std::uint16_t hardware = biosDataVideoMode() == 7 ? MonoSegment : ColourSegment;
  Registers r;
  r.ax = 0xFE00;  // get video buffer; a plain BIOS leaves ES and DI unchanged
  r.es = hardware;
  r.di = 0;
  videoInterrupt(r);
  return r.di != 0 || r.es != hardware;
}

std::uint16_t getCursorShape() {
  Registers r;
  r.ax = 0x0300;
  r.bx = 0;
  videoInterrupt(r);
  return r.cx;
}

void setCursorShape(std::uint16_t shape) {
  Registers r;
  r.ax = 0x0100;
  r.cx = shape;
  videoInterrupt(r);
}

void hideCursor() {
  // An early return keeps the first saved shape, since saving again would store the hidden shape.
  if (!screenState().cursor.cursorVisible) return;
  screenState().cursor.savedCursorShape = getCursorShape();
  setCursorShape(HiddenCursorShape);
  screenState().cursor.cursorVisible = false;
}

void showCursor() {
  if (screenState().cursor.cursorVisible) return;
  screenState().cursor.cursorVisible = true;
  setCursorShape(screenState().cursor.savedCursorShape);
}

}  // namespace kavix
