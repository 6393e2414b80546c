/*
 * Runs the history menu, a two-item loop that flips run.rescanLog and rebuilds the switch item's
 * text before each display, so the item always shows the current state. Its language is fixed at
 * entry, and the desktop is dimmed on entry and recoloured on leaving.
 */
#include "menus/history_menu.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/texts.h"
#include "platform/pc/video_memory.h"
#include "screen/screen_save.h"
#include "menus/program_menu.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

constexpr int DesktopBottomRow = 24;
// The label is held in a text of 20 characters.
constexpr std::size_t RescanLabelWidth = 20;

enum HistoryChoice : std::uint8_t { FlipRescan = 1, BackToMain = 2 };

void colourDesktop(std::uint8_t attr) { setRectAttr(Rect{1, 1, ScreenColumns, DesktopBottomRow}, attr); }

}  // namespace

std::string rescanItemText(bool english, bool rescanLog) {
  const std::string_view label = textsFor(english).rescanLabel;
  // Both suffixes are three characters, so the item is at most 23 characters long whatever the
  // state.
  std::string item(label.substr(0, RescanLabelWidth));
  item += rescanLog ? " ON" : "OFF";
  return item;
}

void historyMenu(const SystemSettings& s, RunOptions& run) {
  colourDesktop(dimAttribute(run.desktopAttribute));
  // Opening this menu cancels any pending scan request, so returning to the main menu does not
  // start one.
  run.scanRequest = NoScan;

  const bool english = s.english;
  MenuDefinition menu;
  fillProgramMenu(menu, s, run, "h i s t o r i a l",
                  {rescanItemText(english, run.rescanLog),
                   std::string(textsFor(english).historyMainMenu)},
                  HistoryMenuColumn, HistoryMenuRow);

  std::uint8_t choice = 0;
  do {
    // Rebuilt on each pass, so a flip made by the previous choice shows at once.
    menu.items[0] = rescanItemText(english, run.rescanLog);
    choice = runProgramMenu(menu);
    if (choice == FlipRescan) run.rescanLog = !run.rescanLog;
  } while (choice != BackToMain);

  colourDesktop(run.desktopAttribute);
}

}  // namespace kavix
