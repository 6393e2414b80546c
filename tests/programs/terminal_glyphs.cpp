// Draws box characters, a shade and accented letters into video memory, reads two keys, writes
// their readKey codes onto the screen, and ends at the next key. Run by
// tests/e2e/terminal_glyphs.sh in tmux, and with keys on standard input.
#include <string>

#include "platform/pc/cp437.h"
#include "platform/host/host.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"

namespace {

int program() {
  using namespace kavix;
  fastWrite(3, 2, 0x1E, "┌─┐│└┘╔═╗"_cp);
  fastWrite(3, 3, 0x07, "▒▒▒ ¡ñáéü ☺ √"_cp);
  fastWrite(3, 4, 0x8F, "blink"_cp);
  fastWrite(80, 25, 0x70, "√"_cp);  // the bottom-right cell
  fastWrite(3, 6, 0x07, "Press two keys."_cp);
  const int first = readKey();
  const int second = readKey();
  fastWrite(3, 7, 0x0A, "Keys: " + std::to_string(first) + " " + std::to_string(second));
  fastWrite(3, 8, 0x07, "Press a key to end."_cp);
  readKey();
  return 0;
}

}  // namespace

int main() { return kavix::runHosted(program); }
