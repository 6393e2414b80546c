#include "screen/screen_save.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/video_memory.h"
#include "screen/console_guard.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

bool emptyRect(int x1, int y1, int x2, int y2) { return x2 < x1 || y2 < y1; }

// Offset of the cell at 1-based (col, row), in 16-bit arithmetic as the PC computes it.
std::uint16_t cellOffset(int col, int row) {
  return static_cast<std::uint16_t>((row - 1) * ScreenColumns * 2 + (col - 1) * 2);
}

bool onScreen(std::uint16_t offset) { return offset + 1 < ScreenBytes; }

// Calls visit(col, row, index) for every cell of the rectangle in buffer order, index counting
// cells from 0, stopping after `cells` cells.
template <typename Visit>
void forEachCell(int x1, int y1, int x2, int y2, std::size_t cells, Visit visit) {
  std::size_t index = 0;
  for (int row = y1; row <= y2; ++row)
    for (int col = x1; col <= x2; ++col) {
      if (index == cells) return;
      visit(col, row, index++);
    }
}

// The BIOS path's frame: the full-screen window while the cursor visits the cells, the caller's
// window put back afterwards (plain assignment: the cursor stays on the last cell).
template <typename Visit>
void forEachCellThroughBios(int x1, int y1, int x2, int y2, std::size_t cells, Visit visit) {
  ConsoleGuard guard(KeepWindow);
  setWindow(FullScreen);
  const std::uint8_t page = getActivePage();
  forEachCell(x1, y1, x2, y2, cells, [&](int col, int row, std::size_t index) {
    Registers r;
    r.ax = 0x0200;  // set cursor position
    r.setBh(page);
    r.dx = static_cast<std::uint16_t>(((row - 1) << 8) | ((col - 1) & 0xFF));
    videoInterrupt(r);
    visit(page, index);
  });
  guard.restore();
}

// Character (AL) and attribute (AH) at the cursor, service 08h.
Registers readAtCursor(std::uint8_t page) {
  Registers r;
  r.ax = 0x0800;
  r.setBh(page);
  videoInterrupt(r);
  return r;
}

// One character with its attribute at the cursor, service 09h.
void writeAtCursor(std::uint8_t page, std::uint8_t ch, std::uint8_t attr) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x0900 | ch);
  r.bx = attr;
  r.setBh(page);
  r.cx = 1;
  videoInterrupt(r);
}

std::size_t cellCount(int x1, int y1, int x2, int y2) {
  if (emptyRect(x1, y1, x2, y2)) return 0;
  return static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1);
}

// All `cells` of the rectangle lie on the screen, whole rows of it: they are moved a row of the
// rectangle at a time (the unknown-destination warning of an unattended scan is saved and put
// back once per call to an unknown system).
bool wholeRowsOnScreen(int x1, int y1, int x2, int y2, std::size_t cells) {
  return x1 >= 1 && x2 <= ScreenColumns && y1 >= 1 && y2 <= ScreenRows && cells == cellCount(x1, y1, x2, y2);
}

void saveCells(int x1, int y1, int x2, int y2, std::uint8_t* buffer) {
  const std::size_t cells = cellCount(x1, y1, x2, y2);
  if (cells == 0) return;
  if (toolkit().directVideo) {
    const std::uint8_t* video = videoMemory();
    if (wholeRowsOnScreen(x1, y1, x2, y2, cells)) {
      const std::size_t span = static_cast<std::size_t>(x2 - x1 + 1) * 2;
      for (int row = y1; row <= y2; ++row, buffer += span) std::memcpy(buffer, video + cellOffset(x1, row), span);
      return;
    }
    forEachCell(x1, y1, x2, y2, cells, [&](int col, int row, std::size_t index) {
      const std::uint16_t offset = cellOffset(col, row);
      // Off the screen there is nothing kept: such a cell reads as a blank.
      buffer[index * 2] = onScreen(offset) ? video[offset] : ' ';
      buffer[index * 2 + 1] = onScreen(offset) ? video[offset + 1] : PlainAttr;
    });
    return;
  }
  forEachCellThroughBios(x1, y1, x2, y2, cells, [&](std::uint8_t page, std::size_t index) {
    const Registers r = readAtCursor(page);
    buffer[index * 2] = r.al();
    buffer[index * 2 + 1] = r.ah();
  });
}

// Puts back the first `cells` cells of the rectangle.
void restoreCells(int x1, int y1, int x2, int y2, const std::uint8_t* buffer, std::size_t cells) {
  if (cells == 0) return;
  if (toolkit().directVideo) {
    std::uint8_t* video = videoMemory();
    if (wholeRowsOnScreen(x1, y1, x2, y2, cells)) {
      const std::size_t span = static_cast<std::size_t>(x2 - x1 + 1) * 2;
      for (int row = y1; row <= y2; ++row, buffer += span) std::memcpy(video + cellOffset(x1, row), buffer, span);
      videoChanged();
      return;
    }
    forEachCell(x1, y1, x2, y2, cells, [&](int col, int row, std::size_t index) {
      const std::uint16_t offset = cellOffset(col, row);
      if (!onScreen(offset)) return;
      video[offset] = buffer[index * 2];
      video[offset + 1] = buffer[index * 2 + 1];
    });
    videoChanged();
    return;
  }
  forEachCellThroughBios(x1, y1, x2, y2, cells, [&](std::uint8_t page, std::size_t index) {
    writeAtCursor(page, buffer[index * 2], buffer[index * 2 + 1]);
  });
}

}  // namespace

std::size_t rectBufferSize(Rect area) { return cellCount(area.left, area.top, area.right, area.bottom) * 2; }

std::uint8_t getActivePage() {
  Registers r;
  r.ax = 0x0F00;
  videoInterrupt(r);
  return r.bh();
}

void saveRect(Rect area, std::uint8_t* buffer) { saveCells(area.left, area.top, area.right, area.bottom, buffer); }

void restoreRect(Rect area, const std::uint8_t* buffer) {
  restoreCells(area.left, area.top, area.right, area.bottom, buffer, rectBufferSize(area) / 2);
}

void saveRect(Rect area, std::vector<std::uint8_t>& buffer) {
  const std::size_t size = rectBufferSize(area);
  if (buffer.size() < size) buffer.resize(size);
  saveRect(area, buffer.data());
}

void restoreRect(Rect area, const std::vector<std::uint8_t>& buffer) {
  const std::size_t cells = std::min(rectBufferSize(area) / 2, buffer.size() / 2);
  restoreCells(area.left, area.top, area.right, area.bottom, buffer.data(), cells);
}

void setRectAttr(Rect area, std::uint8_t attr) {
  const int x1 = area.left, y1 = area.top, x2 = area.right, y2 = area.bottom;
  const std::size_t cells = cellCount(x1, y1, x2, y2);
  if (cells == 0) return;
  if (toolkit().directVideo) {
    std::uint8_t* video = videoMemory();
    forEachCell(x1, y1, x2, y2, cells, [&](int col, int row, std::size_t) {
      const std::uint16_t offset = cellOffset(col, row);
      if (onScreen(offset)) video[offset + 1] = attr;
    });
    videoChanged();
    return;
  }
  forEachCellThroughBios(x1, y1, x2, y2, cells, [&](std::uint8_t page, std::size_t) {
    writeAtCursor(page, readAtCursor(page).al(), attr);
  });
}

}  // namespace kavix
