// Main menu and results menu: the flags each results choice sets, the ways back to the main menu,
// the dimmed desktop, the item texts in both languages, and Quit through the credits screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "screen/menu_test_support.h"
#include "menus/main_menu.h"
#include "platform/pc/bios.h"
#include "screen/keyboard_cursor.h"
#include "support/program_state.h"

namespace kavix::screentest {
namespace {

using kavix::testsupport::testRun;
using namespace bioskey;
using Keys = std::vector<std::uint16_t>;

// Each test's desktop is the shaded desktop as SetUp draws it; tests that loop over cases call
// SetUp again to start each case afresh.
class MainMenuTest : public MenuScreenTest {
 protected:
  void SetUp() override {
    MenuScreenTest::SetUp();
    drawShadedDesktop();
    desktop = ExpectedScreen::current();
  }
  ExpectedScreen desktop;
};

// Column of the text in the row, 0 when it is not there.
int columnOf(int row, std::string_view utf8) {
  // cp437 turns the UTF-8 text into the screen's bytes, so the match is byte for byte; find gives
  // a 0-based index, hence the + 1 for a 1-based column, which leaves 0 free to mean not found.
  const std::size_t at = screenRowText(row).find(cp437(utf8));
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

TEST_F(MainMenuTest, ResultsChoicesSetTheRunFlags) {
  struct Case {
    const char* name;
    Keys keys;
    bool outputToFile, outputToPrinter;
    int scanRequest;
    bool callListsEnabled;
  };
  // Enter opens Results, the first main item, and a second Enter or a letter picks within it:
  // Write on File sets scanRequest 3, Print Results 2 and View Results 1, and only View Results
  // turns callListsEnabled off.
  const std::vector<Case> cases = {
      {"Write on File", {Enter, Enter}, true, false, 3, true},
      {"Print Results", {Enter, Down, Enter}, false, true, 2, true},
      {"View Results", {ch('r'), ch('v')}, false, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    testRun().settings.english = true;
    RunOptions& run = testRun().options;
    // Each flag starts opposite to what the case expects, so a flag the choice failed to set would
    // fail the check; automaticMode starts true to show that every results choice clears it.
    run.outputToFile = !c.outputToFile;
    run.outputToPrinter = !c.outputToPrinter;
    run.callListsEnabled = !c.callListsEnabled;
    run.automaticMode = true;
    scriptKeys(c.keys);
    mainMenu(testRun().settings, testRun().options);
    EXPECT_EQ(run.outputToFile, c.outputToFile);
    EXPECT_EQ(run.outputToPrinter, c.outputToPrinter);
    EXPECT_EQ(run.scanRequest, c.scanRequest);
    EXPECT_EQ(run.callListsEnabled, c.callListsEnabled);
    EXPECT_FALSE(run.saveRequested);
    EXPECT_FALSE(run.automaticMode);
    // No key left means mainMenu returned on the results choice itself, reading nothing more.
    EXPECT_EQ(scriptedKeysLeft(), 0u);
    EXPECT_TRUE(screenIs(desktop)) << "the results menu gives the desktop its own colours back";
  }
}

TEST_F(MainMenuTest, MainMenuItemOfTheResultsMenuGoesBackWithoutAScan) {
  testRun().settings.english = true;
  RunOptions& run = testRun().options;
  run.automaticMode = true;
  run.callListsEnabled = true;
  // End moves to the results menu's last item, Main Menu; the screen is checked while the main
  // menu waits for its next key.
  runUntilWaiting({Enter, End, Enter}, [] { mainMenu(testRun().settings, testRun().options); });
  EXPECT_EQ(run.scanRequest, 0);
  EXPECT_TRUE(run.outputToFile);
  EXPECT_FALSE(run.outputToPrinter);
  EXPECT_TRUE(run.callListsEnabled);
  EXPECT_TRUE(run.automaticMode);
  EXPECT_GT(columnOf(10, "Quit to DOS"), 0) << "the main menu shows again";
  // 0x32 is the desktop's own colour, not the dimmed 2 seen when the main menu first opens, so
  // after the results menu the main menu shows over the undimmed desktop.
  EXPECT_EQ(cellAttr(1, 1), 0x32) << "over the desktop in its own colours";
}

TEST_F(MainMenuTest, NoChoiceShowsTheSameMenuAgain) {
  testRun().settings.english = true;
  // Esc in either menu shows that same menu again: Esc on the main menu, Enter into Results, two
  // Escs there, and v still finds View Results.
  scriptKeys({Esc, Enter, Esc, Esc, ch('v')});
  mainMenu(testRun().settings, testRun().options);
  EXPECT_EQ(testRun().options.scanRequest, 1);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
}

TEST_F(MainMenuTest, ConfigureAndHistoryOpenTheirMenusAndComeBack) {
  testRun().settings.english = true;
  // Configure, its Main Menu item; Historial, its Main Menu item; then Results, Write on File.
  scriptKeys({Down, Enter, End, Enter, Down, Enter, Down, Enter, ch('r'), ch('w')});
  // The second Down starts from Configure, the item chosen last, so it lands on Historial; the
  // Down inside the history menu reaches that menu's Main Menu item.
  mainMenu(testRun().settings, testRun().options);
  EXPECT_EQ(testRun().options.scanRequest, 3);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
}

TEST_F(MainMenuTest, ReturnsOnceSettingsAreToBeStored) {
  // A scanRequest set beforehand shows that storing the settings clears it; mainMenu returns as
  // soon as saveRequested is set, with no key left over.
  testRun().options.scanRequest = 3;
  // Configure, then Store Configuration (the fourth item) with nothing changed.
  scriptKeys({Down, Enter, Down, Down, Down, Enter});
  mainMenu(testRun().settings, testRun().options);
  EXPECT_TRUE(testRun().options.saveRequested);
  EXPECT_EQ(testRun().options.scanRequest, 0);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
}

TEST_F(MainMenuTest, DimsTheDesktopBehindTheMenu) {
  struct Case {
    const char* name;
    bool mono, colourAllowed;
    std::uint8_t desktopAttribute, dim;
  };
  // desktopAttribute starts at 0x55 and mainMenu replaces it, with 0x32 on a colour display with
  // colours allowed and 0x07 otherwise; dim is dimAttribute's value for that, 0x32 giving 2 and
  // 0x07 giving 7.
  const Case cases[] = {
      {"colour display", false, true, 0x32, 2},
      {"colours not allowed", false, false, 0x07, 7},
      {"monochrome display", true, true, 0x07, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    keyboardCursor().forceMono = c.mono;
    testRun().options.colourAllowed = c.colourAllowed;
    testRun().options.desktopAttribute = 0x55;
    runUntilWaiting({}, [] { mainMenu(testRun().settings, testRun().options); });
    EXPECT_EQ(testRun().options.desktopAttribute, c.desktopAttribute);
    // The four corners and two inner cells of rows 1 to 24 all hold the shade character in the dim
    // colour, while row 25 keeps attribute 0.
    for (auto [col, row] : {std::pair{1, 1}, {80, 1}, {1, 24}, {80, 24}, {9, 3}, {45, 12}}) {
      EXPECT_EQ(cellChar(col, row), 0xB1) << col << "," << row;
      EXPECT_EQ(cellAttr(col, row), c.dim) << col << "," << row;
    }
    EXPECT_EQ(cellAttr(1, 25), 0x00) << "the bottom row is not part of the desktop";
    EXPECT_EQ(cellChar(10, 3), 0xC9) << "the menu's corner at column 10, row 3";
  }
}

TEST_F(MainMenuTest, ItemTextsInBothLanguages) {
  struct Case {
    bool english;
    std::vector<std::string> main, results;
    int resultsColumn;  // the item block is centred
  };
  const Case cases[] = {
      {true,
       {"   Results   ", "  Configure  ", "  Historial  ", " Quit to DOS "},
       {"Write on File", "Print Results", "View Results ", "  Main Menu  "},
       29},
      {false,
       {" Resultados ", " Configurar ", " Historial  ", "   Quitar   "},
       {" Volcar a  Fichero ", "Imprimir Resultados", "  Ver  Resultados  ", "  Menú Principal   "},
       26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english ? "English" : "Spanish");
    SetUp();
    testRun().settings.english = c.english;
    runUntilWaiting({}, [] { mainMenu(testRun().settings, testRun().options); });
    // With the main menu open, the version title is on row 4 from column 18 and the items are on
    // rows 7 to 10 from column 19, each with one space either side.
    EXPECT_EQ(columnOf(4, "K a v i x  v1.14"), 18);
    EXPECT_EQ(columnOf(5, noticeLine(c.english)), 12);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(columnOf(7 + i, " " + c.main[i] + " "), 19) << c.main[i];

    // A fresh run again, so that Enter on the first item opens the results menu, whose titles are
    // drawn two rows lower and ten columns further right than the main menu's.
    SetUp();
    testRun().settings.english = c.english;
    runUntilWaiting({Enter}, [] { mainMenu(testRun().settings, testRun().options); });
    EXPECT_EQ(columnOf(6, "K a v i x  v1.14"), 28);
    EXPECT_EQ(columnOf(7, noticeLine(c.english)), 22);
    // The block is centred on one column: the English items with their spaces are 15 wide from
    // column 29, the Spanish 21 wide from column 26, and both have their middle at column 36.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(columnOf(9 + i, " " + c.results[i] + " "), c.resultsColumn) << c.results[i];
  }
}

using MainMenuOnBothPaths = OnBothPaths<MainMenuTest>;

TEST_P(MainMenuOnBothPaths, QuitEndsWithStatusZeroLeavingTheCreditsBox) {
  struct Case {
    bool english;
    std::vector<const char*> lines;  // rows 7, 10, 12 and 13 of the box
  };
  const Case cases[] = {
      {true,
       {"FrontDoor is a registered trademark of its owner.", "Kavix for Linux was built with:",
        "the GNU C++ compiler, CMake and GoogleTest,", "and draws its screens with ncursesw."}},
      {false,
       {"FrontDoor es una marca registrada de su propietario.",
        "Kavix para Linux se ha construido con:", "el compilador GNU C++, CMake y GoogleTest,",
        "y dibuja sus pantallas con ncursesw."}},
  };
  // GetParam picks one of the two screen output paths, and both must leave the same credits
  // screen.
  const bool direct = GetParam();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.english ? "English, " : "Spanish, ") << pathName(direct));
    SetUp();
    testRun().settings.english = c.english;
    scriptKeys({End, Enter});
    // End then Enter chooses Quit to DOS; exitStatusOf runs mainMenu to its exit and gives the
    // status, which must be 0, with no save or scan asked for.
    EXPECT_EQ(exitStatusOf([] { mainMenu(testRun().settings, testRun().options); }), 0);
    EXPECT_FALSE(testRun().options.saveRequested);
    EXPECT_EQ(testRun().options.scanRequest, 0);

    const std::string notice = noticeLine(c.english);
    std::string rule;
    for (int i = 0; i < 69; ++i) rule += "─";
    ExpectedScreen expected = desktop;
    // The whole desktop is dimmed to 0x02, with the top of the main menu still on rows 2 to 5, the
    // credits box from column 5 to 75 and row 5 to 16, and rows 19 to 25 blanked. The 0x08 shaded
    // block sits three columns right and two rows down of the box, so only its right and bottom
    // edges show.
    expected.attrs(1, 1, 80, 24, 0x02)
        .text(1, 2, "▒▒▒▒▒▒▒▒▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀", 0x02)
        .text(1, 3, "▒▒▒▒▒▒▒         K a v i x  v1.14         ", 0x02)
        .text(1, 4, "▒▒▒▒▒▒▒   " + notice + "   ", 0x02)
        .text(1, 5, "▒▒▒▒▒▒▒ __________________________________", 0x02)
        .fill(8, 7, 76, 17, 0xB1, 0x08)
        .text(5, 5, "┌" + rule + "┐", 0x0F)
        .text(5, 16, "└" + rule + "┘", 0x0F)
        .column(5, 6, "││││││││││", 0x0F)
        .column(75, 6, "││││││││││", 0x0F)
        .fill(6, 6, 74, 15, ' ', 0x0F)
        .fill(1, 19, 80, 25, ' ', 0x07);
    auto centred = [&](int row, std::string_view utf8, std::uint8_t attr) {
      const int length = static_cast<int>(cp437(utf8).size());
      // Lines are centred in the 68 columns after column 6: the 31-character "Kavix for Linux was
      // built with:" starts at 6 + (68 - 31) / 2 = 24.
      expected.text(6 + (68 - length) / 2, row, utf8, attr);
    };
    centred(7, c.lines[0], 0x03);
    centred(8, notice, 0x0B);
    centred(10, c.lines[1], 0x03);
    centred(12, c.lines[2], 0x03);
    centred(13, c.lines[3], 0x03);
    EXPECT_TRUE(screenIs(expected));
    // The cursor is left at column 1, row 20, the top of the blanked rows.
    EXPECT_EQ(cursorAt(), std::make_pair(1, 20));
  }
}

// Bool runs each test once with false and once with true, and screenPathName names the two runs.
INSTANTIATE_TEST_SUITE_P(Screen, MainMenuOnBothPaths, ::testing::Bool(), screenPathName);

}  // namespace
}  // namespace kavix::screentest
