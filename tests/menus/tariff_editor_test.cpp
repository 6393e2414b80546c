// Tariff table editor: the overview, the weekday list and the hour editor as drawn; which digit
// keys open a tariff; SAVE packing the mask and marker (the cell labelled HH is the hour index
// HH that prices calls at HH:xx, 01 the first byte's top bit, 23 the third byte's second-lowest,
// and 00 is index 24, the third byte's bottom bit); ESCAPE and Esc leaving the table alone but
// counting as a change; the colours of the current cell; every screen put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logscan/call_cost.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "screen/menu_test_support.h"
#include "menus/configuration_menu.h"
#include "menus/tariff_editor.h"
#include "platform/pc/bios.h"
#include "screen/keyboard_cursor.h"
#include "support/program_state.h"

namespace kavix::screentest {
namespace {

using kavix::testsupport::testRun;
using namespace bioskey;
using Keys = std::vector<std::uint16_t>;

// Space chooses like Enter in the hour editor, and its key code is the plain character.
constexpr std::uint16_t Space = ' ';

// Screen cell of the hour editor's cell labelled `label` (00..23).
std::pair<int, int> hourCell(int label) { return {18 + 4 * (label % 12), label < 12 ? 14 : 16}; }
// These are the first cells of the button fields on row 18: SAVE's field starts at 27 and, being "
// SAVE" plus fourteen spaces, puts ESCAPE's at 46. hourCell puts label 13 at column 18 + 4 = 22 on
// row 16, the row under its label.
constexpr int SaveColumn = 27, EscapeColumn = 46, ButtonRow = 18;

std::string repeated(std::string_view utf8, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += utf8;
  return s;
}

// The configuration menus' own state, whose flag the editor sets, as the menus hand it over.
ConfigurationMenuState menuState;

// The overview for `tariffCount` tariffs in one language, both held in the settings it is handed
// as the configuration menu's are.
void showTariffs(std::uint8_t tariffCount, bool english) {
  // Both values go into the settings first because tariffDefinitionScreen reads the count and
  // language from the settings it is given.
  testRun().settings.tariffCount = tariffCount;
  testRun().settings.english = english;
  tariffDefinitionScreen(testRun().settings, testRun().options, menuState.settingsChanged);
}

// The three hour bytes and the marker of one day's entry, in a form the cases can write inline.
struct Mask {
  std::uint8_t b0, b1, b2, marker;
};
Mask maskOf(const TariffDayEntry& e) { return {e.hourMask[0], e.hourMask[1], e.hourMask[2], e.marker}; }
void expectMask(const TariffDayEntry& e, Mask want) {
  EXPECT_EQ(e.hourMask[0], want.b0);
  EXPECT_EQ(e.hourMask[1], want.b1);
  EXPECT_EQ(e.hourMask[2], want.b2);
  EXPECT_EQ(e.marker, want.marker);
}
void setEntry(TariffDayEntry& e, Mask m) {
  e.hourMask[0] = m.b0;
  e.hourMask[1] = m.b1;
  e.hourMask[2] = m.b2;
  e.marker = m.marker;
}

// Every SetUp also resets menuState, so settingsChanged starts false, and fills English weekday
// names into the options, where the weekday list takes them from.
class TariffEditorTest : public MenuScreenTest {
 protected:
  void SetUp() override {
    MenuScreenTest::SetUp();
    menuState = ConfigurationMenuState{};
    testRun().settings.english = true;
    fillDayNames(testRun().options, true);
    drawShadedDesktop();
    desktop = ExpectedScreen::current();
  }

