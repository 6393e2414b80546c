// The top of the menu tree: the main menu, from which the user asks for results (the results
// menu), opens the configuration and history menus, or leaves the program through the closing
// credits screen; and the results menu, which chooses where a scan's results go.
//
// The main menu returns to the driver only with work for it: a scan (scanRequest set by the
// results menu) or settings to store (saveRequested set by the configuration menu). Quitting
// never returns: the credits screen ends the program with status 0.
#pragma once

#include <string>

#include "menus/configuration_menu.h"
#include "records/run_options.h"
#include "records/system_settings.h"

namespace kavix {

// Positions (column, row of the top-left corner) of the two menus.
inline constexpr int MainMenuColumn = 10;
inline constexpr int MainMenuRow = 3;
inline constexpr int ResultsMenuColumn = 20;
inline constexpr int ResultsMenuRow = 5;

// The notice line: the second title line of both menus and a line of the credits screen, in the
// language asked for (at most 35 characters).
std::string noticeLine(bool english);

// In the language of the settings `s` (which the configuration menu may change), with the run
// options `run`: sets desktopAttribute, dims the desktop and runs the main menu until a scan is requested, the
// settings are to be stored, or Quit is chosen (which shows the credits and ends the program).
// `namesOwnFile` is the driver's answer to "is this one of the program's own files?" for the
// configuration menus (none: no name is).
void mainMenu(SystemSettings& s, RunOptions& run, OwnFileQuestion namesOwnFile = nullptr);

// Dims the desktop and runs the results menu until one of its items is chosen: Write on File,
// Print Results and View Results set the output flags and scanRequest (3, 2, 1); Main Menu
// leaves scanRequest 0. The desktop gets its own attribute back.
void resultsMenu(const SystemSettings& s, RunOptions& run);

// The closing screen: the shaded title lines, the framed credits box with its shadow, the bottom
// rows cleared, the cursor on row 20; then the program ends with status 0.
[[noreturn]] void showCreditsAndEnd(const SystemSettings& s, const RunOptions& run);

}  // namespace kavix
