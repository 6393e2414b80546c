#include "platform/host/screen_dump.h"

#include "platform/pc/cp437.h"
#include "platform/pc/video_memory.h"

namespace kavix {

std::string screenDumpText(const std::uint8_t* video) {
  std::string text;
  for (int row = 0; row < ScreenRows; ++row) {
    const std::uint8_t* cells = video + row * ScreenColumns * 2;
    // Last cell that shows something other than a blank (0x00, 0x20 and 0xFF all show as one).
    int used = ScreenColumns;
    while (used > 0 && cp437ToUnicode[cells[(used - 1) * 2]] == U' ') --used;
    for (int col = 0; col < used; ++col) appendUtf8(text, cp437ToUnicode[cells[col * 2]]);
    text += '\n';
  }
  return text;
}

std::string screenDumpText() { return screenDumpText(videoMemory()); }

}  // namespace kavix
