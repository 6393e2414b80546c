// The configuration menus: the configuration menu opened from the main menu, and its three
// sub-menus (tariffs, file names, miscellaneous) that give access to every stored setting.
//
// The sub-menus change the settings in memory at once, each through a data-entry dialog or the
// tariff editor; nothing reaches KAVIX.SYS until "Store Configuration" sets saveRequested, on
// which the main menu returns and the driver writes the file. When a dialog has run since the
// configuration menu was entered, storing asks "Save changes [y/n]?" first.
//
// Menus are built once per visit, in the language of that moment: a language changed in the
// miscellaneous menu shows in the menus built afterwards, while those already built (that menu,
// the configuration menu, the main menu) keep their texts until they are left. A changed screen
// mode (the Video BIOS switch) applies to the very next screen output.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "records/run_options.h"
#include "records/system_settings.h"

namespace kavix {

// Top-left corners (column, row) of the menus.
inline constexpr int ConfigurationMenuColumn = 20;
inline constexpr int ConfigurationMenuRow = 5;
inline constexpr int ConfigurationSubMenuColumn = 40;
inline constexpr int ConfigurationSubMenuRow = 10;

// The highest number of tariffs: the table holds nine and the editor has one digit key each.
// A larger number typed in the tariffs menu is taken as this.
inline constexpr std::uint8_t MaxTariffCount = 9;

// Whether a name typed in System Files names one of the program's own files (its settings,
// destination list, installation record, history files, the mailer log), which no report may be
// written over. The driver, which knows them, gives the answer.
using OwnFileQuestion = std::function<bool(std::string_view name)>;

// What the configuration menus keep while they are open: the driver hands it over (with its
// answer to the own-file question) at each visit.
struct ConfigurationMenuState {
  // A data-entry dialog or the hour editor has run since the configuration menu was entered
  // (set even when it was left with Esc and nothing changed). Cleared on entry and by
  // "Main Menu".
  bool settingsChanged = false;
  // The driver's answer to "is this one of the program's own files?"; none: no name is.
  OwnFileQuestion namesOwnFile = nullptr;
};

// Dims the desktop and runs the configuration menu until "Store Configuration" (saveRequested
// true, after the save question when something was changed) or "Main Menu" (saveRequested and
// settingsChanged false). The whole screen, the console's window and textAttr are put back.
// The settings `s` are the ones the menus edit; the run options `run` give the desktop's colour
// and take saveRequested; `state` is the menus' own (its flag cleared on entry).
void configurationMenu(SystemSettings& s, RunOptions& run, ConfigurationMenuState& state);

// Step price, seconds to connect, tax, number of tariffs (0..9), the tariff definition screen.
void tariffsSetupMenu(SystemSettings& s, const RunOptions& run, ConfigurationMenuState& state);

// The costs, outbound and inbound report file names and the printer device. A name is refused
// when it is typed, with a message in the menu's language and the name kept as it was, when it
// names one of the program's own files (the state's namesOwnFile), or, for a report, when it
// names the file of another of the three reports (the empty name, and a printer's, may stand for
// several).
void fileNamesMenu(SystemSettings& s, const RunOptions& run, ConfigurationMenuState& state);

// System name, language, and the Video BIOS switch (directVideo, shown inverted).
void miscellaneousMenu(SystemSettings& s, const RunOptions& run, ConfigurationMenuState& state);

}  // namespace kavix
