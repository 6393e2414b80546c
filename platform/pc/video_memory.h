// The PC's text-mode video memory: 80 x 25 cells, two bytes a cell (CP437 character, then
// attribute), row-major, 160 bytes a row. It is the single truth for what the screen shows: the
// toolkit's direct path stores into it, and the console driver and the BIOS services are
// emulated over the same bytes, so a rectangle saved one way restores the other way.
#pragma once

#include <cstdint>
#include <string>

namespace kavix {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenBytes = ScreenColumns * ScreenRows * 2;  // 4000

constexpr std::uint16_t MonoSegment = 0xB000;
constexpr std::uint16_t ColourSegment = 0xB800;

// The screen's bytes. Both hardware segments (B000h, B800h) reach this one screen; there is no
// multitasker, so no other segment is ever handed out.
std::uint8_t* videoMemory();

// Character and attribute of the cell at 1-based column and row.
std::uint8_t cellChar(int column, int row);
std::uint8_t cellAttr(int column, int row);

// Row (1-based) as CP437 text of 80 characters.
std::string screenRowText(int row);

// Tells the display that video memory may have changed. Cheap; the display draws at most every
// 30 ms while output goes on, and always before the program waits.
void videoChanged();

// Whether a change of the screen now would be drawn: there is a display that draws and its
// throttle's interval has passed since it last drew. What is put up and taken away again before
// that (an unattended scan's passing warning) can never reach the display while this is false.
bool frameDue();

// Screen to its power-on state: spaces in attribute 07h.
void resetVideoMemory();

}  // namespace kavix
