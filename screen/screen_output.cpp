#include "screen/screen_output.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/video_memory.h"
#include "screen/console_guard.h"
#include "screen/screen_state.h"

namespace kavix {

namespace {

ScreenState theScreen;

constexpr int BytesPerRow = ScreenColumns * 2;

// Offset of the cell at 1-based (col, row) in the video segment, in 16-bit arithmetic as the PC
// computes it: a position left of column 1 lands at the end of the row above.
std::uint16_t cellOffset(int col, int row) {
  return static_cast<std::uint16_t>((row - 1) * BytesPerRow + (col - 1) * 2);
}

// Sixteen characters stored with one attribute into sixteen cells: the characters interleaved
// with the attribute as two vectors where the processor has them.
constexpr std::size_t CellRun = 16;
inline void storeCellRun(std::uint8_t* cell, const std::uint8_t* bytes, std::uint8_t attr) {
#if defined(__SSE2__)
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), _mm_unpacklo_epi8(text, attrs));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + CellRun), _mm_unpackhi_epi8(text, attrs));
#else
  for (std::size_t i = 0; i < CellRun; ++i) {
    cell[2 * i] = bytes[i];
    cell[2 * i + 1] = attr;
  }
#endif
}

// `bytes` (16 or more, even) of cells filled with spaces in `attr`, sixteen bytes at a time and
// the last sixteen as the last: the pattern made in a vector register where the processor has
// them (made in memory and read back at once, it waited for its own writes).
inline void fillBlankCells(std::uint8_t* cell, std::size_t bytes, std::uint8_t attr) {
#if defined(__SSE2__)
  // (A cell is the character, then the attribute: on these little-endian machines the 16-bit
  // value ' ' + 256 x attr.)
  const __m128i blanks = _mm_set1_epi16(static_cast<short>(' ' | attr << 8));
  for (std::size_t at = 0; at + 16 <= bytes; at += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + at), blanks);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + bytes - 16), blanks);
#else
  for (std::size_t at = 0; at < bytes; at += 2) {
    cell[at] = ' ';
    cell[at + 1] = attr;
  }
#endif
}

// The common loop of fastWrite and plainWrite; attr null keeps the attribute bytes. Video memory
// beyond the 80 x 25 screen (later display pages on the PC) is not shown and not kept: stores
// that fall outside the screen are dropped.
void storeText(int col, int row, std::string_view text, const std::uint8_t* attr) {
  if (text.empty()) return;
  std::uint8_t* video = videoMemory();
  std::uint16_t offset = cellOffset(col, row);
  if (offset + 2 * text.size() <= static_cast<std::size_t>(ScreenBytes)) {
    // All of it on the screen (every call line of a scan, every row it clears): cell by cell
    // without a test per cell, in a loop the compiler vectorises.
    std::uint8_t* cell = video + offset;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    if (attr && n >= CellRun) {
      // Sixteen cells at a time, the last sixteen as the text's last (stored twice, the same).
      for (std::size_t i = 0; i + CellRun <= n; i += CellRun) storeCellRun(cell + 2 * i, bytes + i, *attr);
      storeCellRun(cell + 2 * (n - CellRun), bytes + n - CellRun, *attr);
    } else if (attr) {
      const std::uint8_t a = *attr;
      for (std::size_t i = 0; i < n; ++i) {
        cell[2 * i] = bytes[i];
        cell[2 * i + 1] = a;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) cell[2 * i] = bytes[i];
    }
    videoChanged();
    return;
  }
  for (char c : text) {
    if (offset + 1 < ScreenBytes) {
      std::uint8_t* cell = video + offset;
      const auto ch = static_cast<std::uint8_t>(c);
      cell[0] = ch;
      if (attr) cell[1] = *attr;
    }
    offset = static_cast<std::uint16_t>(offset + 2);
  }
  videoChanged();
}

