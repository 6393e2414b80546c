// The program's own way of using the menu component: every menu of the program has the same
// first title line, colours from the display and the run options, and its drawing path from the
// settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "services/menu_component.h"

namespace kavix {

// Fills `def` as every menu of the program does, in the program's calling order: titles
// kavixTitle() and `title` (count 2), the items (at most 10, each cut to 60), the position,
// option bytes 6, 1 and 1, useVideoBios := not the settings' (`s`) directVideo, option flags false, and
// colour slots 1..4: 15 on 1, 10 on 1, 2 on 1, 14 on 5 on a colour display with colour allowed;
// 15 on 7, 0 on 7, 0 on 7, 15 on 0 otherwise.
// The colour test reads the run options' (`run`) colourAllowed.
void fillProgramMenu(MenuDefinition& def, const SystemSettings& s, const RunOptions& run, std::string_view title,
                     const std::vector<std::string>& items, int column, int row);

// A menu's items from its row of the texts' table.
template <std::size_t N>
std::vector<std::string> menuItems(const std::string_view (&items)[N]) {
  return std::vector<std::string>(std::begin(items), std::end(items));
}

// Shows the menu the program's way and returns the choice: the screen-output mode remembered,
// runMenu, the mode put back.
std::uint8_t runProgramMenu(MenuDefinition& def);

}  // namespace kavix
