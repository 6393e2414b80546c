// The history menu: one switch, whether the next scan starts the history files afresh so that the
// transfers of every call in the mailer log are recorded again (rescanLog, the flag option /R
// sets). The menu neither scans nor stores anything.
#pragma once

#include <string>

#include "records/run_options.h"
#include "records/system_settings.h"

namespace kavix {

// Top-left corner (column, row) of the menu.
inline constexpr int HistoryMenuColumn = 20;
inline constexpr int HistoryMenuRow = 8;

// The switch item: its label, kept to 20 characters (the English label loses its final space),
// followed by " ON" or "OFF".
std::string rescanItemText(bool english, bool rescanLog);

// In the language of the settings `s`: dims the desktop (run.scanRequest := 0) and runs the menu until "Main Menu": the first item flips
// rescanLog and the menu shows again with the new state. The desktop gets its own colours back.
void historyMenu(const SystemSettings& s, RunOptions& run);

}  // namespace kavix
