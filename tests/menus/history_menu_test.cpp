// History menu: the re-scan switch item in both languages and states, each choice flipping
// rescanLog and showing the new state, the one way out, the desktop colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "screen/menu_test_support.h"
#include "menus/history_menu.h"
#include "platform/pc/bios.h"
#include "support/program_state.h"

namespace kavix::screentest {
namespace {

using kavix::testsupport::testRun;
using namespace bioskey;
using Keys = std::vector<std::uint16_t>;

// Every test starts with English settings on a freshly drawn shaded desktop, and keeps that screen
// in desktop to compare the final screen against.
class HistoryMenuTest : public MenuScreenTest {
 protected:
  void SetUp() override {
    MenuScreenTest::SetUp();
    testRun().settings.english = true;
    drawShadedDesktop();
    desktop = ExpectedScreen::current();
  }
  ExpectedScreen desktop;
};

TEST_F(HistoryMenuTest, SwitchItemTexts) {
  struct Case {
    bool english, rescan;
    std::string text;
  };
  // Both states of one language have one length, the ON word taking the columns that OFF fills:
  // the English texts are 23 characters each and the Spanish 20.
  const Case cases[] = {
      {true, true, "RE-process LOG file: ON"},  // the label loses its final space
      {true, false, "RE-process LOG file:OFF"},
      {false, true, "RE-procesar LOG:  ON"},
      {false, false, "RE-procesar LOG: OFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rescanItemText(c.english, c.rescan), c.text);
  }
}

TEST_F(HistoryMenuTest, EachChoiceFlipsTheSwitchAndTheMenuShowsTheNewState) {
  struct Case {
    const char* name;
    bool english, start;
    Keys keys;
    bool shownAfter;
    const char* item;
  };
  // Each Enter or the letter r chooses the switch item and flips rescanLog once, so off with one
  // Enter ends on, and on with two Enters ends on again; Esc chooses nothing and leaves the switch
  // as it started.
  const std::vector<Case> cases = {
      {"English, off, flipped once", true, false, {Enter}, true, " RE-process LOG file: ON "},
      {"English, on, flipped twice", true, true, {Enter, Enter}, true, " RE-process LOG file: ON "},
      {"English, on, flipped once", true, true, {ch('r')}, false, " RE-process LOG file:OFF "},
      {"Spanish, off, flipped once", false, false, {Enter}, true, " RE-procesar LOG:  ON "},
      {"Spanish, nothing chosen", false, false, {Esc, Esc}, false, " RE-procesar LOG: OFF "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp again gives each case a fresh run and desktop before its own language and switch are
    // set.
    SetUp();
    testRun().settings.english = c.english;
    testRun().options.rescanLog = c.start;
    // A nonzero scanRequest shows that the history menu clears it, whatever it was.
    testRun().options.scanRequest = 2;
    runUntilWaiting(c.keys, [] { historyMenu(testRun().settings, testRun().options); });
    EXPECT_EQ(testRun().options.rescanLog, c.shownAfter);
    EXPECT_TRUE(screenShows(cp437(c.item)));
    EXPECT_TRUE(screenShows(c.english ? "        Main Menu        " : "   Menú  Principal   "_cp));
    EXPECT_TRUE(screenShows("h i s t o r i a l"));
    EXPECT_EQ(cellChar(20, 8), 0xC9) << "the menu's corner at column 20, row 8";
    // 0x02 is dimAttribute's value for the colour desktop's 0x32, so the menu is drawn over the
    // dimmed desktop.
    EXPECT_EQ(cellAttr(1, 1), 0x02) << "the desktop is dimmed";
    EXPECT_EQ(testRun().options.scanRequest, 0);
  }
}

TEST_F(HistoryMenuTest, LeftOnlyThroughMainMenuWithTheDesktopInItsColours) {
  testRun().options.rescanLog = false;
  // Esc is no way out, since the menu shows again; Enter then flips the switch on, Down reaches
  // the Main Menu item and Enter leaves, with every key used and the desktop back in its undimmed
  // colours.
  scriptKeys({Esc, Enter, Down, Enter});
  historyMenu(testRun().settings, testRun().options);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  EXPECT_TRUE(testRun().options.rescanLog);
  EXPECT_TRUE(screenIs(desktop));
}

}  // namespace
}  // namespace kavix::screentest