  // The hour editor as it first shows: the frame and labels in 7 on `bg`, the buttons and the
  // set hours in yellow, ESCAPE current.
  ExpectedScreen hourEditorScreen(int weekday, const std::vector<int>& setLabels, std::uint8_t bg,
                                  std::uint8_t escapeColour) const {
    // The frame colour is 7 on the given background and the hour marks and buttons 14 on it, so on
    // blue they are 0x17 and 0x1E.
    const std::uint8_t base = static_cast<std::uint8_t>(bg << 4 | 7);
    const std::uint8_t yellow = static_cast<std::uint8_t>(bg << 4 | 14);
    ExpectedScreen e = desktop;
    // The frame runs from column 11 to 69 and from row 12 to 20, titled with the weekday number.
    // The labels sit on rows 13 and 15 with set hours marked on the row beneath, and ESCAPE is
    // redrawn in its current colour.
    e.text(11, 12, "┌" + repeated("─", 57) + "┐", base)
        .text(11, 20, "└" + repeated("─", 57) + "┘", base)
        .column(11, 13, "│││││││", base)
        .column(69, 13, "│││││││", base)
        .fill(12, 13, 68, 19, ' ', base)
        .text(38, 12, "┤ " + std::to_string(weekday) + " ├", base)
        .text(16, 13, " 00  01  02  03  04  05  06  07  08  09  10  11", base)
        .text(16, 15, " 12  13  14  15  16  17  18  19  20  21  22  23", base)
        .text(SaveColumn, ButtonRow, " SAVE              ESCAPE", yellow)
        .text(EscapeColumn, ButtonRow, "ESCAPE", escapeColour);
    for (int label : setLabels) e.text(hourCell(label).first, hourCell(label).second, "*", yellow);
    return e;
  }

