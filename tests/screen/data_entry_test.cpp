// Data-entry fields: the dialog frame, the line editor's keys, the real and byte reading rules,
// the choice dialog, and the screen and console state each dialog leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/menu_test_support.h"
#include "screen/data_entry.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "screen/keyboard_cursor.h"

namespace kavix::screentest {
namespace {

using namespace bioskey;
using Keys = std::vector<std::uint16_t>;

// The key word 10, with no scan code in the high byte, which the line editor takes as the end of
// an entry just as it takes Enter.
constexpr std::uint16_t CtrlEnter = 10;

// Each SetUp of this fixture resets bellCount and installs the bell-counting display, so bellCount
// holds the beeps of one case only.
class DataEntryTest : public MenuScreenTest {};

// What every dialog draws over the shaded desktop before its own editing: the whole screen dimmed
// to 2, the frame in light cyan with the title in its top edge, the cleared input window and the
// prompt on its third line.
ExpectedScreen dialogFrame(const ExpectedScreen& desktop, int right, std::string_view title) {
  // Built on a copy, so the caller's desktop stays as it was for the next expected screen.
  ExpectedScreen e = desktop;
  // The number of ═ between the corners at column 20 and column right. For right 60 that is 39,
  // filling columns 21 to 59.
  const int inner = right - 21;
  std::string rule;
  for (int i = 0; i < inner; ++i) rule += "═";
  std::string edge(" ");
  edge.append(title);
  edge.push_back(' ');
  // The dimming comes first, so the frame and window painted after it keep 0x0B. The prompt "
  // >" covers columns 21 to 25, so its ">" is at column 25.
  e.attrs(1, 1, 80, 25, 0x02)
      .text(20, 10, "╒" + rule + "╕", 0x0B)
      .text(20, 15, "╘" + rule + "╛", 0x0B)
      .column(20, 11, "││││", 0x0B)
      .column(right, 11, "││││", 0x0B)
      .fill(21, 11, right - 1, 14, ' ', 0x0B)
      .text(22, 10, edge, 0x0B)
      .text(21, 13, "    >", 0x0B);
  return e;
}

using DialogOnBothPaths = OnBothPaths<DataEntryTest>;

// The value 12.5 is shown as the eight characters "   12.50" from column 26. The cursor at 34 = 26
// + 8 sits just past them, and it is visible while the dialog waits.
TEST_P(DialogOnBothPaths, RealDialogShowsItsFrameTitleAndValueWithTheCursorAfterIt) {
  SetUp();
  drawShadedDesktop();
  // Captured before the dialog runs, so that dialogFrame can paint the expected frame over exactly
  // this desktop.
  const ExpectedScreen desktop = ExpectedScreen::current();
  double value = 12.5;
  bool changed = false;
  // With no keys the dialog draws itself and then reads a key. The ended input ends the program
  // there, and the screen is checked in that waiting state.
  runUntilWaiting({}, [&] { editRealField("Step Price", value, 6, 0x32, changed); });
  EXPECT_TRUE(screenIs(dialogFrame(desktop, 60, "Step Price").text(26, 13, "   12.50", 0x0B)));
  EXPECT_EQ(cursorAt(), std::make_pair(34, 13));
  EXPECT_TRUE(keyboardCursor().cursorVisible);
}

// Each of the four dialogs is closed by Esc alone and by an entry of "7", Enter, Esc. The trailing
// Esc closes the choice dialog, on which Enter only flips the value. Afterwards the screen,
// window, cursor and text attribute must all be back as they were.
TEST_P(DialogOnBothPaths, EveryDialogPutsBackScreenWindowAttributeAndCursorAndSetsTheFlag) {
  double real = 3;
  std::uint8_t byte = 3;
  std::string text = "abc";
  bool choice = true;
  // The values are captured by reference and are not reset between cases, so each run starts from
  // whatever the one before it left.
  const std::vector<std::pair<const char*, std::function<void(bool&)>>> dialogs = {
      {"real", [&](bool& changed) { editRealField("R", real, 6, 0x32, changed); }},
      {"byte", [&](bool& changed) { editByteField("B", byte, 6, 0x32, changed); }},
      {"text", [&](bool& changed) { editTextField("T", text, 40, 0x32, changed); }},
      {"choice", [&](bool& changed) { editChoiceField("C", choice, "yes", "no", 0x32, changed); }},
  };
  // Only used for the trace text. OnBothPaths::SetUp already applies the path.
  const bool direct = GetParam();
  for (const auto& [name, dialog] : dialogs)
    for (const Keys& keys : {Keys{Esc}, Keys{ch('7'), Enter, Esc}}) {
      SCOPED_TRACE(testing::Message() << name << " dialog, " << pathName(direct)
                                      << (keys.size() == 1 ? ", Esc" : ", an entry"));
        // Puts the program back to start-up and applies this test's path again for each dialog and
        // key list.
        SetUp();
        // The pattern gives every cell its own character and attribute, so a cell the dialog fails
        // to put back shows in the comparison with before.
        fillPattern();
        const ExpectedScreen before = ExpectedScreen::current();
        setWindow(3, 4, 30, 9);
        // gotoXY is window-relative: (5, 2) in the window starting at (3, 4) is the absolute (7,
        // 5) checked below.
        gotoXY(5, 2);
        console().textAttr = 0x1E;
        bool changed = false;
        scriptKeys(keys);
        dialog(changed);
        EXPECT_TRUE(changed) << "settingsChanged is set even without a change";
        EXPECT_TRUE(screenIs(before));
        expectWindow(3, 4, 30, 9);
        EXPECT_EQ(cursorAt(), std::make_pair(7, 5));
        EXPECT_EQ(console().textAttr, 0x1E);
        // Hidden afterwards, although the dialog shows the cursor while it waits.
        EXPECT_FALSE(keyboardCursor().cursorVisible);
      }
}

// Each case gives the initial text, the width as the longest text allowed, the keys, and the text
// and bell count expected afterwards.
TEST_F(DataEntryTest, LineEditorKeys) {
  struct Case {
    const char* name;
    std::string initial;
    int width;
    Keys keys;
    std::string result;
    int beeps;
  };
  // The first printable key replaces the whole text, while any editing key pressed first ends that
  // mark. In "a character beyond the width", End then "d" makes "abcd", which fills the width of
  // 4, so "e" and "f" each beep: 2 bells.
  const std::vector<Case> cases = {
      {"a first character replaces the text", "hello", 10, textKeys("xy") + Keys{Enter}, "xy", 0},
      {"after Left it inserts at the cursor", "hello", 10, Keys{Left} + textKeys("X") + Keys{Enter},
       "hellXo", 0},
      {"after Home", "hello", 10, Keys{Home} + textKeys("X") + Keys{Enter}, "Xhello", 0},
      {"after End", "hello", 10, Keys{End} + textKeys("!") + Keys{Enter}, "hello!", 0},
      {"after a Backspace", "hello", 10, Keys{Backspace} + textKeys("p") + Keys{Enter}, "hellp", 0},
      {"Del removes the character right of the cursor", "hello", 10, Keys{Home, Del, Del, Enter},
       "llo", 0},
      {"Del at the end removes nothing but ends the first-key mark", "ab", 10,
       Keys{Del} + textKeys("c") + Keys{Enter}, "abc", 0},
      {"a Backspace at the start does nothing", "ab", 10, Keys{Home, Backspace, Enter}, "ab", 0},
      {"Left at the start beeps", "ab", 10, Keys{Left, Left, Left, Enter}, "ab", 1},
      {"Right at the end beeps", "ab", 10, Keys{Right, Left, Right, Enter}, "ab", 1},
      {"a character beyond the width beeps and is dropped", "abc", 4,
       Keys{End} + textKeys("def") + Keys{Enter}, "abcd", 2},
      {"the width counts after a first-key replacement", "abc", 2, textKeys("xyz") + Keys{Enter},
       "xy", 1},
      {"Esc gives back the initial text", "hello", 10, textKeys("xyz") + Keys{Esc}, "hello", 0},
      {"an empty entry keeps the initial text", "hello", 10, Keys{End, Backspace, Backspace,
       Backspace, Backspace, Backspace, Enter}, "hello", 0},
      {"Ctrl+Enter ends the entry", "hello", 10, textKeys("z") + Keys{CtrlEnter}, "z", 0},
      {"control characters are characters", "a", 10, Keys{Tab, Enter}, "\t", 0},
      {"a 40-character text edited at its end", std::string(40, 'a'), 40,
       Keys{End, Backspace} + textKeys("Z") + Keys{Enter}, std::string(39, 'a') + "Z", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string text = c.initial;
    bool changed = false;
    scriptKeys(c.keys);
    editTextField("Text", text, c.width, 0x32, changed);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(bellCount, c.beeps);
    // No keys may be left over: every scripted key was read before the entry ended.
    EXPECT_EQ(scriptedKeysLeft(), 0u);
  }
}

// The frame for a width of 40 ends at column 65, and the input window shows 37 characters from
// column 26. With the cursor after the 40th character the last 37 are shown, text.substr(3), so
// the cursor lands on 26 + 37 = 63. After Home the first 37 are shown with the cursor on column
// 26.
TEST_F(DataEntryTest, LongTextShowsTheStretchAroundTheCursorInsideTheFrame) {
  drawShadedDesktop();
  const ExpectedScreen desktop = ExpectedScreen::current();
  std::string text;
  for (int i = 0; i < 40; ++i) text += static_cast<char>('A' + i % 26);  // A..Z A..N
  bool changed = false;

  runUntilWaiting({}, [&] { editTextField("Costs report", text, 40, 0x32, changed); });
  EXPECT_TRUE(screenIs(dialogFrame(desktop, 65, "Costs report").text(26, 13, text.substr(3), 0x0B)));
  EXPECT_EQ(cursorAt(), std::make_pair(63, 13));

  // The desktop captured before still serves, since drawShadedDesktop paints the same screen after
  // the reset.
  SetUp();
  drawShadedDesktop();
  runUntilWaiting({Home}, [&] { editTextField("Costs report", text, 40, 0x32, changed); });
  EXPECT_TRUE(screenIs(dialogFrame(desktop, 65, "Costs report").text(26, 13, text.substr(0, 37), 0x0B)));
  EXPECT_EQ(cursorAt(), std::make_pair(26, 13));
}

// Text that is not a number reads as 0, as with "12,5" or "4 ". A value below about 0.001, a
// negative value or one above 3e10 is set to 0 before any key, so even Esc leaves 0. Enter alone
// keeps the stored value exactly, but 123456.78 is shown as nine characters, and Enter reads back
// only the first eight, "123456.7". With Backspace twice "   12.50" becomes "   12.", the typed
// "7" beeps, and the entry reads as 12.
TEST_F(DataEntryTest, RealFieldEntries) {
  struct Case {
    const char* name;
    double initial;
    Keys keys;
    double result;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"typing replaces the shown value", 12.5, textKeys("3") + Keys{Enter}, 3, 0},
      {"Enter without a change keeps the exact value", 12.345678, {Enter}, 12.345678, 0},
      {"Esc keeps the value", 12.5, textKeys("99") + Keys{Esc}, 12.5, 0},
      {"a comma is not a decimal point", 12.5, textKeys("12,5") + Keys{Enter}, 0, 0},
      {"a decimal point", 1, textKeys("2.75") + Keys{Enter}, 2.75, 0},
      {"a fraction without integer digits", 1, textKeys(".5") + Keys{Enter}, 0.5, 0},
      {"an exponent", 1, textKeys("1e3") + Keys{Enter}, 1000, 0},
      {"an exponent with a sign", 1, textKeys("25E-1") + Keys{Enter}, 2.5, 0},
      {"a signed number", 1, textKeys("-2") + Keys{Enter}, -2, 0},
      {"leading spaces are skipped", 1, textKeys("  4") + Keys{Enter}, 4, 0},
      {"a trailing space is not a number", 1, textKeys("4 ") + Keys{Enter}, 0, 0},
      {"an exponent without digits is not a number", 1, textKeys("1e") + Keys{Enter}, 0, 0},
      {"the shown text is longer than the width", 12.5, Keys{Left} + textKeys("9") + Keys{Enter},
       12.5, 1},
      {"a shortened shown text is read", 12.5, Keys{Backspace, Backspace} + textKeys("7") +
       Keys{Enter}, 12, 1},
      {"0.0005 becomes 0 at once", 0.0005, {Esc}, 0, 0},
      {"a negative value becomes 0 at once", -3, {Esc}, 0, 0},
      {"a value above 3e10 becomes 0 at once", 4e10, {Esc}, 0, 0},
      {"the entry is cut to 8 characters", 123456.78, {Enter}, 123456.7, 0},
      {"a stored 1.15 stays 1.15", 1.15, {Enter}, 1.15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    double value = c.initial;
    bool changed = false;
    scriptKeys(c.keys);
    // NumberFieldWidth is the same width the byte cases use.
    editRealField("Real", value, NumberFieldWidth, 0x32, changed);
    // EXPECT_DOUBLE_EQ allows for rounding in the read-back values such as 1.15 and 123456.7.
    EXPECT_DOUBLE_EQ(value, c.result);
    EXPECT_EQ(bellCount, c.beeps);
    EXPECT_EQ(scriptedKeysLeft(), 0u);
  }
}

// Columns 21 to 33 of row 13 hold the prompt and the eight-character value. The too-small value is
// shown as 0.00 and already stored as 0 while the dialog waits.
TEST_F(DataEntryTest, RealFieldShowsZeroForAValueTooSmall) {
  double value = 0.0005;
  bool changed = false;
  runUntilWaiting({}, [&] { editRealField("Real", value, 6, 0x32, changed); });
  EXPECT_EQ(screenRowText(13).substr(20, 13), "    >    0.00");
  EXPECT_EQ(value, 0);
}

// The integer part is right-aligned in five columns and followed by exactly two decimals, cut
// rather than rounded: 0.999 gives "0.99". A longer integer part widens the text instead of being
// cut: 123456.78 gives nine characters.
TEST(RealFieldText, IntegerPartInFiveColumnsThenTwoDecimals) {
  const std::pair<double, const char*> cases[] = {
      {7, "    7.00"},        {12.5, "   12.50"},      {0, "    0.00"},
      {1.15, "    1.15"},     {0.999, "    0.99"},    {99999.99, "99999.99"},
      {123456.78, "123456.78"}, {3e9, "3000000000.00"}, {30000000000.0, "30000000000.00"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(realFieldText(value), text) << value;
}

// Accepted are leading spaces, an optional sign, digits with an optional point (".25" and "12."
// both count), and an optional exponent with its own sign and digits. Anything else, trailing text
// or a result out of range like 1e400 reads as 0.
TEST(ParseEntries, RealNumbers) {
  const std::pair<const char*, double> cases[] = {
      {"12.5", 12.5}, {"  12.50", 12.5}, {"+3", 3},     {"-0.5", -0.5}, {".25", 0.25},
      {"12.", 12},    {"1E2", 100},      {"1e+2", 100}, {"5e-1", 0.5},  {"12,5", 0},
      {"", 0},        {" ", 0},          {".", 0},      {"-", 0},       {"e5", 0},
      {"1e", 0},      {"1e+", 0},        {"1.2.3", 0},  {"12a", 0},     {"1e400", 0},
  };
  for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(parseRealEntry(text), value) << '"' << text << '"';
}

// Decimal or $-prefixed hexadecimal, with an optional sign, kept to the low eight bits. So 300 =
// 256 + 44 gives 44, -300 gives 512 - 300 = 212, and -1 gives 255. 4294967295 gives 255 and
// 4294967296 gives 0. A fraction, trailing text or a bare "$" gives 0.
TEST(ParseEntries, WholeNumbersKeepTheirLowEightBits) {
  const std::pair<const char*, int> cases[] = {
      {"5", 5},        {"255", 255},     {"300", 44},         {"-1", 255},   {"-300", 212},
      {"$1F", 31},     {"$ff", 255},     {"-$1", 255},        {"$100", 0},   {"  7", 7},
      {"+9", 9},       {"7 ", 0},        {"", 0},             {"$", 0},      {"12a", 0},
      {"1.5", 0},      {"$G", 0},        {"4294967295", 255}, {"4294967296", 0},
  };
  for (auto [text, value] : cases) EXPECT_EQ(parseByteEntry(text), value) << '"' << text << '"';
}

// In "the width holds" the seventh digit is dropped by the field width, leaving 123456, whose low
// eight bits are 64. The first typed key replaces the shown value, as in the text editor.
TEST_F(DataEntryTest, ByteFieldEntries) {
  struct Case {
    const char* name;
    std::uint8_t initial;
    Keys keys;
    int result;
  };
  const std::vector<Case> cases = {
      {"a decimal entry", 5, textKeys("9") + Keys{Enter}, 9},
      {"300 keeps its low 8 bits", 5, textKeys("300") + Keys{Enter}, 44},
      {"-1", 5, textKeys("-1") + Keys{Enter}, 255},
      {"hexadecimal", 5, textKeys("$1F") + Keys{Enter}, 31},
      {"not a number", 5, textKeys("x") + Keys{Enter}, 0},
      {"Enter keeps the value", 200, {Enter}, 200},
      {"Esc keeps the value", 7, textKeys("12") + Keys{Esc}, 7},
      {"the width holds", 1, textKeys("1234567") + Keys{Enter}, 123456 & 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::uint8_t value = c.initial;
    bool changed = false;
    scriptKeys(c.keys);
    editByteField("N. Tar.", value, NumberFieldWidth, 0x32, changed);
    EXPECT_EQ(value, c.result);
  }
}

// The choice text starts at column 25, over the prompt's ">". Enter flips the value in place each
// time, and Esc closes the dialog keeping the flips. Other keys ('x', space, Left, Down) change
// nothing. So the last case has three Enters, an odd count, and ends true.
TEST_F(DataEntryTest, ChoiceFieldFlipsOnEnterAndKeepsTheFlipsOnEsc) {
  drawShadedDesktop();
  const ExpectedScreen desktop = ExpectedScreen::current();
  bool english = true;
  bool changed = false;
  runUntilWaiting({}, [&] {
    editChoiceField("Language", english, "English", "Español"_cp, 0x32, changed);
  });
  // The text starts on the prompt's column, over the ">".
  EXPECT_TRUE(screenIs(dialogFrame(desktop, 60, "Language").text(25, 13, "English", 0x0B)));

  SetUp();
  drawShadedDesktop();
  runUntilWaiting({ch('x'), Enter, Down}, [&] {
    editChoiceField("Language", english, "English", "Español"_cp, 0x32, changed);
  });
  EXPECT_TRUE(screenIs(dialogFrame(desktop, 60, "Language").text(25, 13, "Español", 0x0B)));
  // The flip is already in the variable while the dialog still waits for a key.
  EXPECT_FALSE(english) << "the flip is made in place at once";

  struct Case {
    Keys keys;
    bool result;
  };
  const Case cases[] = {{{Esc}, false}, {{Enter, Esc}, true}, {{Enter, Enter, Esc}, false},
                        {{Enter, ch(' '), Left, Enter, Enter, Esc}, true}};
  for (const Case& c : cases) {
    SetUp();
    bool value = false;
    scriptKeys(c.keys);
    editChoiceField("Video Bios", value, "OFF", "ON", 0x32, changed);
    EXPECT_EQ(value, c.result) << c.keys.size() << " keys";
  }
}

// The whole screen dims to 0x07 on a monochrome desktop, instead of to 0x02, while the frame's
// corner at (20, 10) keeps 0x0B.
TEST_F(DataEntryTest, DimsToSevenOnAMonochromeDesktop) {
  drawShadedDesktop(0x07);
  std::string text = "x";
  bool changed = false;
  runUntilWaiting({}, [&] { editTextField("T", text, 6, 0x07, changed); });
  EXPECT_EQ(cellAttr(1, 1), 0x07);
  EXPECT_EQ(cellAttr(80, 25), 0x07);
  EXPECT_EQ(cellAttr(20, 10), 0x0B);
}

// Runs every DialogOnBothPaths test once with false (console path) and once with true (direct
// path).
INSTANTIATE_TEST_SUITE_P(Screen, DialogOnBothPaths, ::testing::Bool(), screenPathName);

}  // namespace
}  // namespace kavix::screentest
