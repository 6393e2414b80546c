/*
 * Draws a framed pop-up menu from a MenuDefinition and runs its keyboard loop until an item is
 * chosen or the menu is left. runMenu sizes and places the frame with menuFrame, saves the cells
 * under the frame and its shadow into the definition's work area, draws everything with drawMenu,
 * then hands control to pickItem. On return it puts the saved cells and the console state back.
 * The work area's last byte carries the previous 1-based choice from one run to the next and picks
 * the starting item. drawItem serves both the first drawing and key handling, so moving the
 * highlight redraws only two rows.
 */
#include "services/menu_component.h"

#include <algorithm>

#include "records/text_helpers.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/video_memory.h"
#include "screen/console_guard.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"

namespace kavix {

namespace {

constexpr std::uint8_t RuleLeft = 0xC7;    // ╟
constexpr std::uint8_t RuleLine = 0xC4;    // ─
constexpr std::uint8_t RuleRight = 0xB6;   // ╢
// menuFrame clamps the frame's bottom to this row, so the frame never reaches the last screen row.
constexpr int LowestMenuRow = ScreenRows - 1;  // the frame stays off row 25
// The last byte of the work area keeps the item chosen last; the saved cells never reach it
// (a menu and its shadow cover at most 80 x 18 cells, 2880 bytes).
constexpr std::size_t LastChoiceByte = MenuWorkAreaSize - 1;

// Clamped to the array size, so a titleCount larger than the array never indexes past it;
// itemCount below does the same.
int titleCount(const MenuDefinition& def) {
  return std::min<int>(def.titleCount, static_cast<int>(MenuTitleLines));
}
int itemCount(const MenuDefinition& def) {
  return std::min<int>(def.itemCount, static_cast<int>(MenuItemSlots));
}

// Returns a prefix of at most `width` characters; a width of 0 gives an empty view.
std::string_view cutView(std::string_view text, std::size_t width) {
  return text.substr(0, std::min(text.size(), width));
}
std::string_view titleText(const MenuDefinition& def, int i) {
  return cutView(def.titles[static_cast<std::size_t>(i)], MenuTitleWidth);
}
std::string_view itemText(const MenuDefinition& def, int i) {
  return cutView(def.items[static_cast<std::size_t>(i)], MenuItemWidth);
}

// The longest item.
int itemsWidth(const MenuDefinition& def) {
  std::size_t widest = 0;
  for (int i = 0; i < itemCount(def); ++i) widest = std::max(widest, itemText(def, i).size());
  return static_cast<int>(widest);
}

// Columns between the frame's sides: the longest title or item with a space either side.
int innerWidth(const MenuDefinition& def) {
  std::size_t widest = static_cast<std::size_t>(itemsWidth(def));
  for (int i = 0; i < titleCount(def); ++i) widest = std::max(widest, titleText(def, i).size());
  // The lower bound of 2 keeps an empty menu two columns wide inside. The upper bound leaves room
  // for both sides within the screen width. Example: a longest item of 10 gives 12 inner columns
  // and a frame 14 wide.
  return std::clamp(static_cast<int>(widest) + 2, 2, ScreenColumns - 2);
}

// Screen row of item i (0-based).
int itemRow(const MenuFrame& f, const MenuDefinition& def, int i) {
  const int titles = titleCount(def);
  // Counts the top border, the title rows, and one rule row when there are titles. Example: top 5
  // with 2 titles puts item 0 on row 5+1+2+1 = 9.
  return f.top + 1 + titles + (titles > 0 ? 1 : 0) + i;
}

struct ShadowedArea {
  int left, top, right, bottom;
};

ShadowedArea coveredArea(const MenuFrame& f) {
  // The frame plus two shadow columns to the right and one row below, clipped at the screen edge;
  // runMenu saves and restores exactly this rectangle.
  return {f.left, f.top, std::min(f.right + 2, ScreenColumns), std::min(f.bottom + 1, ScreenRows)};
}

void write(int col, int row, const MenuColourSlot& c, std::string_view text) {
  writeAt(col, row, c.foreground, c.background, text);
}

void drawShadow(const MenuFrame& f) {
  const ShadowedArea a = coveredArea(f);
  // The right strip starts one row below the frame's top and the bottom strip two columns in from
  // its left, which gives the offset shadow look; a strip clipped away entirely is skipped.
  if (a.right > f.right) setRectAttr(Rect{f.right + 1, f.top + 1, a.right, a.bottom}, ShadowAttr);
  if (a.bottom > f.bottom) setRectAttr(Rect{f.left + 2, a.bottom, f.right, a.bottom}, ShadowAttr);
}

// An item's row across the menu's width; the items keep their own spacing and stand as one
// block, centred under the titles.
void drawItem(const MenuDefinition& def, const MenuFrame& f, int i, bool current) {
  const int width = f.right - f.left - 1;
  // Centres the widest item within width - 2 and adds one column, so at least one space always
  // precedes an item. Example: width 20 with a widest item of 10 gives (20-2-10)/2 + 1 = 5 spaces.
  const int indent = std::max(0, (width - 2 - itemsWidth(def)) / 2) + 1;
  std::string line(static_cast<std::size_t>(indent), ' ');
  // The text is cut so the last inner column stays blank, and the resize below pads the line to
  // the full width, so the highlight bar spans the whole row.
  line += cutView(itemText(def, i), static_cast<std::size_t>(std::max(0, width - indent - 1)));
  line.resize(static_cast<std::size_t>(width), ' ');
  // Colour index 3 (slot 4) marks the current item; index 1 (slot 2) is used for the others.
  write(f.left + 1, itemRow(f, def, i), def.colours[current ? 3 : 1], line);
}

void drawMenu(const MenuDefinition& def, const MenuFrame& f, int current) {
  const MenuColourSlot& frame = def.colours[0];
  const MenuColourSlot& body = def.colours[1];
  // drawBox takes no colours, so the frame colour goes into the console's text attribute first;
  // the body colour is set next for the writes that follow.
  console().textAttr = makeAttr(frame.foreground, frame.background);
  drawBox(Double, Rect{f.left, f.top, f.right, f.bottom});
  console().textAttr = makeAttr(body.foreground, body.background);
  clearArea(Rect{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1}, body.foreground, body.background);
  const int width = f.right - f.left - 1;
  const int titles = titleCount(def);
  for (int i = 0; i < titles; ++i) {
    const std::string_view text = cutView(titleText(def, i), static_cast<std::size_t>(width));
    // Odd leftover columns go to the right. Example: width 20 and a 7-character title give (13)/2
    // = 6, so the title starts at left + 7.
    const int col = f.left + 1 + (width - static_cast<int>(text.size())) / 2;
    // The first title uses the frame colour and the others use slot 3; an empty title is skipped
    // but still takes its row.
    if (!text.empty()) write(col, f.top + 1 + i, def.colours[i == 0 ? 0 : 2], text);
  }
  if (titles > 0) {
    // The rule starts and ends on the frame's side columns, so its end pieces join the double
    // sides.
    std::string rule(1, static_cast<char>(RuleLeft));
    rule += std::string(static_cast<std::size_t>(width), static_cast<char>(RuleLine));
    rule += static_cast<char>(RuleRight);
    write(f.left, f.top + 1 + titles, frame, rule);
  }
  for (int i = 0; i < itemCount(def); ++i) drawItem(def, f, i, i == current);
  drawShadow(f);
}

// The first character of an item that is not a space, upper-cased; 0 for a blank item.
char leadingLetter(std::string_view item) {
  const std::size_t at = item.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  // Upper-cases through the same routine pickItem uses for the typed key, so the two compare
  // alike.
  return upperSpanish(item.substr(at, 1))[0];
}

// Runs the keys; the chosen item (0-based), or -1 when the menu is left without a choice.
int pickItem(MenuDefinition& def, const MenuFrame& f, int current) {
  const int count = itemCount(def);
  for (;;) {
    const int key = readKey();
    int next = current;
    if (key == KeyEsc) return -1;
    // Enter on a menu without items gives -1, so the caller sees the same 0 as after Esc.
    if (key == KeyEnter) return count > 0 ? current : -1;
    // With no items only Esc and Enter act; this also keeps the modulo by count below from
    // dividing by zero.
    if (count == 0) continue;
    if (key == KeyUp) {
      next = current == 0 ? count - 1 : current - 1;
    } else if (key == KeyDown) {
      next = current == count - 1 ? 0 : current + 1;
    } else if (key == KeyHome) {
      next = 0;
    } else if (key == KeyEnd) {
      next = count - 1;
    } else if (key > 0 && key < 256 && key != ' ') {
      const char letter = upperSpanish(std::string(1, static_cast<char>(key)))[0];
      int matches = 0;
      int first = -1;
      // Scans the items after the current one and wraps round, ending on the current item itself,
      // so `first` is the next match after it. Example: with 5 items and current 3, the order is
      // 4, 0, 1, 2, 3.
      for (int step = 1; step <= count; ++step) {
        const int i = (current + step) % count;
        if (leadingLetter(itemText(def, i)) != letter) continue;
        if (first < 0) first = i;
        ++matches;
      }
      // A single match is highlighted and returned at once, with no Enter needed.
      if (matches == 1) {
        drawItem(def, f, current, false);
        drawItem(def, f, first, true);
        return first;
      }
      // With several matches the key only moves the highlight to the next one.
      if (matches > 1) next = first;
    }
    if (next != current) {
      drawItem(def, f, current, false);
      drawItem(def, f, next, true);
      current = next;
    }
  }
}

}  // namespace

void setMenuColour(std::uint8_t foreground, std::uint8_t background, std::uint8_t tag,
                   MenuColourSlot& slot) {
  slot.foreground = foreground;
  slot.background = background;
  slot.tag = tag;
}

void setMenuPosition(int column, int row, std::uint8_t tag, MenuPositionSlot& slot) {
  // Clamped to the screen before narrowing, so the value always fits the byte and lies on screen.
  slot.column = static_cast<std::uint8_t>(std::clamp(column, 1, ScreenColumns));
  slot.row = static_cast<std::uint8_t>(std::clamp(row, 1, ScreenRows));
  slot.tag = tag;
}

MenuFrame menuFrame(const MenuDefinition& def) {
  const int width = innerWidth(def) + 2;
  const int titles = titleCount(def);
  const int height = 2 + titles + (titles > 0 ? 1 : 0) + itemCount(def);
  MenuFrame f;
  // Moves the frame left or up until it fits. The largest frame, 80 wide and 17 high, still leaves
  // the clamp range non-empty.
  f.left = std::clamp<int>(def.position.column, 1, ScreenColumns - width + 1);
  f.top = std::clamp<int>(def.position.row, 1, LowestMenuRow - height + 1);
  f.right = f.left + width - 1;
  f.bottom = f.top + height - 1;
  return f;
}

void runMenu(std::uint8_t& /*spare*/, std::uint8_t& choice, MenuDefinition& def) {
  // This setting is not undone on return; the caller restores the output mode.
  toolkit().directVideo = !def.useVideoBios;

  // The guard records these console settings here; guard.restore() at the end puts them back.
  ConsoleGuard guard(KeepWindow | KeepTextAttr | KeepCursorPosition | KeepCursorVisibility);
  hideCursor();

  const MenuFrame f = menuFrame(def);
  const ShadowedArea area = coveredArea(f);
  // A full-screen window makes the frame coordinates absolute screen coordinates for the save and
  // draw calls.
  setWindow(FullScreen);
  saveRect(Rect{area.left, area.top, area.right, area.bottom}, def.workArea.data());

  const int count = itemCount(def);
  int current = def.workArea[LastChoiceByte];
  // The stored value is 1-based. A 0, or a value past the current item count, falls back to the
  // first item.
  current = current >= 1 && current <= count ? current - 1 : 0;
  drawMenu(def, f, current);
  const int picked = pickItem(def, f, current);
  // -1 becomes 0, the "no choice" answer.
  choice = static_cast<std::uint8_t>(picked + 1);
  // Leaving with Esc keeps the remembered item from the previous choice.
  if (picked >= 0) def.workArea[LastChoiceByte] = choice;

  setWindow(FullScreen);
  // The window is reset again because drawing may have changed it, so the restore uses the same
  // absolute rectangle as the save.
  restoreRect(Rect{area.left, area.top, area.right, area.bottom}, def.workArea.data());
  guard.restore();
}

}  // namespace kavix
