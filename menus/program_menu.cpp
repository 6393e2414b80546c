/*
 * Builds and shows menus in one common form. fillProgramMenu writes titles, items, position,
 * option values and one of two colour sets into a MenuDefinition, and runProgramMenu hands that
 * definition to runMenu and keeps the toolkit's directVideo setting across the call.
 */
#include "menus/program_menu.h"

#include <algorithm>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/version.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"

namespace kavix {

namespace {

// Keeps at most `width` leading characters; shorter text comes back whole, e.g. an 80-character
// item cut to a width of 60 keeps its first 60.
std::string_view cutView(std::string_view text, std::size_t width) {
  return text.substr(0, std::min(text.size(), width));
}

}  // namespace

void fillProgramMenu(MenuDefinition& def, const SystemSettings& s, const RunOptions& run, std::string_view title,
                     const std::vector<std::string>& items, int column, int row) {
  // The arrays are emptied first, so slots beyond the counts keep no text from an earlier use of
  // `def`.
  def.titles = {};
  def.titles[0] = kavixTitle();
  def.titles[1] = std::string(cutView(title, MenuTitleWidth));
  def.titleCount = 2;
  def.items = {};
  // Items beyond the slot count are dropped, e.g. 12 items with 10 slots give an itemCount of 10.
  const std::size_t count = std::min(items.size(), MenuItemSlots);
  for (std::size_t i = 0; i < count; ++i) def.items[i] = std::string(cutView(items[i], MenuItemWidth));
  def.itemCount = static_cast<std::uint8_t>(count);
  setMenuPosition(column, row, MenuPositionTag, def.position);
  def.optionByte1 = 6;
  def.optionByte2 = 1;
  def.optionByte3 = 1;
  def.useVideoBios = !s.directVideo;
  def.optionFlag1 = false;
  def.optionFlag2 = false;
  if (isColorDisplay() && run.colourAllowed) {
    setMenuColour(White, Blue, MenuColourTag, def.colours[0]);
    setMenuColour(LightGreen, Blue, MenuColourTag, def.colours[1]);
    setMenuColour(Green, Blue, MenuColourTag, def.colours[2]);
    setMenuColour(Yellow, Magenta, MenuColourTag, def.colours[3]);
  } else {
    setMenuColour(White, LightGrey, MenuColourTag, def.colours[0]);
    setMenuColour(Black, LightGrey, MenuColourTag, def.colours[1]);
    setMenuColour(Black, LightGrey, MenuColourTag, def.colours[2]);
    setMenuColour(White, Black, MenuColourTag, def.colours[3]);
  }
}

std::uint8_t runProgramMenu(MenuDefinition& def) {
  // directVideo is read before runMenu and written back after it, so the menu leaves that setting
  // as it found it.
  const bool directVideo = toolkit().directVideo;
  // Only `choice` is returned; whatever runMenu puts in `spare` is dropped.
  std::uint8_t spare = 0;
  std::uint8_t choice = 0;
  runMenu(spare, choice, def);
  toolkit().directVideo = directVideo;
  return choice;
}

}  // namespace kavix