void clearRowDirect(int row, std::uint8_t attr) {
  // Every call line the scan prints may scroll: the row of spaces is a constant, not a new string.
  static constexpr std::size_t MaxRun = 2 * ScreenColumns;
  static const char* const spaces =
      "                                                                                "
      "                                                                                ";
  const auto& con = console();
  const int width = con.windowMax.col - con.windowMin.col + 1;
  const std::uint16_t offset = cellOffset(con.windowMin.col + 1, row);
  if (width >= 0 && offset + 2 * static_cast<std::size_t>(width) <= static_cast<std::size_t>(ScreenBytes)) {
    // All of it on the screen (the two rows of every scroll of the scan's window): the cells
    // filled with one pattern of eight blank cells, the last eight as the row's last.
    std::uint8_t* cell = videoMemory() + offset;
    const auto bytes = 2 * static_cast<std::size_t>(width);
    if (bytes >= 16) {
      fillBlankCells(cell, bytes, attr);
    } else {
      for (int i = 0; i < width; ++i) {
        cell[2 * i] = ' ';
        cell[2 * i + 1] = attr;
      }
    }
    videoChanged();
    return;
  }
  if (width >= 0 && static_cast<std::size_t>(width) <= MaxRun)
    fastWrite(con.windowMin.col + 1, row, attr, std::string_view(spaces, static_cast<std::size_t>(width)));
  else
    fastWrite(con.windowMin.col + 1, row, attr, std::string(static_cast<std::size_t>(width), ' '));
}

// The cells of columns left..right (0-based) of rows top + 2..bottom moved up two rows.
void moveRowsUp2(std::uint8_t* video, int left, int right, int top, int bottom) {
  const auto span = static_cast<std::size_t>(right - left + 1) * 2;
  const int rows = bottom - top - 1;
  if (rows <= 0) return;
  std::uint8_t* const to = video + top * BytesPerRow + left * 2;
  const std::uint8_t* const from = to + 2 * BytesPerRow;
  if (span < 16) {
    for (int r = 0; r < rows; ++r) std::memmove(to + r * BytesPerRow, from + r * BytesPerRow, span);
    return;
  }
  // Row by row from the top (the scan's window scrolls every second call line), sixteen bytes at
  // a time and the row's last sixteen as its last: a row and the row two below it never overlap,
  // and the cells outside the window are never touched.
  for (int r = 0; r < rows; ++r) {
    std::uint8_t* const row = to + r * BytesPerRow;
    const std::uint8_t* const source = from + r * BytesPerRow;
    for (std::size_t at = 0; at + 16 <= span; at += 16) std::memcpy(row + at, source + at, 16);
    std::memcpy(row + span - 16, source + span - 16, 16);
  }
}

void writeAtDirect(int x, int y, std::uint8_t attr, std::string_view text) {
  fastWrite(console().windowMin.col + x, console().windowMin.row + y, attr, text);
}

// Frame characters of styles 0..5: upper-left, upper-right, lower-left, lower-right,
// horizontal, vertical (CP437).
struct FrameChars {
  std::uint8_t upperLeft, upperRight, lowerLeft, lowerRight, horizontal, vertical;
};
constexpr FrameChars frameStyles[6] = {
    {'+', '+', '+', '+', '-', '|'},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // ┌ ┐ └ ┘ ─ │
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // ╔ ╗ ╚ ╝ ═ ║
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // ╒ ╕ ╘ ╛ ═ │
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},  // ╓ ╖ ╙ ╜ ─ ║
    {0xDC, 0xDC, 0xDB, 0xDB, 0xDC, 0xDB},  // ▄ ▄ █ █ ▄ █
};
constexpr std::uint8_t UpperHalfBlock = 0xDF;  // ▀

// repeatChar(ch, n) without a new string: the run is held in the value itself (on the caller's
// stack) and read as a view while the value lives. Boxes and cleared areas are drawn once per
// call to an unknown system during a scan.
struct CharRun {
  char bytes[ScreenColumns];
  std::size_t size;
  operator std::string_view() const { return std::string_view(bytes, size); }
};

