// The pop-up menu component: what it draws, the keys that choose, the screen it puts back, both
// output paths, and the program's way of filling and running a menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "screen/menu_test_support.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "screen/keyboard_cursor.h"
#include "menus/program_menu.h"
#include "screen/screen_output.h"
#include "support/program_state.h"

namespace kavix::screentest {
namespace {

using kavix::testsupport::testRun;
using namespace bioskey;

// Menus here are built by fillProgramMenu as the program builds them, then run through
// runProgramMenu with scripted keys.
class MenuComponentTest : public MenuScreenTest {
 protected:
  // A menu as the program fills one: colour display, colours allowed, direct video.
  static MenuDefinition sampleMenu(const std::vector<std::string>& items = {"One", "Two", "Three"}) {
    MenuDefinition def;
    // The menu is titled Test and has its top-left corner at column 10, row 3.
    fillProgramMenu(def, testRun().settings, testRun().options, "Test", items, 10, 3);
    return def;
  }

  static std::uint8_t choose(MenuDefinition& def, const std::vector<std::uint16_t>& keys) {
    // The keys are queued first because runProgramMenu reads them as it runs; the result is the
    // 1-based item chosen, or 0 for none.
    scriptKeys(keys);
    return runProgramMenu(def);
  }
};

TEST_F(MenuComponentTest, DrawsFrameTitlesRuleItemsAndShadowWithTheCurrentItemHighlighted) {
  drawShadedDesktop();
  ExpectedScreen expected = ExpectedScreen::current();
  // The frame is 20 columns, four more than the 16-character version title. Each title is centred
  // in the 18 inner columns, the version at 12 and Test at 11 + 7 = 18, and the items as a block,
  // where the longest, Three, puts all three at column 17. The attrs calls give the shadow its
  // colour while keeping the characters under it.
  MenuDefinition def = sampleMenu();
  runUntilWaiting({}, [&] { runProgramMenu(def); });

  // Slots: frame 15 on 1, items 10 on 1, other titles 2 on 1, current item 14 on 5.
  expected.fill(11, 4, 28, 9, ' ', 0x1A)
      .text(10, 3, "╔══════════════════╗", 0x1F)
      .column(10, 4, "║║║║║║", 0x1F)
      .column(29, 4, "║║║║║║", 0x1F)
      .text(10, 10, "╚══════════════════╝", 0x1F)
      .text(12, 4, "K a v i x  v1.14", 0x1F)
      .text(18, 5, "Test", 0x12)
      .text(10, 6, "╟──────────────────╢", 0x1F)
      .text(11, 7, "      One         ", 0x5E)
      .text(11, 8, "      Two         ", 0x1A)
      .text(11, 9, "      Three       ", 0x1A)
      .attrs(30, 4, 31, 11, 0x08)
      .attrs(12, 11, 29, 11, 0x08);
  EXPECT_TRUE(screenIs(expected));
}

TEST_F(MenuComponentTest, KeysMoveAndChoose) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> keys;
    int choice;
    std::size_t keysLeft;  // a choice made too early leaves keys unread
  };
  const std::vector<Case> cases = {
      {"Enter takes the first item", {Enter}, 1, 0},
      {"Down moves one down", {Down, Enter}, 2, 0},
      {"Up from the first wraps to the last", {Up, Enter}, 4, 0},
      {"Down from the last wraps to the first", {End, Down, Enter}, 1, 0},
      {"End then Home", {End, Home, Enter}, 1, 0},
      {"End", {End, Enter}, 4, 0},
      {"Esc leaves without a choice", {Down, Esc}, 0, 0},
      {"a letter chooses its item at once", {ch('c'), Enter}, 4, 1},
      {"leading spaces and case do not count", {ch('A'), Enter}, 1, 1},
      {"a shared letter only moves", {ch('b'), Enter}, 2, 0},
      {"the shared letter again moves on", {ch('b'), ch('b'), Enter}, 3, 0},
      {"and round to the first of them", {ch('b'), ch('b'), ch('B'), Enter}, 2, 0},
      {"other keys are ignored", {ch('x'), ch(' '), F1, Tab, Enter}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Letters are matched against the first non-space character in either case. c is Charlie's
    // alone and A is alpha's alone, so each chooses at once and leaves the Enter unread. b belongs
    // to Beta and Bravo, so it only moves between them, coming round to Beta again.
    MenuDefinition def = sampleMenu({"  alpha", "Beta", "Bravo", "Charlie"});
    EXPECT_EQ(choose(def, c.keys), c.choice);
    EXPECT_EQ(scriptedKeysLeft(), c.keysLeft);
  }
}

// There are eight runs: each output path, cursor shown or hidden, and Enter or Esc. Every run must
// put back the screen, window, cursor place, text attribute and cursor visibility.
TEST_F(MenuComponentTest, ScreenConsoleStateAndCursorAreAsTheyWereOnBothPaths) {
  for (bool bios : {false, true})
    for (bool cursorShown : {false, true})
      for (std::uint16_t lastKey : {Enter, Esc}) {
        SCOPED_TRACE(testing::Message() << (bios ? "video BIOS" : "direct video")
                                        << (cursorShown ? ", cursor shown" : ", cursor hidden")
                                        << (lastKey == Esc ? ", Esc" : ", Enter"));
        SetUp();
        fillPattern();
        const ExpectedScreen before = ExpectedScreen::current();
        setWindow(30, 12, 60, 20);
        // gotoXY is relative to the window just set, so the cursor sits at column 30 + 7 - 1 = 36,
        // row 12 + 3 - 1 = 14, where it must be found again.
        gotoXY(7, 3);
        console().textAttr = 0x4E;
        if (cursorShown) showCursor(); else hideCursor();
        MenuDefinition def = sampleMenu();
        def.useVideoBios = bios;
        choose(def, {Down, lastKey});
        EXPECT_TRUE(screenIs(before));
        expectWindow(30, 12, 60, 20);
        EXPECT_EQ(cursorAt(), std::make_pair(36, 14));
        EXPECT_EQ(console().textAttr, 0x4E);
        EXPECT_EQ(keyboardCursor().cursorVisible, cursorShown);
      }
}

TEST_F(MenuComponentTest, VideoBiosPathDrawsTheSameAndRunProgramMenuPutsTheModeBack) {
  // The array is indexed by the bool: drawn[0] comes from direct video and drawn[1] from the video
  // BIOS, both with the second item current after one Down.
  ScreenBytesArray drawn[2];
  for (bool bios : {false, true}) {
    SetUp();
    drawShadedDesktop();
    MenuDefinition def = sampleMenu();
    def.useVideoBios = bios;
    runUntilWaiting({Down}, [&] { runProgramMenu(def); });
    drawn[bios] = currentScreen();
  }
  EXPECT_TRUE(sameScreen(drawn[1], drawn[0]));

  SetUp();
  MenuDefinition def = sampleMenu();
  def.useVideoBios = true;
  // spare and choice start at values runMenu must not keep for choice: Enter on the first item
  // makes choice 1, while spare keeps 0x5A.
  std::uint8_t spare = 0x5A, choice = 9;
  scriptKeys({Enter});
  runMenu(spare, choice, def);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(spare, 0x5A);
  EXPECT_FALSE(toolkit().directVideo) << "runMenu leaves its own mode for the caller to undo";

  // With direct video chosen for the toolkit, runProgramMenu leaves directVideo set after a BIOS
  // menu, where runMenu alone left it clear.
  usePath(true);
  choose(def, {Enter});
  EXPECT_TRUE(toolkit().directVideo);
}

TEST_F(MenuComponentTest, ShowsAgainOnTheItemChosenLast) {
  MenuDefinition def = sampleMenu();
  // Each run starts on the item chosen last: Enter at once takes 3 again, and after Esc the start
  // is still 3, so one Down wraps to 1 in a three-item menu.
  EXPECT_EQ(choose(def, {Down, Down, Enter}), 3);
  EXPECT_EQ(choose(def, {Enter}), 3);
  EXPECT_EQ(choose(def, {Up, Esc}), 0);
  EXPECT_EQ(choose(def, {Down, Enter}), 1) << "Esc does not move the remembered item";
}

TEST_F(MenuComponentTest, MenuWithoutItemsGivesZero) {
  // With no items no key can choose, and Enter gives 0.
  MenuDefinition def = sampleMenu({});
  EXPECT_EQ(choose(def, {Down, ch('a'), Enter}), 0);
}

TEST_F(MenuComponentTest, MenuThatWouldLeaveTheScreenIsMovedOntoItClearOfTheBottomRow) {
  fillPattern();
  const ExpectedScreen before = ExpectedScreen::current();
  MenuDefinition def;
  // A 70-character title makes the frame 74 wide, and six items make it 11 high. Placed at column
  // 40, row 20, it would run past column 80 and row 24, so the frame is moved to end at column 80
  // and row 24.
  fillProgramMenu(def, testRun().settings, testRun().options, std::string(70, 'T'), {"1", "2", "3", "4", "5", "6"}, 40, 20);
  const MenuFrame f = menuFrame(def);
  EXPECT_EQ(f.right - f.left + 1, 74);
  EXPECT_EQ(f.right, 80);
  EXPECT_EQ(f.bottom, 24);
  EXPECT_EQ(f.bottom - f.top + 1, 11);
  for (bool bios : {false, true}) {
    SCOPED_TRACE(bios ? "video BIOS" : "direct video");
    def.useVideoBios = bios;
    runUntilWaiting({}, [&] { runProgramMenu(def); });
    // The bottom-right corner lands on column 80, row 24, and every cell of row 25 still holds
    // what fillPattern put there.
    EXPECT_EQ(cellChar(80, 24), 0xBC);  // ╝
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(cellChar(col, 25), before.bytes[offsetOf(col, 25)]) << "column " << col;
    // The screen is put back before the other path draws the same frame.
    loadScreen(before.bytes);
  }
}

TEST_F(MenuComponentTest, ProgramMenuSettings) {
  struct Case {
    const char* name;
    bool mono;
    bool colourAllowed;
    bool directVideo;
    std::uint8_t colours[4][2];
  };
  const Case cases[] = {
      {"colour display, colours allowed", false, true, true, {{15, 1}, {10, 1}, {2, 1}, {14, 5}}},
      {"colour display, /M", false, false, false, {{15, 7}, {0, 7}, {0, 7}, {15, 0}}},
      {"monochrome display", true, true, true, {{15, 7}, {0, 7}, {0, 7}, {15, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    keyboardCursor().forceMono = c.mono;
    testRun().options.colourAllowed = c.colourAllowed;
    testRun().settings.directVideo = c.directVideo;
    MenuDefinition def;
    // A leftover item beyond the two given must be cleared by fillProgramMenu.
    def.items[7] = "left over";
    fillProgramMenu(def, testRun().settings, testRun().options, "title", {"a", std::string(70, 'x')}, 20, 5);
    EXPECT_EQ(def.titles[0], "K a v i x  v1.14");
    EXPECT_EQ(def.titles[1], "title");
    EXPECT_EQ(def.titleCount, 2);
    EXPECT_EQ(def.items[0], "a");
    // An item longer than 60 characters is cut to 60.
    EXPECT_EQ(def.items[1], std::string(60, 'x'));
    EXPECT_EQ(def.items[7], "");
    EXPECT_EQ(def.itemCount, 2);
    EXPECT_EQ(def.position.column, 20);
    EXPECT_EQ(def.position.row, 5);
    EXPECT_EQ(def.position.tag, 24);
    EXPECT_EQ(def.optionByte1, 6);
    EXPECT_EQ(def.optionByte2, 1);
    EXPECT_EQ(def.optionByte3, 1);
    // useVideoBios is the inverse of settings.directVideo. The colour pairs of the first case come
    // only with a colour display and colours allowed, and the other two cases get the same 15-on-7
    // and 0-on-7 set.
    EXPECT_EQ(def.useVideoBios, !c.directVideo);
    EXPECT_FALSE(def.optionFlag1);
    EXPECT_FALSE(def.optionFlag2);
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(def.colours[slot].foreground, c.colours[slot][0]) << "slot " << slot + 1;
      EXPECT_EQ(def.colours[slot].background, c.colours[slot][1]) << "slot " << slot + 1;
      EXPECT_EQ(def.colours[slot].tag, 20);
    }
  }
}

TEST(DimAttribute, ReducesTheDesktopAttributeIntoOneToEight) {
  // The cases follow the attribute's three low bits, with 0 there giving 7: 0x32 ends in binary
  // 010 and gives 2, 9 ends in 001 and gives 1, and 8, 16 and 0x70 end in 000 and give 7.
  const std::pair<int, int> cases[] = {{0x32, 2}, {0x07, 7}, {8, 7},   {9, 1},
                                       {16, 7},   {17, 1},   {0x70, 7}, {0xFF, 7}};
  for (auto [desktop, dim] : cases) EXPECT_EQ(dimAttribute(static_cast<std::uint8_t>(desktop)), dim) << desktop;
}

}  // namespace
}  // namespace kavix::screentest
