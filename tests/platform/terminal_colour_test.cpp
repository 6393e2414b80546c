// Attribute byte to the colours and style a terminal shows.
#include <gtest/gtest.h>

#include "platform/host/terminal.h"

namespace kavix {
namespace {

// Curses colour numbers.
constexpr short Black = 0, Red = 1, Green = 2, Yellow = 3, Blue = 4, Magenta = 5, Cyan = 6, White = 7;

// Builds an expected CellStyle; unless asked for, bold, blink and reverse are off.
CellStyle style(short fg, short bg, bool bold = false, bool blink = false, bool reverse = false) {
  CellStyle s;
  s.foreground = fg;
  s.background = bg;
  s.bold = bold;
  s.blink = blink;
  s.reverse = reverse;
  return s;
}

TEST(CellStyle, ShouldSwapRedAndBlueAndShowBrightColoursAsTheTerminalAllows) {
  // The first member is the colour count and the second tells whether the terminal blinks, as the
  // case names below use them.
  const TerminalCapabilities eight{8, true};
  const TerminalCapabilities sixteen{16, true};
  struct Case {
    const char* name;
    std::uint8_t attribute;
    TerminalCapabilities terminal;
    CellStyle expected;
  };
  // The low nibble is the foreground and bits 4 to 6 the background, with BIOS blue = 1, green =
  // 2, red = 4 against curses red = 1, blue = 4, hence the swap. For 0x1E, foreground 0xE is
  // bright (8) plus brown (6) on background 1, blue; with 8 colours the bright bit becomes bold,
  // and with 16 it adds 8 to the colour number.
  const Case cases[] = {
      {"light grey on black", 0x07, eight, style(White, Black)},
      {"BIOS blue is curses blue (4)", 0x01, eight, style(Blue, Black)},
      {"BIOS red (4) is curses red (1)", 0x04, eight, style(Red, Black)},
      {"cyan: blue + green", 0x03, eight, style(Cyan, Black)},
      {"magenta: blue + red", 0x05, eight, style(Magenta, Black)},
      {"brown: red + green", 0x06, eight, style(Yellow, Black)},
      {"yellow on blue, 8 colours: bold", 0x1E, eight, style(Yellow, Blue, true)},
      {"yellow on blue, 16 colours", 0x1E, sixteen, style(Yellow + 8, Blue)},
      {"light red on green, 16 colours", 0x2C, sixteen, style(Red + 8, Green)},
      {"dark grey, 8 colours: bold black", 0x08, eight, style(Black, Black, true)},
      {"dark grey, 16 colours", 0x08, sixteen, style(Black + 8, Black)},
      {"white on red", 0x4F, eight, style(White, Red, true)},
      {"black on light grey", 0x70, eight, style(Black, White)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cellStyle(c.attribute, c.terminal), c.expected);
  }
}

TEST(CellStyle, ShouldShowBit7AsBlinkOrBrightBackgroundOrNotAtAll) {
  struct Case {
    const char* name;
    std::uint8_t attribute;
    TerminalCapabilities terminal;
    CellStyle expected;
  };
  // 0x9E has bit 7 set over 0x1E; which of blink, bright background (Blue + 8) or nothing it gives
  // depends on both capabilities.
  const Case cases[] = {
      {"blink where the terminal blinks", 0x9E, {8, true}, style(Yellow, Blue, true, true)},
      {"blink on 16 colours that blink", 0x9E, {16, true}, style(Yellow + 8, Blue, false, true)},
      {"bright background on 16 colours without blink", 0x9E, {16, false}, style(Yellow + 8, Blue + 8)},
      {"lost on 8 colours without blink", 0x9E, {8, false}, style(Yellow, Blue, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cellStyle(c.attribute, c.terminal), c.expected);
  }
}

TEST(CellStyle, ShouldUseBoldAndReverseVideoWithoutColours) {
  // With no colours the expected foreground and background stay -1 in every case.
  const TerminalCapabilities mono{0, true};
  struct Case {
    const char* name;
    std::uint8_t attribute;
    CellStyle expected;
  };
  // A bright foreground gives bold; 0x70 and 0x1F, with backgrounds that are not black, are shown
  // reversed; bit 7 of 0x87 blinks because this terminal blinks.
  const Case cases[] = {
      {"normal", 0x07, style(-1, -1)},
      {"bright", 0x0F, style(-1, -1, true)},
      {"inverse", 0x70, style(-1, -1, false, false, true)},
      {"white on blue", 0x1F, style(-1, -1, true, false, true)},
      {"blinking", 0x87, style(-1, -1, false, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cellStyle(c.attribute, mono), c.expected);
  }
}

}  // namespace
}  // namespace kavix