CharRun repeated(std::uint8_t ch, int n) {
  if (n < 1 || n > ScreenColumns) n = 1;
  CharRun run;
  run.size = static_cast<std::size_t>(n);
  std::memset(run.bytes, ch, run.size);
  return run;
}

}  // namespace

ScreenState& screenState() { return theScreen; }

ScreenToolkit& toolkit() { return theScreen.toolkit; }

void resetScreenToolkit() { theScreen.toolkit = ScreenToolkit{}; }

std::string repeatChar(std::uint8_t ch, int n) {
  if (n < 1 || n > ScreenColumns) n = 1;
  return std::string(static_cast<std::size_t>(n), static_cast<char>(ch));
}

void fastWrite(int col, int row, std::uint8_t attr, std::string_view text) {
  storeText(col, row, text, &attr);
}

void plainWrite(int col, int row, std::string_view text) { storeText(col, row, text, nullptr); }

void writeAt(int x, int y, std::uint8_t fg, std::uint8_t bg, std::string_view text) {
  if (theScreen.toolkit.directVideo) {
    writeAtDirect(x, y, makeAttr(fg, bg), text);
    return;
  }
  gotoXY(x, y);
  console().textAttr = makeAttr(fg, bg);
  consoleWrite(text);
}

void writeCentered(int row, std::uint8_t fg, std::uint8_t bg, std::string_view text) {
  const int col = 40 - static_cast<int>(text.size()) / 2;
  if (theScreen.toolkit.directVideo) {
    fastWrite(col, row, makeAttr(fg, bg), text);
    return;
  }
  ConsoleGuard guard(KeepWindow);
  setWindow(FullScreen);
  gotoXY(col, row);
  console().textAttr = makeAttr(fg, bg);
  consoleWrite(text);
  guard.restore();
}

void writeCenteredLine(std::string_view text) {
  const auto& con = console();
  const int w = con.windowMax.col - con.windowMin.col;
  // Byte arithmetic: a text longer than w gives a large pad (callers keep texts to w).
  const int pad = static_cast<std::uint8_t>(w - static_cast<int>(text.size())) / 2;
  if (theScreen.toolkit.directVideo) {
    fastWrite(con.windowMin.col + pad + 1, whereY() + con.windowMin.row, con.textAttr, text);
  } else {
    gotoXY(pad + 1, whereY());
    consoleWrite(text);
  }
  gotoXY(1, whereY() + 1);
}

void writeText(std::string_view text) {
  auto& con = console();
  const int length = static_cast<int>(text.size());
  if (theScreen.toolkit.directVideo) {
    const int x = whereX();
    const int y = whereY();
    writeAtDirect(x, y, con.textAttr, text);
    if (x + length > con.windowMax.col + 1)
      scrollWindowUp2();
    else
      gotoXY(x + length, y);
    return;
  }
  // A text that may reach the window's last column is written with the window one column wider,
  // so that the console does not wrap the cursor to the next row (and scroll at the bottom).
  const bool widen = length + 3 >= con.windowMax.col;
  const std::uint8_t rightEdge = con.windowMax.col;
  if (widen) con.windowMax.col = static_cast<std::uint8_t>(rightEdge + 1);
  consoleWrite(text);
  if (widen) con.windowMax.col = rightEdge;
}

void writeLine(std::string_view text) {
  if (!theScreen.toolkit.directVideo) {
    consoleWriteLine(text);
    return;
  }
  const auto& con = console();
  const int x = whereX();
  int y = whereY();
  writeAtDirect(x, y, con.textAttr, text);
  y = whereY();
  // The window-relative row is compared with the 0-based bottom row: in a window that starts at
  // screen row 1 this scrolls whenever a line is written on one of the window's two bottom rows.
  if (y >= con.windowMax.row) {
    scrollWindowUp2();
    y -= 2;
  }
  gotoXY(1, y + 1);
}

