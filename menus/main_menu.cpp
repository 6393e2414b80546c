/*
 * Drives the main menu loop, which dispatches to the results, configuration and history menus. It
 * returns to the caller only when a sub-menu leaves a scan request or a save request in
 * RunOptions. Choosing Quit instead draws the credits screen and ends the program. Each visit to
 * the configuration menu gets a fresh ConfigurationMenuState carrying the driver's own-file
 * question.
 */
#include "menus/main_menu.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/texts.h"
#include "records/version.h"
#include "menus/configuration_menu.h"
#include "menus/history_menu.h"
#include "platform/pc/console.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"
#include "menus/program_menu.h"

namespace kavix {

namespace {

constexpr std::uint8_t ColourDesktop = makeAttr(Green, Cyan);
constexpr std::uint8_t PlainDesktop = PlainAttr;
constexpr int DesktopBottomRow = 24;

constexpr std::uint8_t Shade = 0xB1;      // ▒
constexpr std::uint8_t UpperHalf = 0xDF;  // ▀
constexpr std::uint8_t CreditsShadowAttr = ShadowAttr;
constexpr std::uint8_t CreditsFrameAttr = makeAttr(White, Black);
constexpr std::uint8_t CreditsTextAttr = makeAttr(Cyan, Black);
constexpr std::uint8_t CreditsNoticeAttr = makeAttr(LightCyan, Black);
constexpr std::size_t CreditsNoticeWidth = 35;

enum MainChoice : std::uint8_t { ChooseResults = 1, ChooseConfigure = 2, ChooseHistory = 3, ChooseQuit = 4 };
enum ResultsChoice : std::uint8_t { WriteOnFile = 1, PrintResults = 2, ViewResults = 3, BackToMain = 4 };

// Pads `text` to `width`, with the odd space on the right. Example: "abc" in 7 gives left = 2 and
// "  abc  ". A text longer than the width is cut to it, and left is then 0.
std::string centredIn(std::string_view text, std::size_t width) {
  std::string line(text.substr(0, std::min(text.size(), width)));
  const std::size_t left = (width - line.size()) / 2;
  line.insert(0, left, ' ');
  line.resize(width, ' ');
  return line;
}

void dimDesktop(std::uint8_t attr) { setRectAttr(Rect{1, 1, ScreenColumns, DesktopBottomRow}, attr); }

}  // namespace

std::string noticeLine(bool english) { return std::string(textsFor(english).noticeLine); }

void mainMenu(SystemSettings& s, RunOptions& run, OwnFileQuestion namesOwnFile) {
  // Colour is used only when both the display and the run options allow it; the choice is stored
  // in RunOptions, where every sub-menu reads it.
  run.desktopAttribute = isColorDisplay() && run.colourAllowed ? ColourDesktop : PlainDesktop;
  const std::uint8_t dim = dimAttribute(run.desktopAttribute);
  run.scanRequest = NoScan;
  dimDesktop(dim);

  const bool english = s.english;
  MenuDefinition menu;
  fillProgramMenu(menu, s, run, noticeLine(english), menuItems(textsFor(english).mainItems), MainMenuColumn, MainMenuRow);

  std::uint8_t choice = 0;
  do {
    choice = runProgramMenu(menu);
    switch (choice) {
      case ChooseResults:
        resultsMenu(s, run);
        break;
      case ChooseConfigure: {
        // A fresh state per visit, so the changed flag starts clear and the own-file question is
        // always the driver's current one.
        ConfigurationMenuState configuration{.namesOwnFile = namesOwnFile};
        configurationMenu(s, run, configuration);
        break;
      }
      case ChooseHistory:
        historyMenu(s, run);
        break;
      default:
        break;
    }
  } while (choice != ChooseQuit && run.scanRequest == NoScan && !run.saveRequested);

  if (choice == ChooseQuit) showCreditsAndEnd(s, run);
}

void resultsMenu(const SystemSettings& s, RunOptions& run) {
  dimDesktop(dimAttribute(run.desktopAttribute));
  run.scanRequest = NoScan;

  const bool english = s.english;
  MenuDefinition menu;
  fillProgramMenu(menu, s, run, noticeLine(english), menuItems(textsFor(english).resultsItems), ResultsMenuColumn,
                  ResultsMenuRow);

  std::uint8_t choice = 0;
  // Repeats until the result is one of the four items (1 to 4).
  do choice = runProgramMenu(menu);
  while (choice < WriteOnFile || choice > BackToMain);

  if (choice != BackToMain) {
    run.outputToFile = choice == WriteOnFile;
    run.outputToPrinter = choice == PrintResults;
    // Example: Print Results (2) gives outputToPrinter true, outputToFile false and ScanToPrinter.
    run.scanRequest = choice == WriteOnFile    ? ScanToFile
                      : choice == PrintResults ? ScanToPrinter
                                               : ScanToScreen;
    // Call lists are switched off only when the results are viewed on screen.
    run.callListsEnabled = choice != ViewResults;
    // A scan request clears any pending save request, so the caller sees only the scan.
    run.saveRequested = false;
    run.automaticMode = false;
  }
  dimDesktop(run.desktopAttribute);
}

void showCreditsAndEnd(const SystemSettings& s, const RunOptions& run) {
  const bool english = s.english;
  const std::uint8_t dim = dimAttribute(run.desktopAttribute);
  ConsoleState& con = console();

  dimDesktop(dim);
  setWindow(FullScreen);
  gotoXY(1, 2);
  con.textAttr = dim;
  writeLine(repeatChar(Shade, 8) + repeatChar(UpperHalf, 34));
  writeLine(repeatChar(Shade, 7) + "         " + kavixTitle() + "         ");
  writeLine(repeatChar(Shade, 7) + centredIn(noticeLine(english), CreditsNoticeWidth));
  writeLine(repeatChar(Shade, 7) + " " + repeatChar('_', 34));

  // The shade is filled offset down and right from the frame drawn next (5,5 to 75,16), so it
  // shows as a shadow along the right and bottom edges.
  setWindow(8, 7, 76, 17);
  fillWindow(Shade, CreditsShadowAttr);

  con.textAttr = CreditsFrameAttr;
  setWindow(FullScreen);
  drawBox(Single, Rect{5, 5, 75, 16});

  setWindow(6, 6, 74, 15);
  clearWindow();
  con.textAttr = CreditsTextAttr;
  writeLine();
  const Texts& texts = textsFor(english);
  writeCenteredLine(texts.trademark);
  con.textAttr = CreditsNoticeAttr;
  writeCenteredLine(noticeLine(english));
  writeLine();
  con.textAttr = CreditsTextAttr;
  writeCenteredLine(texts.toolsIntro);
  writeLine();
  writeCenteredLine(texts.tools1);
  writeCenteredLine(texts.tools2);

  // Rows 19 to the bottom are cleared in the plain attribute, leaving a clean area for the prompt
  // that follows the program's end.
  setWindow(1, 19, ScreenColumns, ScreenRows);
  con.textAttr = PlainAttr;
  clearWindow();

  setWindow(FullScreen);
  gotoXY(1, 20);
  endProgram(0);
}

}  // namespace kavix
