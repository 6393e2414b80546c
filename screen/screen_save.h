// Screen save and restore: copies a rectangle of the 80 x 25 screen (character and attribute of
// every cell) into a buffer the caller owns, copies such a buffer back, and recolours a rectangle
// without touching its characters (to dim the desktop behind a menu or dialog).
//
// Each operation works straight on video memory or through the video BIOS, chosen by
// `toolkit().directVideo` at each call. Both paths use the same buffer layout, so a rectangle
// saved on one path restores on the other.
//
// Buffer layout: the cells of the rectangle x1..x2 x y1..y2 (absolute, 1-based, inclusive) in row
// order from (x1, y1) to (x2, y1), then the next row, down to (x2, y2); two bytes a cell, the
// character and then its attribute. (x2 - x1 + 1) * (y2 - y1 + 1) * 2 bytes; 4000 for the whole
// screen. There is no header: restore with the corners used to save. x2 < x1 or y2 < y1 is an
// empty rectangle: nothing is copied or changed.
//
// The direct path reads and writes video memory; the BIOS path moves the cursor cell by cell and leaves it on the last cell, with the window put back as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/rect.h"

namespace kavix {

// Bytes a buffer needs for the rectangle (0 when it is empty).
std::size_t rectBufferSize(Rect area);

// The active display page (video BIOS service 0Fh).
std::uint8_t getActivePage();

// Pre: buffer holds rectBufferSize bytes.
void saveRect(Rect area, std::uint8_t* buffer);
void restoreRect(Rect area, const std::uint8_t* buffer);

// The same with a vector: saveRect makes it at least rectBufferSize bytes long; restoreRect puts
// back only the cells a shorter vector holds.
void saveRect(Rect area, std::vector<std::uint8_t>& buffer);
void restoreRect(Rect area, const std::vector<std::uint8_t>& buffer);

// Every cell of the rectangle gets attribute attr; characters unchanged.
void setRectAttr(Rect area, std::uint8_t attr);

}  // namespace kavix
