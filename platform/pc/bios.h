// The BIOS services the program calls, over the emulated video memory: the video interrupt
// (10h) with the functions the screen toolkit uses, the equipment list (11h) and the BIOS data
// byte of the current video mode. The machine is a colour VGA in mode 3 (80 x 25), page 0, with
// no multitasker: the multitaskers' get-video-buffer request (AH = FEh) comes back unchanged.
#pragma once

#include <cstdint>

namespace kavix {

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0, di = 0;

  std::uint8_t al() const { return ax & 0xFF; }
  std::uint8_t ah() const { return ax >> 8; }
  std::uint8_t bl() const { return bx & 0xFF; }
  std::uint8_t bh() const { return bx >> 8; }
  std::uint8_t cl() const { return cx & 0xFF; }
  std::uint8_t ch() const { return cx >> 8; }
  std::uint8_t dl() const { return dx & 0xFF; }
  std::uint8_t dh() const { return dx >> 8; }
  void setAl(std::uint8_t v) { ax = (ax & 0xFF00) | v; }
  void setAh(std::uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  void setBh(std::uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
};

// Video interrupt 10h. Functions served (AH): 01h set cursor shape (CX), 02h set cursor position
// (DH row, DL column, 0-based), 03h get cursor position and shape, 08h read character (AL) and
// attribute (AH) at the cursor, 09h write character AL with attribute BL CX times from the
// cursor (the cursor does not move), 0Fh get video mode (AL) and active page (BH), 12h and 1Ch
// as a VGA answers them, FEh get video buffer (unchanged: no multitasker). Others do nothing.
void videoInterrupt(Registers& regs);

// Equipment list (interrupt 11h), AX: initial video mode 80 x 25 colour (bits 5..4 = 10).
std::uint16_t equipmentList();

// The BIOS data byte at 0040h:0049h, the current video mode.
std::uint8_t biosDataVideoMode();

// Cursor, kept by the BIOS: absolute 0-based position and the shape (CH start line, CL end line;
// bit 5 of the start line hides the cursor).
struct BiosCursor {
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  std::uint16_t shape = 0x0607;
};
const BiosCursor& biosCursor();
void setBiosCursorPosition(int col0, int row0);

// Back to the power-on state (mode 3, cursor 0,0 with shape 0607h).
void resetBios();

}  // namespace kavix