  ExpectedScreen desktop;
};

TEST_F(TariffEditorTest, CurrentCellColourRule) {
  struct Case {
    std::uint8_t normal, current;
  };
  // Every pair fits current = 0x76 - normal in one byte, with 0x67, 0x68 and 0x6F shown as 0x70:
  // 0x76 - 0x17 = 0x5F, and 0x76 - 0x77 wraps to 0xFF.
  const Case cases[] = {
      {0x17, 0x5F},  // light grey on blue: the first current cell, ESCAPE
      {0x1E, 0x58},  // yellow on blue: an hour cell
      {0x1F, 0x57},  // white on blue: a button
      {0x07, 0x70},  // 6Fh is shown black on light grey
      {0x0E, 0x70},  // 68h too
      {0x0F, 0x70},  // 67h too
      {0x76, 0x00},
      {0x77, 0xFF},  // the subtraction wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.normal));
    EXPECT_EQ(currentCellColour(c.normal), c.current);
    // The rule undoes itself, since 0x76 - (0x76 - n) = n, except where 0x70 stands for three
    // results and cannot give back one normal.
    if (c.current != 0x70) {
      EXPECT_EQ(currentCellColour(c.current), c.normal) << "applied twice";
    }
  }
}

TEST_F(TariffEditorTest, OverviewShowsTicksFromTheMarkersAndGreysUnusedTariffs) {
  TariffTable& table = testRun().settings.tariffs;
  // table.at takes the tariff and the weekday, both counted from 1; only the marker decides the
  // tick.
  setTariffHour(table.at(1, 1), 9, true);   // T1 Monday
  setTariffHour(table.at(3, 7), 24, true);  // T3 Sunday
  setTariffHour(table.at(5, 2), 1, true);   // T5 Tuesday: beyond the count
  table.at(2, 4).marker = MarkerUsed;       // a marker without hours still ticks
  setTariffHour(table.at(2, 5), 3, true);
  table.at(2, 5).marker = MarkerEmpty;      // and hours without the marker do not
  // With a count of 3, T1 to T3 are in use, so T5's tick is drawn in the grey 0x08 of the unused
  // rows.
  runUntilWaiting({}, [] { showTariffs(3, true); });

  const std::string rule = repeated("═", 69);
  ExpectedScreen e = desktop;
  e.text(5, 10, "╒" + rule + "╕", 0x03)
      .text(5, 23, "╘" + rule + "╛", 0x03)
      .column(5, 11, "││││││││││││", 0x03)
      .column(75, 11, "││││││││││││", 0x03)
      .text(23, 10, "╡ Tariffs Definition ╞", 0x03)
      .fill(6, 11, 74, 22, ' ', 0x0F)
      .text(6, 11, " Tariff   Monday Tuesday Wednesday Thursday  Friday  Saturday Sunday", 0x0F)
      .text(6, 12, std::string(68, '-'), 0x0F);
  // These are the Monday to Sunday tick columns; tariff t is on row 12 + t, so T2 Thursday is at
  // column 45, row 14.
  const int tickColumns[] = {18, 26, 35, 45, 53, 62, 70};
  for (int t = 1; t <= 9; ++t) {
    const std::uint8_t attr = t <= 3 ? 0x07 : 0x08;
    e.text(9, 12 + t, std::string{'T', static_cast<char>('0' + t)}, attr);
    for (int column : tickColumns) e.text(column, 12 + t, " ", attr);
  }
  e.text(18, 13, "√", 0x07).text(70, 15, "√", 0x07).text(26, 17, "√", 0x08).text(45, 14, "√", 0x07);
  e.fill(6, 22, 72, 22, ' ', 0x70).text(6, 22, "          Tariff to  edit [1..3] (ESC quits) >", 0x70);
  EXPECT_TRUE(screenIs(e));
  // The prompt is 46 characters from column 6 and ends at 51, so the cursor waits, shown, at
  // column 52.
  EXPECT_EQ(cursorAt(), std::make_pair(52, 22));
  EXPECT_TRUE(keyboardCursor().cursorVisible);
}

TEST_F(TariffEditorTest, OverviewInSpanish) {
  testRun().settings.english = false;
  runUntilWaiting({}, [] { showTariffs(9, false); });
  // screenRowText is indexed from 0, so substr(22, ...) begins at column 23.
  EXPECT_EQ(screenRowText(10).substr(22, 25), cp437("╡ Definición de Tarifas ╞"));
  EXPECT_EQ(screenRowText(11).substr(5, 68),
            cp437(" Tarifa   Lunes  Martes  Miércoles  Jueves  Viernes  Sábado  Domingo"));
  EXPECT_EQ(screenRowText(22).substr(5, 46), cp437("          Tarifa a editar [1..9] (ESC quita) >"));
  // With nine tariffs every row is in use, T9 included.
  EXPECT_EQ(cellAttr(9, 21), 0x07) << "T9 is in use";
}

TEST_F(TariffEditorTest, OnlyTheDigitsOfTariffsInUseOpenATariff) {
  struct Case {
    std::uint8_t count;
    std::uint16_t key;
    int opens;  // tariff whose weekday list shows, 0 for none
  };
  // Only the digits from 1 up to the count open a tariff. 0 and the character after 9, ':', do
  // not, nor does any digit when the count is 0.
  const Case cases[] = {
      {3, ch('1'), 1}, {3, ch('3'), 3}, {3, ch('4'), 0}, {3, ch('0'), 0}, {3, ch(':'), 0},
      {3, Right, 0},   {0, ch('1'), 0}, {0, ch('0'), 0}, {9, ch('9'), 9}, {1, ch('1'), 1},
      // A count above 9 (not stored by the menus, but possible in memory) is taken as 9.
      {12, ch('9'), 9}, {12, ch('1'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << int(c.count) << ", key " << c.key);
    SetUp();
    const std::uint8_t count = c.count;
    runUntilWaiting({c.key}, [count] { showTariffs(count, true); });
    // When a weekday list is open, row 11 holds its title from column 39.
    const std::string row = screenRowText(11);
    if (c.opens)
      EXPECT_EQ(row.substr(38, 6), cp437("┤ T" + std::to_string(c.opens) + " ├"));
    else
      EXPECT_EQ(row.find(cp437("┤ T")), std::string::npos) << "no weekday list";
  }
  SetUp();
  runUntilWaiting({}, [] { showTariffs(12, true); });
  // For a count of 12 the prompt shows the range as 1..9.
  EXPECT_EQ(screenRowText(22).substr(5, 46), "          Tariff to  edit [1..9] (ESC quits) >");
}

TEST_F(TariffEditorTest, WeekdayListShowsTheDriversDayNames) {
  struct Case {
    const char* name;
    bool mono;
    std::uint8_t attr;
  };
  const Case cases[] = {{"colour display", false, 0x5B}, {"monochrome display", true, 0x0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    keyboardCursor().forceMono = c.mono;
    // The start-up language is kept even though the settings now say English.
    fillDayNames(testRun().options, false);
    // The list for T2 is framed from column 34 to 49 and from row 11 to 19 and numbers each day
    // with the names from the options; the cursor is hidden while it shows.
    runUntilWaiting({}, [] { dayListPopup(testRun().settings, testRun().options, 2, menuState.settingsChanged); });
    ExpectedScreen e = desktop;
    e.text(34, 11, "┌" + repeated("─", 14) + "┐", c.attr)
        .text(34, 19, "└" + repeated("─", 14) + "┘", c.attr)
        .column(34, 12, "│││││││", c.attr)
        .column(49, 12, "│││││││", c.attr)
        .fill(35, 12, 48, 18, ' ', c.attr)
        .text(39, 11, "┤ T2 ├", c.attr);
    const char* names[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    for (int d = 1; d <= 7; ++d)
      e.text(35, 11 + d, std::string{' ', static_cast<char>('0' + d), '-'} + names[d - 1], c.attr);
    EXPECT_TRUE(screenIs(e));
    EXPECT_FALSE(keyboardCursor().cursorVisible);
  }
}

using TariffEditorOnBothPaths = OnBothPaths<TariffEditorTest>;

// The editor opens with ESCAPE current, and 0x5F is the current colour of the 0x17 it has as a
// frame-coloured cell.
TEST_P(TariffEditorOnBothPaths, HourEditorShowsTheSetHoursUnderTheirLabels) {
  SetUp();
  TariffDayEntry& entry = testRun().settings.tariffs.at(2, 3);
  // Bits 128 and 1 of the first byte (indexes 1 and 8), 8 of the second (13), 1 of the third
  // (24): the hours they price, 01, 08, 13 and 00.
  setEntry(entry, {0x81, 0x08, 0x01, MarkerUsed});
  runUntilWaiting({}, [] { hourGridEditor(testRun().settings, testRun().options, 2, 3, menuState.settingsChanged); });
  EXPECT_TRUE(screenIs(hourEditorScreen(3, {0, 1, 8, 13}, 1, 0x5F)));
}

TEST_F(TariffEditorTest, HourEditorOnAMonochromeScreenAndWithColoursOff) {
  for (bool mono : {true, false}) {
    SCOPED_TRACE(mono ? "monochrome display" : "colours not allowed");
    SetUp();
    keyboardCursor().forceMono = mono;
    // colourAllowed follows mono, so the monochrome case has colours allowed and the colour case
    // has them off; both must draw the plain set on black, with ESCAPE current at 0x70.
    testRun().options.colourAllowed = mono;
    testRun().settings.english = false;
    setEntry(testRun().settings.tariffs.at(1, 6), {0, 0, 0x02, MarkerUsed});
    runUntilWaiting({}, [] { hourGridEditor(testRun().settings, testRun().options, 1, 6, menuState.settingsChanged); });
    ExpectedScreen e = hourEditorScreen(6, {23}, 0, 0x70);  // index 23: bit 2 of the third byte
    // In Spanish the SAVE button reads SALVAR, drawn in 0x0E, the yellow on background 0.
    e.text(SaveColumn, ButtonRow, "SALVAR", 0x0E);
    EXPECT_TRUE(screenIs(e));
  }
}

TEST_F(TariffEditorTest, SavePacksTheMaskAndMarker) {
  struct Case {
    const char* name;
    Mask before;
    Keys keys;
    Mask after;
  };
  // The cells form one ring: ESCAPE, 00 to 23, SAVE, and back to ESCAPE. Right or Down moves
  // forward, Left or Up moves back, and a flip moves on one cell. In the third case Right Right
  // reaches 01, six more reach 08, and fifteen from 09 pass 23 and stop on SAVE.
  const std::vector<Case> cases = {
      // From ESCAPE: Right to 00, flip (on to 01), Left back past 00, ESCAPE and SAVE to 23,
      // flip (on to SAVE), SAVE. 00 is index 24 and 23 index 23: the third byte's two lowest bits.
      {"00 and 23", {0, 0, 0, MarkerEmpty}, {Right, Enter, Left, Left, Left, Left, Enter, Enter},
       {0x00, 0x00, 0x03, MarkerUsed}},
      {"Down and Space do the same", {0, 0, 0, MarkerEmpty}, {Down, Space, Up, Up, Up, Space},
       {0x00, 0x00, 0x01, MarkerUsed}},
      {"01 and 08 are the first byte's top and bottom bits", {0, 0, 0, MarkerEmpty},
       Keys{Right, Right, Enter} + Keys(6, Right) + Keys{Enter} + Keys(15, Right) + Keys{Enter},
       {0x81, 0x00, 0x00, MarkerUsed}},
      {"09 and 16 are the second byte's top and bottom bits", {0, 0, 0, MarkerEmpty},
       Keys{Right} + Keys(9, Right) + Keys{Enter} + Keys(6, Right) + Keys{Enter} +
           Keys(7, Right) + Keys{Enter},
       {0x00, 0x81, 0x00, MarkerUsed}},
      {"the last hour cleared: no hours, marker 32", {0x08, 0, 0, MarkerUsed},
       Keys(6, Right) + Keys{Enter} + Keys(8, Left) + Keys{Enter}, {0, 0, 0, MarkerEmpty}},
      {"SAVE with nothing flipped keeps the hours and mends the marker", {0x00, 0x10, 0x00, MarkerEmpty},
       {Left, Enter}, {0x00, 0x10, 0x00, MarkerUsed}},
      {"one flip of three set hours", {0xFF, 0xFF, 0xFF, MarkerUsed},
       Keys{Right, Enter} + Keys(3, Left) + Keys{Enter}, {0xFF, 0xFF, 0xFE, MarkerUsed}},
  };
  // In the cleared case 0x08 is index 5 of the first byte: six Rights reach 05, its flip moves on
  // to 06, and eight Lefts go back over 05 to 00, ESCAPE and SAVE, where SAVE stores no hours with
  // the empty marker.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    TariffTable& table = testRun().settings.tariffs;
    // The neighbours of the edited T4 Tuesday, T4 Wednesday and T5 Tuesday, hold distinct bytes,
    // so a write to the wrong tariff or weekday would show in the loop below.
    setEntry(table.at(4, 2), c.before);
    setEntry(table.at(4, 3), {0x12, 0x34, 0x56, MarkerUsed});
    setEntry(table.at(5, 2), {0x65, 0x43, 0x21, MarkerUsed});
    const TariffTable others = table;
    scriptKeys(c.keys);
    // Every case ends on SAVE, so the editor returns with no key left and its rectangle cleared
    // back to the desktop.
    hourGridEditor(testRun().settings, testRun().options, 4, 2, menuState.settingsChanged);
    EXPECT_EQ(scriptedKeysLeft(), 0u);
    expectMask(table.at(4, 2), c.after);
    for (int t = 1; t <= 9; ++t)
      for (int d = 1; d <= 7; ++d) {
        if (t == 4 && d == 2) continue;
        const Mask was = maskOf(others.at(t, d));
        SCOPED_TRACE(testing::Message() << "T" << t << " day " << d);
        expectMask(table.at(t, d), was);
      }
    EXPECT_TRUE(screenIs(desktop)) << "the editor's rectangle is put back";
  }
}

TEST_F(TariffEditorTest, EscapeAndEscLeaveTheTableButAFlipCountsAsAChange) {
  struct Case {
    const char* name;
    Keys keys;
    bool changed;
  };
  // A flip sets settingsChanged even when a second flip undoes it or the table is left by ESCAPE
  // or Esc, while moving alone sets nothing. Keys other than moves, flips and Esc are ignored, so
  // the final Enter still lands on ESCAPE.
  const std::vector<Case> cases = {
      {"flip, then the ESCAPE button", {Right, Enter, Left, Left, Enter}, true},
      {"flip, then ESCAPE with Space", {Right, Enter, Left, Left, Space}, true},
      {"flip, then Esc", {Right, Right, Enter, Esc}, true},
      {"flip twice, then Esc", {Right, Enter, Left, Enter, Esc}, true},
      {"ESCAPE at once", {Enter}, false},
      {"moves only, then Esc", {Right, Right, Left, Down, Up, Esc}, false},
      {"other keys do nothing", {ch('x'), Home, ch('1'), Enter}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    setEntry(testRun().settings.tariffs.at(1, 1), {0x0F, 0x00, 0xF0, MarkerUsed});
    scriptKeys(c.keys);
    hourGridEditor(testRun().settings, testRun().options, 1, 1, menuState.settingsChanged);
    EXPECT_EQ(scriptedKeysLeft(), 0u);
    // The entry is the same after every case, with flips or without.
    expectMask(testRun().settings.tariffs.at(1, 1), {0x0F, 0x00, 0xF0, MarkerUsed});
    EXPECT_EQ(menuState.settingsChanged, c.changed);
    EXPECT_TRUE(screenIs(desktop));
  }
}

TEST_F(TariffEditorTest, TheCurrentCellIsShownInTheCurrentColourAndGivenBackAfter) {
  struct Case {
    const char* name;
    bool mono;
    std::uint8_t escapeCurrent, escapeAfter, hourCurrent, hourAfter, buttonCurrent, buttonAfter;
  };
  // The mono values follow CurrentCellColourRule, where 0x07, 0x0E and 0x0F all become 0x70.
  // ESCAPE starts from 0x17, but when it is reached again from SAVE it is current as a button,
  // from 0x1F.
  const Case cases[] = {
      {"colour display", false, 0x5F, 0x17, 0x58, 0x1E, 0x57, 0x1F},
      {"monochrome display", true, 0x70, 0x07, 0x70, 0x0E, 0x70, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    keyboardCursor().forceMono = c.mono;
    runUntilWaiting({}, [] { hourGridEditor(testRun().settings, testRun().options, 1, 1, menuState.settingsChanged); });
    EXPECT_EQ(cellAttr(EscapeColumn, ButtonRow), c.escapeCurrent);

    SetUp();
    keyboardCursor().forceMono = c.mono;
    runUntilWaiting({Right}, [] { hourGridEditor(testRun().settings, testRun().options, 1, 1, menuState.settingsChanged); });
    EXPECT_EQ(cellAttr(EscapeColumn, ButtonRow), c.escapeAfter) << "ESCAPE in its starting colour";
    // One Right moves on to 00 and gives ESCAPE back its starting colour.
    EXPECT_EQ(cellAttr(18, 14), c.hourCurrent) << "00 current";

    SetUp();
    keyboardCursor().forceMono = c.mono;
    runUntilWaiting({Right, Enter}, [] { hourGridEditor(testRun().settings, testRun().options, 1, 1, menuState.settingsChanged); });
    EXPECT_EQ(cellChar(18, 14), '*') << "00 flipped";
    EXPECT_EQ(cellAttr(18, 14), c.hourAfter) << "00 back in yellow";
    EXPECT_EQ(cellAttr(22, 14), c.hourCurrent) << "01 current";

    SetUp();
    keyboardCursor().forceMono = c.mono;
    runUntilWaiting({Left}, [] { hourGridEditor(testRun().settings, testRun().options, 1, 1, menuState.settingsChanged); });
    // Left from ESCAPE goes round the ring to SAVE.
    EXPECT_EQ(cellAttr(SaveColumn, ButtonRow), c.buttonCurrent) << "SAVE current";
    EXPECT_EQ(cellAttr(EscapeColumn, ButtonRow), c.escapeAfter);

    SetUp();
    keyboardCursor().forceMono = c.mono;
    runUntilWaiting({Left, Right}, [] { hourGridEditor(testRun().settings, testRun().options, 1, 1, menuState.settingsChanged); });
    EXPECT_EQ(cellAttr(SaveColumn, ButtonRow), c.buttonAfter) << "SAVE back in white";
    EXPECT_EQ(cellAttr(EscapeColumn, ButtonRow), c.buttonCurrent) << "ESCAPE current as a button";
  }
}

TEST_F(TariffEditorTest, NestedScreensPutBackWhatTheyCoverAndTheOverviewShowsTheNewTick) {
  // Tariff 2, Wednesday, 00 flipped and saved; the weekday list shows again.
  runUntilWaiting({ch('2'), ch('3'), Right, Enter, Left, Left, Left, Enter},
                  [] { showTariffs(2, true); });
  // Here 2 and 3 open T2 and Wednesday, Right and Enter flip 00, three Lefts reach SAVE and Enter
  // saves; 00 is the third byte's bottom bit.
  expectMask(testRun().settings.tariffs.at(2, 3), {0, 0, 0x01, MarkerUsed});
  // The list shows again, with its Wednesday line from column 35 on row 14.
  EXPECT_EQ(screenRowText(14).substr(34, 13), cp437(" 3-Wednesday "));

  SetUp();
  runUntilWaiting({ch('2'), ch('3'), Right, Enter, Left, Left, Left, Enter, Esc},
                  [] { showTariffs(2, true); });
  // Esc from the list shows the overview, where T2's row, 14, is now ticked in the Wednesday
  // column, 35.
  EXPECT_EQ(cellChar(35, 14), 0xFB) << "T2 Wednesday ticked";
  EXPECT_EQ(cellAttr(35, 14), 0x07);
  EXPECT_EQ(screenRowText(11).find(cp437("┤ T")), std::string::npos) << "the weekday list is gone";
  EXPECT_EQ(cursorAt(), std::make_pair(52, 22)) << "the cursor back after the prompt";
  EXPECT_TRUE(keyboardCursor().cursorVisible);

  SetUp();
  // A second Esc leaves the overview: every key is used, the desktop is as before and the cursor
  // is hidden again.
  scriptKeys({ch('2'), ch('3'), Right, Enter, Left, Left, Left, Enter, Esc, Esc});
  showTariffs(2, true);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  EXPECT_TRUE(screenIs(desktop));
  EXPECT_FALSE(keyboardCursor().cursorVisible);
}

TEST_F(TariffEditorTest, AFlipLeftByEscapeStillAsksToSave) {
  testRun().settings.tariffCount = 1;
  // Tariffication, Tariffs Definition, tariff 1, Monday, 00 flipped, ESCAPE; Esc out of the list
  // and the overview, Return, Store Configuration: the question comes, and "n" answers it.
  scriptKeys({Enter, ch('t'), ch('1'), ch('1'), Right, Enter, Left, Left, Enter, Esc, Esc, ch('r'),
              Down, Down, Down, Enter, ch('n')});
  // The flip set settingsChanged in the shared menuState, so storing asks the question. n declines
  // it, and since ESCAPE left the table the entry stays empty.
  configurationMenu(testRun().settings, testRun().options, menuState);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  EXPECT_FALSE(testRun().options.saveRequested);
  expectMask(testRun().settings.tariffs.at(1, 1), {0, 0, 0, MarkerEmpty});
  EXPECT_TRUE(screenIs(desktop));
}

TEST_F(TariffEditorTest, OpeningTheEditorWithoutAFlipIsNoChange) {
  testRun().settings.tariffCount = 1;
  // The two Rights only move, then Esc leaves the editor, the list and the overview. Store
  // Configuration then sets saveRequested at once, and no key is left for a question.
  scriptKeys({Enter, ch('t'), ch('1'), ch('1'), Right, Right, Esc, Esc, Esc, ch('r'), Down, Down,
              Down, Enter});
  configurationMenu(testRun().settings, testRun().options, menuState);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  EXPECT_TRUE(testRun().options.saveRequested) << "stored without a question";
}

// Runs the hour-editor display test on both output paths.
INSTANTIATE_TEST_SUITE_P(Screen, TariffEditorOnBothPaths, ::testing::Bool(), screenPathName);

}  // namespace
}  // namespace kavix::screentest
