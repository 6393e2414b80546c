#include "platform/pc/bios.h"

#include "platform/pc/display.h"
#include "platform/pc/video_memory.h"

namespace kavix {

namespace {
BiosCursor cursor;
constexpr std::uint8_t VideoMode = 3;  // 80 x 25 colour text

void cursorMoved() {
  if (const Display* d = currentDisplay(); d && d->cursorChanged) d->cursorChanged();
}
}  // namespace

const BiosCursor& biosCursor() { return cursor; }

void setBiosCursorPosition(int col0, int row0) {
  cursor.col = static_cast<std::uint8_t>(col0);
  cursor.row = static_cast<std::uint8_t>(row0);
  cursorMoved();
}

void resetBios() {
  cursor = BiosCursor{};
}

std::uint16_t equipmentList() {
  // Bit 0: diskettes present; bits 5..4 = 10: initial video mode 80 x 25 colour.
  return 0x0021;
}

std::uint8_t biosDataVideoMode() { return VideoMode; }

void videoInterrupt(Registers& r) {
  switch (r.ah()) {
    case 0x01:  // set cursor shape
      cursor.shape = r.cx;
      cursorMoved();
      break;
    case 0x02:  // set cursor position (page in BH; only page 0 exists)
      if (r.dl() < ScreenColumns && r.dh() < ScreenRows) setBiosCursorPosition(r.dl(), r.dh());
      break;
    case 0x03:  // get cursor position and shape
      r.cx = cursor.shape;
      r.dx = static_cast<std::uint16_t>((cursor.row << 8) | cursor.col);
      break;
    case 0x08: {  // read character and attribute at the cursor
      // A cursor left past the screen's edge (a console window widened to column 81) reads as
      // a blank cell rather than outside video memory.
      if (cursor.col >= ScreenColumns || cursor.row >= ScreenRows) {
        r.ax = 0x0720;
        break;
      }
      const std::uint8_t* cell = videoMemory() + cursor.row * 160 + cursor.col * 2;
      r.ax = static_cast<std::uint16_t>((cell[1] << 8) | cell[0]);
      break;
    }
    case 0x09: {  // write character and attribute CX times from the cursor, cursor unmoved
      if (cursor.col >= ScreenColumns || cursor.row >= ScreenRows) break;
      int offset = cursor.row * 160 + cursor.col * 2;
      for (unsigned n = 0; n < r.cx && offset < ScreenBytes; ++n, offset += 2) {
        videoMemory()[offset] = r.al();
        videoMemory()[offset + 1] = r.bl();
      }
      videoChanged();
      break;
    }
    case 0x0F:  // video mode, columns, active page
      r.setAl(VideoMode);
      r.setAh(ScreenColumns);
      r.setBh(0);
      break;
    case 0x12:  // EGA/VGA information: a VGA answers with AL = 12h, colour monitor, 256K
      if (r.bl() == 0x10) {
        r.bx = 0x0003;
        r.cx = 0x0009;
      } else if (r.bl() == 0x32) {
        r.setAl(0x12);
      }
      break;
    case 0x1C:  // video state buffer size: a VGA answers with AL = 1Ch
      if (r.al() == 0x00) {
        r.setAl(0x1C);
        r.bx = 0x0040;
      }
      break;
    case 0xFE:  // multitaskers' get video buffer: no multitasker, registers unchanged
    default:
      break;
  }
}

}  // namespace kavix