void clearArea(Rect area, std::uint8_t fg, std::uint8_t bg) {
  const int x1 = area.left, y1 = area.top;
  int x2 = area.right, y2 = area.bottom;
  if (theScreen.toolkit.directVideo) {
    x2 = std::min(x2, ScreenColumns);
    const std::uint8_t attr = makeAttr(fg, bg);
    const CharRun spaces = repeated(' ', x2 - x1 + 1);
    for (int y = y1; y <= y2; ++y) fastWrite(x1, y, attr, spaces);
    return;
  }
  // The console cannot take a window beyond the screen or with crossed corners (it would keep
  // the current one and clear all of it): the far corner is cut to the screen as on the direct
  // path, and a rectangle that is still not a window clears nothing.
  x2 = std::min(x2, ScreenColumns);
  y2 = std::min(y2, ScreenRows);
  if (x1 < 1 || y1 < 1 || x2 < x1 || y2 < y1) return;
  ConsoleGuard guard(KeepWindow);
  setWindow(x1, y1, x2, y2);
  clearScreen();
  guard.restore();
}

void fillWindow(std::uint8_t ch, std::uint8_t attr) {
  const auto& con = console();
  const int first = con.windowMin.col + 1;
  const int last = std::min(con.windowMax.col + 1, ScreenColumns);
  const std::string run = repeatChar(ch, last - first + 1);
  for (int row = con.windowMin.row + 1; row <= con.windowMax.row + 1; ++row)
    fastWrite(first, row, attr, run);
}

void clearWindowRow(int row, std::uint8_t fg, std::uint8_t bg) {
  if (theScreen.toolkit.directVideo)
    clearRowDirect(row, makeAttr(fg, bg));
  else
    clearToEndOfLine();
}

void clearWindow() {
  if (!theScreen.toolkit.directVideo) {
    clearScreen();
    return;
  }
  const auto& con = console();
  // The attribute goes in as the foreground on black: the attribute itself.
  clearArea(Rect{con.windowMin.col + 1, con.windowMin.row + 1, con.windowMax.col + 1, con.windowMax.row + 1},
            con.textAttr, Black);
}

void clearToLineEnd() {
  if (!theScreen.toolkit.directVideo) {
    clearToEndOfLine();
    return;
  }
  const auto& con = console();
  const int c = whereX() + con.windowMin.col;
  const int row = whereY() + con.windowMin.row;
  // windowMax.col is 0-based and c 1-based: one cell short of the window's right edge.
  fastWrite(c, row, con.textAttr, repeatChar(' ', con.windowMax.col - c));
}

void drawBox(BoxStyle style, Rect box) {
  if (style > Rule) return;
  const int x1 = box.left, y1 = box.top, x2 = box.right, y2 = box.bottom;
  auto& con = console();
  const bool direct = theScreen.toolkit.directVideo;
  const std::uint8_t attr = con.textAttr;
  // The direct path leaves the window alone; putting it back changes nothing then.
  ConsoleGuard guard(KeepWindow);
  if (!direct) setWindow(FullScreen);
  auto put = [&](int col, int row, std::string_view text) {
    if (direct) {
      fastWrite(col, row, attr, text);
    } else {
      gotoXY(col, row);
      con.textAttr = attr;
      consoleWrite(text);
    }
  };
  if (style == Rule) {
    const int n = x2 - x1 + 1;
    put(x1, y1, repeated(UpperHalfBlock, n));
    put(x1, y1 + theScreen.toolkit.underlineOffset, repeated('_', n));
  } else {
    const FrameChars& f = frameStyles[style];
    put(x1, y1, repeated(f.upperLeft, 1));
    put(x1 + 1, y1, repeated(f.horizontal, x2 - x1 - 1));
    put(x2, y1, repeated(f.upperRight, 1));
    for (int row = y1 + 1; row <= y2 - 1; ++row) {
      put(x1, row, repeated(f.vertical, 1));
      put(x2, row, repeated(f.vertical, 1));
    }
    put(x1, y2, repeated(f.lowerLeft, 1));
    put(x1 + 1, y2, repeated(f.horizontal, x2 - x1 - 1));
    put(x2, y2, repeated(f.lowerRight, 1));
  }
  guard.restore();
}

