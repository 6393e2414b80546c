// The PC's sixteen text colours and the attribute byte made of two of them: background * 16 +
// foreground, kept to 8 bits (a background of 8..15 sets the blink bit).
#pragma once

#include <cstdint>

namespace kavix {

enum Colour : std::uint8_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

// background * 16 OR foreground, kept to 8 bits (a background of 8..15 sets the blink bit).
constexpr std::uint8_t makeAttr(std::uint8_t fg, std::uint8_t bg) {
  return static_cast<std::uint8_t>((bg << 4) | fg);
}

// The attribute DOS starts with and the program leaves the screen in: light grey on black.
constexpr std::uint8_t PlainAttr = makeAttr(LightGrey, Black);
// The shadow beside a window or a box: dark grey on black.
constexpr std::uint8_t ShadowAttr = makeAttr(DarkGrey, Black);

}  // namespace kavix
