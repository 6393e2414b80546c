// The pop-up menu component: a framed menu of one-line items over the desktop, from which the
// user picks one item; the answer is the item's number (1 for the first), or 0 when the menu was
// left with Esc. Every menu of the program fills one MenuDefinition once and runs it as often as
// it is to be shown; the component saves the screen under the menu and puts it back on return,
// so a caller never clears a menu itself.
//
// Layout: the frame's top-left corner at the position slot; the title lines centred at the top,
// a rule under them, then the items, one a row, as a block centred under the titles. The frame
// is as wide as the longest title or item with a space either side; a menu that would leave the
// screen is moved back onto it (it never covers row 25, so console writes never scroll the
// screen). A shadow two columns wide and one row deep (attribute 08h over the characters beneath)
// falls to its right and below.
//
// Colour slots: 1 the frame, the rule and the first title line, 2 the items and the menu's
// background, 3 the other title lines, 4 the current item.
//
// Keys: Up / Down move the current item (wrapping at both ends), Home / End go to the first and
// the last item, Enter chooses the current item, Esc leaves with 0. A letter chooses at once the
// one item whose text starts with it (leading spaces ignored, no regard to case, accented
// small letters matching their capitals); when several items start with it, the letter moves the
// current item to the next of them and chooses nothing. Other keys are ignored.
//
// runMenu draws on the path chosen by `useVideoBios` (toolkit().directVideo := !useVideoBios) and
// leaves that choice in force: the caller puts the screen-output mode back (runProgramMenu does).
// The console's window, textAttr, cursor position and cursor visibility are as they were.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavix {

inline constexpr std::size_t MenuTitleLines = 4;
inline constexpr std::size_t MenuTitleWidth = 80;  // a longer title is cut
inline constexpr std::size_t MenuItemSlots = 10;
inline constexpr std::size_t MenuItemWidth = 60;  // a longer item is cut
inline constexpr std::size_t MenuWorkAreaSize = 4000;

// The constants the menus pass with a colour and with a position (they tag the slot's kind).
inline constexpr std::uint8_t MenuColourTag = 20;
inline constexpr std::uint8_t MenuPositionTag = 24;

struct MenuColourSlot {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  std::uint8_t tag = 0;
};

struct MenuPositionSlot {
  std::uint8_t column = 1;  // 1-based, top-left corner of the frame
  std::uint8_t row = 1;
  std::uint8_t tag = 0;
};

// The description of one menu. The option bytes and flags are part of the menus' calling
// convention (every menu sets 6, 1, then 1, and false, false); the component reads no meaning
// into them.
struct MenuDefinition {
  std::array<std::string, MenuTitleLines> titles;  // at most 80 characters each
  std::uint8_t titleCount = 0;                     // lines used, 0..4
  std::array<std::string, MenuItemSlots> items;    // at most 60 characters each
  std::uint8_t itemCount = 0;                      // items used, 0..10
  std::uint8_t optionByte1 = 0;
  std::uint8_t optionByte2 = 0;
  std::array<MenuColourSlot, 4> colours;           // slots 1..4 at indexes 0..3
  MenuPositionSlot position;
  std::uint8_t optionByte3 = 0;
  // Draw through the video BIOS and the console driver instead of straight into video memory.
  bool useVideoBios = false;
  // The component's own: the cells under the menu while it is shown, and (last byte) the item
  // chosen last, which is the current item when the menu shows again.
  std::array<std::uint8_t, MenuWorkAreaSize> workArea{};
  bool optionFlag1 = false;
  bool optionFlag2 = false;
};

// Fills a colour slot; `tag` is the constant 20 of the menus.
void setMenuColour(std::uint8_t foreground, std::uint8_t background, std::uint8_t tag,
                   MenuColourSlot& slot);

// Fills the position slot: 1-based column and row of the frame's top-left corner; `tag` is the
// constant 24 of the menus.
void setMenuPosition(int column, int row, std::uint8_t tag, MenuPositionSlot& slot);

// Shows the menu and lets the user pick: `choice` gets the item's number, or 0 after Esc (or
// Enter on a menu without items). `spare` is neither read nor written.
void runMenu(std::uint8_t& spare, std::uint8_t& choice, MenuDefinition& def);

// Where runMenu draws `def` (frame corners, shadow not included), after moving it onto the
// screen. For tests and for callers that place things beside a menu.
struct MenuFrame {
  int left = 1, top = 1, right = 1, bottom = 1;
};
MenuFrame menuFrame(const MenuDefinition& def);

}  // namespace kavix