void drawFilledBox(BoxStyle style, Rect box, std::uint8_t fg, std::uint8_t bg) {
  drawBox(style, box);
  clearArea(box.inside(), fg, bg);
}

void growFilledBox(BoxStyle style, Rect box, std::uint8_t fg, std::uint8_t bg) {
  const int x1 = box.left, y1 = box.top, x2 = box.right, y2 = box.bottom;
  console().textAttr = makeAttr(fg, bg);
  // The first frame is 4 rows high: a lower rectangle could never be reached row-wise, so it is
  // drawn at once.
  if (y2 - y1 >= 3) {
    const int step = 2 * (y2 - y1 + 1) > (x2 - x1 + 1) ? 2 : 1;
    int right = x1 + (x2 - x1) / 2 + 2;
    int left = right - 3;
    int bottom = y1 + (y2 - y1) / 2 + 2;
    int top = bottom - 3;
    do {
      drawFilledBox(style, Rect{left, top, right, bottom}, fg, bg);
      left = x1 + step > left ? x1 : left - step;
      if (y1 < top) --top;
      right = right + step <= x2 ? right + step : x2;
      if (bottom + 1 <= y2) ++bottom;
      delayMs(theScreen.toolkit.growDelayMs);
    } while (left != x1 || top != y1 || right != x2 || bottom != y2);
  }
  drawFilledBox(style, box, fg, bg);
}

void scrollWindowUp2() {
  const auto& con = console();
  if (con.windowMax.col >= con.windowMin.col)
    moveRowsUp2(videoMemory(), con.windowMin.col, con.windowMax.col, con.windowMin.row, con.windowMax.row);
  // The go-tos take window-relative positions from the window's absolute corners; in a window
  // away from the screen's top left they may fall outside it and be ignored.
  gotoXY(con.windowMin.col + 1, con.windowMax.row + 1);
  clearRowDirect(con.windowMax.row + 1, con.textAttr);
  gotoXY(con.windowMin.col + 1, con.windowMax.row - 1);
  clearRowDirect(con.windowMax.row, con.textAttr);
}

void initVideo() {
  detectAdapter();
}

void initScreen() {
  initVideo();
  theScreen.toolkit.growDelayMs = 15;
}

std::uint8_t getVideoMode() {
  Registers r;
  r.ax = 0x0F00;
  videoInterrupt(r);
  theScreen.toolkit.videoMode = r.al();
  return theScreen.toolkit.videoMode;
}

AdapterType detectAdapter() {
  const std::uint8_t mode = getVideoMode();
  AdapterType answer;
  Registers r;
  r.ax = 0x1C00;  // video state buffer size: VGA only
  r.cx = 0xFFFF;
  videoInterrupt(r);
  if (r.al() == 0x1C) {
    answer = Vga;
  } else {
    r = Registers{};
    r.ax = 0x1200;  // video refresh control: MCGA and VGA
    r.bx = 0x0032;
    videoInterrupt(r);
    if (r.al() == 0x12) {
      answer = Mcga;
    } else {
      r = Registers{};
      r.ax = 0x1200;  // EGA information
      r.bx = 0xFF10;
      r.cx = 0xFFFF;
      videoInterrupt(r);
      const bool answered = r.cx != 0xFFFF && r.bh() <= 1;
      const bool monitorAgrees = (r.bh() == 1 && mode == 7) || (r.bh() == 0 && mode != 7);
      if (answered && monitorAgrees)
        answer = Ega;
      else
        answer = mode == 7 ? Mono : Cga;
    }
  }
  theScreen.toolkit.adapterType = answer;
  return answer;
}

std::uint8_t dimAttribute(std::uint8_t desktopAttribute) {
  int a = desktopAttribute;
  while (a > 8) a -= 8;
  return static_cast<std::uint8_t>(a == 8 ? 7 : a);
}

}  // namespace kavix
