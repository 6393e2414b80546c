// Screen output, windows and boxes: coloured texts at given positions, texts at the cursor with
// the toolkit's own scrolling, centred titles, cleared areas, frames in seven styles, filled frames
// that grow open from their centre, and the start-up choice of video memory.
//
// Each operation has two paths, chosen at every call by `toolkit().directVideo`:
// - direct: characters and attributes are stored straight into the text-mode video memory, and
//   the cursor does not move;
// - console: the console driver (platform/pc/console.h) is used: cursor, current window, `textAttr`,
//   writes that wrap and scroll.
// `fastWrite`, `plainWrite`, `fillWindow` and `scrollWindowUp2` always write to video memory.
//
// Screen positions are 1-based, columns 1..80 and rows 1..25; "absolute" means screen
// coordinates, "window-relative" 1-based coordinates inside the current window. Nothing checks
// coordinates: callers keep positions on the screen. Texts are CP437 bytes.
//
// The current window (`console().windowMin` / `windowMax`, 0-based and absolute) and the current
// attribute (`console().textAttr`) are the console driver's state, shared with the toolkit.
// Operations that save and put back the window do so by plain assignment, which leaves the cursor
// where it physically is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/colours.h"
#include "platform/pc/rect.h"

namespace kavix {

enum AdapterType : std::uint8_t { Mono = 0, Cga = 1, Ega = 2, Mcga = 3, Vga = 4 };

// Frame styles of drawBox. The program uses Single, DoubleTop, DoubleSide and Block; styles of 7
// and above draw nothing.
enum BoxStyle : std::uint8_t {
  Ascii = 0,       // + - |
  Single = 1,      // ┌ ─ ┐ │ └ ┘
  Double = 2,      // ╔ ═ ╗ ║ ╚ ╝
  DoubleTop = 3,   // ╒ ═ ╕ │ ╘ ╛
  DoubleSide = 4,  // ╓ ─ ╖ ║ ╙ ╜
  Block = 5,       // ▄ ▄ ▄ █ █ █
  Rule = 6,        // a row of ▀, then a row of _ `underlineOffset` rows lower
};

// The toolkit's own state (one instance). The defaults are what `initScreen` finds on the
// emulated PC: a colour VGA in mode 3.
struct ScreenToolkit {
  // Path selector: video memory (true) or the console driver and the video BIOS (false). Set by
  // the settings and the command line; every operation reads it afresh.
  bool directVideo = true;
  // Pause between the frames of growFilledBox; 15 after start-up, 0 once a scan has begun.
  std::uint8_t growDelayMs = 15;
  // Row offset of the second line of box style 6. Nothing in the toolkit changes it.
  std::uint8_t underlineOffset = 0;
  // BIOS video mode read at start-up.
  std::uint8_t videoMode = 3;
  AdapterType adapterType = Vga;
};

ScreenToolkit& toolkit();

// Puts the toolkit's state back to its start-up values (does not touch the console or video
// memory).
void resetScreenToolkit();

// n copies of ch; a count outside 1..80 gives one copy.
std::string repeatChar(std::uint8_t ch, int n);

// Always direct: stores each character with attr from (col, row) onward, continuing into the next
// row after column 80. The cursor does not move; an empty text does nothing.
void fastWrite(int col, int row, std::uint8_t attr, std::string_view text);

// Always direct: like fastWrite, but stores only the characters and keeps the attributes.
void plainWrite(int col, int row, std::string_view text);

// Text at window-relative (x, y) in fg on bg. Console path: textAttr becomes makeAttr(fg, bg) and
// stays so; direct path: textAttr is left alone.
void writeAt(int x, int y, std::uint8_t fg, std::uint8_t bg, std::string_view text);

// Text centred on absolute `row` (starting at column 40 - length / 2), in fg on bg. Console path:
// textAttr stays at makeAttr(fg, bg); direct path: textAttr is left alone.
// Pre: text of at most 79 characters.
void writeCentered(int row, std::uint8_t fg, std::uint8_t bg, std::string_view text);

// Text centred in the current window on the cursor's row, in textAttr; then the cursor goes to
// column 1 of the next row (ignored when that row is outside the window).
// Pre: text no longer than the window width - 1.
void writeCenteredLine(std::string_view text);

// Text at the cursor in textAttr, without a line end.
void writeText(std::string_view text);

// Text at the cursor in textAttr, then the cursor to column 1 of the next row. The direct path
// scrolls the window by two rows when the line is written on one of its two bottom rows.
void writeLine(std::string_view text = {});

// Clears the rectangle. Direct path: spaces in makeAttr(fg, bg), its right side limited to column
// 80, nothing when its bottom is above its top. Console path: spaces in textAttr (fg and bg are
// not used).
void clearArea(Rect area, std::uint8_t fg, std::uint8_t bg);

// Always direct: every cell of the current window becomes ch in attr.
void fillWindow(std::uint8_t ch, std::uint8_t attr);

// Direct path: absolute `row` cleared across the window's width in makeAttr(fg, bg). Console
// path: clear to end of line on the cursor's row (not `row`), in textAttr.
void clearWindowRow(int row, std::uint8_t fg, std::uint8_t bg);

// The current window cleared in textAttr. Only the console path moves the cursor (to 1,1).
void clearWindow();

// Clears from the cursor towards the window's right edge in textAttr. The direct path clears
// windowMax.col - c cells from absolute column c, one fewer than the console path (in a
// full-screen window with the cursor in column 1: columns 1..78, against 1..80).
void clearToLineEnd();

// Frame of the given style (0..6; 7 and above draw nothing) on the rectangle, in textAttr. Both
// paths draw the same cells; the console path puts the window and textAttr back.
void drawBox(BoxStyle style, Rect box);

// drawBox, then the inside cleared with clearArea in fg on bg (console path: in textAttr).
void drawFilledBox(BoxStyle style, Rect box, std::uint8_t fg, std::uint8_t bg);

// A filled frame that grows from a 4 x 4 box near the centre of the rectangle to the whole
// rectangle, pausing growDelayMs between frames. textAttr becomes makeAttr(fg, bg).
// Pre: the rectangle is at least 4 rows high (a lower one is drawn at once, without frames).
void growFilledBox(BoxStyle style, Rect box, std::uint8_t fg, std::uint8_t bg);

// Always direct: the current window's content moves up two rows and its two bottom rows are
// cleared in textAttr; the cursor is left at window-relative (windowMin.col + 1, windowMax.row - 1).
void scrollWindowUp2();

// The video mode and the adapter read from the video BIOS (videoMode, adapterType).
void initVideo();

// initVideo, then growDelayMs := 15.
void initScreen();

// BIOS video mode (service 0Fh), also stored in videoMode.
std::uint8_t getVideoMode();

// Display adapter from the video BIOS's answers; also stored in adapterType.
AdapterType detectAdapter();

// The desktop attribute reduced into 1..8 (8 subtracted while above 8, then 8 read as 7), the
// colour the desktop is dimmed to behind menus and dialogs: 2 for 32h, 7 for 07h.
std::uint8_t dimAttribute(std::uint8_t desktopAttribute);

}  // namespace kavix
