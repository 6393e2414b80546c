// The unknown-destination dialog: the warning box in both languages and on both screen paths,
// the answer keys, the ten-second time-out on the virtual clock (and a clock that goes back),
// automatic mode, the entry dialog and the line it appends, the re-read list, a full list, the
// screen, window and cursor put back, and the scan's hook.
#include "destinations/unknown_destination.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "destinations/destination_file.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "logscan/log_scan.h"
#include "screen/menu_test_support.h"
#include "platform/host/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/display.h"
#include "platform/pc/bios.h"
#include "platform/pc/keyboard.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "support/scratch_dir.h"
#include "support/program_state.h"

namespace kavix::screentest {
namespace {

using kavix::testsupport::testRun;
using namespace bioskey;
using Keys = std::vector<std::uint16_t>;
using testsupport::ScratchDir;

// A user who looks at the question for a while before typing. The first look at the keyboard
// (the question is up and waiting) is recorded; the keys become available `delayMs` of the
// virtual clock after it. `moveBackMs` turns the clock back at that first look, as when the
// count restarts. Every key the dialog reads blocking (the entry fields) is given at once, and
// the field title in the frame's top edge is recorded each time.
struct SlowUser {
  std::deque<std::uint16_t> keys;
  std::uint64_t delayMs = 0;
  std::uint64_t moveBackMs = 0;

  int looks = 0;
  std::uint64_t firstLookMs = 0;
  std::uint64_t keysAtMs = 0;
  ScreenBytesArray screenAtQuestion{};
  std::pair<int, int> cursorAtQuestion;
  bool cursorShownAtQuestion = false;
  std::vector<std::string> fieldTitles;
  ScreenBytesArray screenAtLastField{};
};

SlowUser user;

// The title of the data-entry frame at the top of the screen, or empty when no such frame is up.
std::string dataEntryTitle(const ScreenBytesArray& s) {
  if (s[offsetOf(20, 10)] != 0xD5) return {};  // ╒
  std::string edge;
  for (int col = 23; col < 60 && s[offsetOf(col, 10)] != 0xCD; ++col)
    edge += static_cast<char>(s[offsetOf(col, 10)]);
  if (!edge.empty() && edge.back() == ' ') edge.pop_back();
  return utf8FromCp437(edge);
}

bool userAvailable() {
  if (user.looks++ == 0) {
    user.firstLookMs = monotonicMs();
    user.screenAtQuestion = currentScreen();
    user.cursorAtQuestion = cursorAt();
    user.cursorShownAtQuestion = keyboardCursor().cursorVisible;
    // Unsigned arithmetic: adding the complement moves the clock back.
    if (user.moveBackMs) advanceVirtualClock(0 - user.moveBackMs);
    user.keysAtMs = monotonicMs() + user.delayMs;
  }
  return !user.keys.empty() && monotonicMs() >= user.keysAtMs;
}

bool userRead(std::uint16_t& key) {
  const std::string title = dataEntryTitle(currentScreen());
  if (!title.empty()) {
    if (user.fieldTitles.empty() || user.fieldTitles.back() != title) user.fieldTitles.push_back(title);
    user.screenAtLastField = currentScreen();
  }
  if (user.keys.empty()) return false;
  key = user.keys.front();
  user.keys.pop_front();
  return true;
}

const KeySource slowUser{userAvailable, userRead};

// A display that draws: each frame it is asked for is recorded with whether the warning's frame
// (its top left corner, a lower half block) was on the screen in it.
struct Frames {
  int count = 0;
  int withWarning = 0;
};
Frames frames;
void recordFrame(bool) {
  ++frames.count;
  if (currentScreen()[offsetOf(24, 9)] == 0xDC) ++frames.withWarning;
}
const Display recordingDisplay{recordFrame, nullptr, nullptr};

// The recording display, and either a frame due (more than the display's interval since it last
// drew) or one drawn just now.
void useRecordingDisplay(bool frameDueNow) {
  setDisplay(&recordingDisplay);
  displayBeforeWait();
  if (frameDueNow) advanceVirtualClock(1000);
  frames = Frames{};
}

Keys typed(std::string_view text) { return textKeys(text); }

// One entry with numbers enough for three tariffs (with fewer in use the rest are ignored).
const std::string OldList = "; my node's destinations\r\n%Old_Node 1 20 40 80\r\n";

class UnknownDestinationTest : public MenuScreenTest {
 protected:
  void SetUp() override {
    MenuScreenTest::SetUp();
    scratch_.reset();
    scratch_ = std::make_unique<ScratchDir>();
    scratch_->setFdHere();
    testRun().destinations = DestinationList{};
    testRun().unknownDestination = nullptr;
    testRun().settings.english = true;
    testRun().settings.tariffCount = 2;
    // A highlight unlike the box's yellow, so that the lines in it can be told apart.
    testRun().options.reportHighlightColour = 11;
    scratch_->write("KAVIX.CFG", OldList);
    readDestinationList(testRun().destinations, testRun().settings);
    drawShadedDesktop();
    // The scan's work window, its colours and a cursor inside it.
    setWindow(3, 3, 78, 20);
    console().textAttr = 0x4F;
    gotoXY(7, 5);
    user = SlowUser{};
    setKeySource(&slowUser);
  }
  void TearDown() override {
    setKeySource(nullptr);
    testRun().unknownDestination = nullptr;
    testRun().destinations = DestinationList{};
    scratch_.reset();
    MenuScreenTest::TearDown();
  }

  // Keys given at once (the user answers the question at the first look).
  static void keys(const Keys& k) { user.keys.assign(k.begin(), k.end()); }

  static int ask(std::string_view name = "Some BBS", std::string_view node = "2:341/14") {
    RunRecord& run = testRun();
    return askDefineDestination(run.settings, run.options, run.destinations, name, node);
  }

  std::string listFile() const { return scratch_->read("KAVIX.CFG"); }

  std::unique_ptr<ScratchDir> scratch_;
};

// The warning box over `under`: the yellow block frame, the blue inside, and the texts after the
// window has scrolled up one row under the last line end.
ExpectedScreen warningScreen(const ScreenBytesArray& under, bool english) {
  const ScreenBytesArray now = currentScreen();
  const std::uint8_t attr = console().textAttr;
  loadScreen(under);
  console().textAttr = 0x0E;
  drawFilledBox(Block, Rect{24, 9, 56, 19}, 14, 0);
  ExpectedScreen e = ExpectedScreen::current();
  loadScreen(now);
  console().textAttr = attr;
  e.fill(25, 10, 55, 18, ' ', 0x1E);
  if (english)
    e.text(31, 10, " W A R N I N G !!", 0x1E)
        .text(28, 11, "The following BBS is not", 0x1B)
        .text(27, 12, "in the configuration file", 0x1B)
        .text(25, 18, "Define it in the .CFG? (Y/N) :", 0x1F);
  else
    e.text(29, 10, "¡¡ A T E N C I O N !!", 0x1E)
        .text(28, 11, "El siguiente STD no está", 0x1B)
        .text(30, 12, "en la configuración", 0x1B)
        .text(25, 18, "¿Definirlo en el .CFG? (S/N) :", 0x1F);
  return e.text(36, 14, "2:341/14", 0x1E).text(36, 16, "Some BBS", 0x1E);
}

using UnknownDestinationOnBothPaths = OnBothPaths<UnknownDestinationTest>;

TEST_P(UnknownDestinationOnBothPaths, WarningNamesTheSystemAndAsksInEitherLanguageOnBothPaths) {
  const bool direct = GetParam();
  for (bool english : {true, false}) {
    SCOPED_TRACE(testing::Message() << pathName(direct) << (english ? ", English" : ", Spanish"));
    SetUp();
    testRun().settings.english = english;
    const ScreenBytesArray before = currentScreen();
    keys({ch('n')});
    EXPECT_EQ(ask(), 0);
    EXPECT_TRUE(sameScreen(user.screenAtQuestion, warningScreen(before, english).bytes));
    EXPECT_EQ(user.cursorAtQuestion, std::make_pair(55, 18));
    EXPECT_TRUE(user.cursorShownAtQuestion);
  }
}

TEST_F(UnknownDestinationTest, YesAndNoKeysInBothLanguagesOtherKeysIgnored) {
  struct Case {
    const char* name;
    Keys keys;
    bool defined;
  };
  const std::vector<Case> cases = {
      {"N", {ch('N')}, false},
      {"n", {ch('n')}, false},
      {"Y", {ch('Y'), Esc, Esc, Esc}, true},
      {"y", {ch('y'), Esc, Esc, Esc}, true},
      {"S", {ch('S'), Esc, Esc, Esc}, true},
      {"s", {ch('s'), Esc, Esc, Esc}, true},
      {"other keys, then n", {ch('x'), ch('1'), Esc, Enter, ch(' '), Up, F1, AltX, ch('n')}, false},
      {"other keys, then Y", {ch('q'), Esc, Down, ch('Y'), Esc, Esc, Esc}, true},
  };
  for (bool english : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (english ? ", English" : ", Spanish"));
      SetUp();
      testRun().settings.english = english;
      keys(c.keys);
      EXPECT_EQ(ask(), c.defined ? 2 : 0);
      EXPECT_TRUE(user.keys.empty()) << "keys left unread";
      EXPECT_EQ(user.fieldTitles.size(), c.defined ? 3u : 0u);
      EXPECT_EQ(testRun().destinations.count, c.defined ? 2 : 1);
      EXPECT_EQ(listFile().size() > OldList.size(), c.defined);
    }
}

TEST_P(UnknownDestinationOnBothPaths, AutomaticModeDrawsAndRemovesTheBoxAndAnswersNoAtOnce) {
  SetUp();
  testRun().options.automaticMode = true;
  useRecordingDisplay(true);
  const ScreenBytesArray before = currentScreen();
  keys({ch('y'), Esc, Esc, Esc});
  EXPECT_EQ(ask(), 0);
  EXPECT_GE(frames.withWarning, 1);
  EXPECT_EQ(user.looks, 1);
  EXPECT_LT(monotonicMs() - user.firstLookMs, 1000u) << "waited for an answer";
  EXPECT_TRUE(sameScreen(user.screenAtQuestion, warningScreen(before, true).bytes));
  EXPECT_TRUE(sameScreen(currentScreen(), before));
  EXPECT_TRUE(user.fieldTitles.empty());
  EXPECT_EQ(listFile(), OldList);
  EXPECT_EQ(testRun().destinations.count, 1);
}

TEST_F(UnknownDestinationTest, AnUnattendedScanWithNothingShowingTheScreenLeavesTheSameConsoleBehind) {
  // Without a display, or when the display drew less than its interval ago (the next frame comes
  // after the warning is gone), the warning is not drawn, as nobody could see it; what the dialog
  // leaves behind is the same as when it is drawn: screen, window, colours, cursor position,
  // shape and visibility, the cursor's saved shape, the one look at the keyboard and the keys
  // left. A key waiting is read, a wait that draws the screen: with the warning up, always.
  enum class Shown { FrameDue, NoDisplay, DisplayDrewJustNow };
  struct End {
    ScreenBytesArray screen;
    std::uint8_t textAttr;
    CellPosition windowMin, windowMax;
    BiosCursor cursor;
    KeyboardCursorState keyboardCursorState;
    int looks;
    std::size_t keysLeft;
    Frames frames;
  };
  auto endOf = [this](Shown shown, bool cursorShownBefore, const Keys& k) {
    SetUp();
    testRun().options.automaticMode = true;
    frames = Frames{};
    if (shown == Shown::NoDisplay) setDisplay(nullptr);
    else useRecordingDisplay(shown == Shown::FrameDue);
    if (cursorShownBefore) showCursor();
    else hideCursor();
    keys(k);
    EXPECT_EQ(ask(), 0);
    const ConsoleState& c = console();
    return End{currentScreen(), c.textAttr, c.windowMin, c.windowMax, biosCursor(), keyboardCursor(), user.looks,
               user.keys.size(), frames};
  };
  struct Case {
    const char* name;
    Shown shown;
    Keys keys;
    int framesWithWarning;
    int framesWithout;
  };
  const std::vector<Case> cases = {
      {"no display, no key", Shown::NoDisplay, {}, 0, 0},
      {"no display, a key waiting", Shown::NoDisplay, {ch('y'), Esc}, 0, 0},
      {"display drew just now, no key", Shown::DisplayDrewJustNow, {}, 0, 0},
      {"display drew just now, a key waiting", Shown::DisplayDrewJustNow, {ch('y'), Esc}, 1, 0},
  };
  for (bool cursorShownBefore : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (cursorShownBefore ? ", cursor shown before" : ", cursor hidden before"));
      const End drawn = endOf(Shown::FrameDue, cursorShownBefore, c.keys);
      EXPECT_GE(drawn.frames.withWarning, 1);
      EXPECT_EQ(drawn.looks, 1);
      const End undrawn = endOf(c.shown, cursorShownBefore, c.keys);
      EXPECT_EQ(undrawn.frames.withWarning, c.framesWithWarning);
      EXPECT_EQ(undrawn.frames.count - undrawn.frames.withWarning, c.framesWithout);
      EXPECT_TRUE(sameScreen(undrawn.screen, drawn.screen));
      EXPECT_EQ(undrawn.textAttr, drawn.textAttr);
      EXPECT_EQ(undrawn.windowMin.col, drawn.windowMin.col);
      EXPECT_EQ(undrawn.windowMin.row, drawn.windowMin.row);
      EXPECT_EQ(undrawn.windowMax.col, drawn.windowMax.col);
      EXPECT_EQ(undrawn.windowMax.row, drawn.windowMax.row);
      EXPECT_EQ(undrawn.cursor.col, drawn.cursor.col);
      EXPECT_EQ(undrawn.cursor.row, drawn.cursor.row);
      EXPECT_EQ(undrawn.cursor.shape, drawn.cursor.shape);
      EXPECT_EQ(undrawn.keyboardCursorState.cursorVisible, drawn.keyboardCursorState.cursorVisible);
      EXPECT_EQ(undrawn.keyboardCursorState.savedCursorShape, drawn.keyboardCursorState.savedCursorShape);
      EXPECT_EQ(undrawn.looks, 1);
      EXPECT_EQ(undrawn.keysLeft, drawn.keysLeft);
    }
}

TEST_F(UnknownDestinationTest, NoAnswerForTenSecondsIsNoAndAClockGoingBackNeverTimesOut) {
  struct Case {
    const char* name;
    Keys keys;
    std::uint64_t delayMs;
    std::uint64_t moveBackMs;
    int result;
    std::size_t keysLeft;
  };
  const std::vector<Case> cases = {
      {"no key at all", {}, 0, 0, 0, 0},
      {"Yes after 8.5 s", {ch('y'), Esc, Esc, Esc}, 8500, 0, 2, 0},
      {"Yes after 12 s, too late", {ch('y'), Esc, Esc, Esc}, 12000, 0, 0, 4},
      {"clock back 60 s, Yes after 30 s", {ch('y'), Esc, Esc, Esc}, 30000, 60000, 2, 0},
      {"clock back 60 s, No after 45 s", {ch('n')}, 45000, 60000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    keys(c.keys);
    user.delayMs = c.delayMs;
    user.moveBackMs = c.moveBackMs;
    EXPECT_EQ(ask(), c.result);
    EXPECT_EQ(user.keys.size(), c.keysLeft);
    if (c.keys.empty()) {
      // Ten counts of whole seconds: more than nine seconds, and the polls sleep between looks.
      const std::uint64_t waited = monotonicMs() - user.firstLookMs;
      EXPECT_GT(waited, 9000u);
      EXPECT_LE(waited, 10100u);
      EXPECT_GT(user.looks, 100);
      EXPECT_LT(user.looks, 1000);
    }
  }
}

TEST_F(UnknownDestinationTest, EntryAsksEveryTariffInUseAndAppendsTheFixedLine) {
  struct Case {
    const char* name;
    bool english;
    int tariffCount;
    std::string remoteName;
    Keys keys;
    std::vector<std::string> titles;
    std::string line;
    std::vector<double> charges;  // row 0, then tariffs 1..tariffCount
  };
  const std::vector<Case> cases = {
      {"two tariffs, two words",
       true,
       2,
       "Some BBS",
       Keys{ch('y')} + typed("1.5\r30\r60\r"),
       {"Init call charge", "Charge frequency 1", "Charge frequency 2"},
       "%Some_BBS" + std::string(27, ' ') + " 1.50" + "       30.00" + "       60.00" + "\r\n",
       {1.5, 30, 60}},
      {"two tariffs, Spanish",
       false,
       2,
       "Some BBS",
       Keys{ch('s')} + typed("1.5\r30\r60\r"),
       {"Cargo inicial", "Frencuencia Paso 1", "Frencuencia Paso 2"},
       "%Some_BBS" + std::string(27, ' ') + " 1.50" + "       30.00" + "       60.00" + "\r\n",
       {1.5, 30, 60}},
      {"no tariffs: the initial charge only",
       true,
       0,
       "Lone",
       Keys{ch('Y')} + typed("2.5\r"),
       {"Init call charge"},
       "%Lone" + std::string(31, ' ') + " 2.50\r\n",
       {2.5}},
      {"Esc everywhere still appends zeros",
       false,
       3,
       "Zero Point BBS",
       Keys{ch('S'), Esc, Esc, Esc, Esc},
       {"Cargo inicial", "Frencuencia Paso 1", "Frencuencia Paso 2", "Frencuencia Paso 3"},
       "%Zero_Point_BBS" + std::string(21, ' ') + " 0.00" + "        0.00" + "        0.00" +
           "        0.00" + "\r\n",
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    testRun().settings.english = c.english;
    testRun().settings.tariffCount = static_cast<std::uint8_t>(c.tariffCount);
    keys(c.keys);
    EXPECT_EQ(ask(c.remoteName), 2);
    EXPECT_TRUE(user.keys.empty());
    EXPECT_EQ(user.fieldTitles, c.titles);
    EXPECT_EQ(listFile(), OldList + c.line);
    // The list was read again from the file: the new entry with its name, the old one intact.
    ASSERT_EQ(testRun().destinations.count, 2);
    EXPECT_EQ(testRun().destinations.names[2], c.remoteName);
    EXPECT_EQ(findDestination(testRun().destinations, c.remoteName), 2);
    for (int row = 0; row < static_cast<int>(c.charges.size()); ++row)
      EXPECT_DOUBLE_EQ(destinationCharge(testRun().destinations, row, 2), c.charges[row]) << "row " << row;
    EXPECT_EQ(testRun().destinations.names[1], "Old Node");
    EXPECT_DOUBLE_EQ(initialCharge(testRun().destinations, 1), 1);
  }
}

TEST_F(UnknownDestinationTest, NamesHoldingTheListsSyntaxOrControlBytesAreFoundAgainAfterTheRead) {
  // Names a remote system may send, each defined in turn; after each definition the list is
  // read again from the file, and every name defined so far (and the old entry) must be found,
  // each in its own slot, with nothing lost behind a Ctrl-Z or a comment.
  const std::vector<std::string> names = {
      "Zed\x1A" "After",  "Semi;Colon",  "Under_Score", "Two Words", "Cr\rNode", "Lf\nNode",
      "Bell\x07" "Esc\x1B[2J", std::string("Tab\tNul\0x", 9), "Del\x7F", "%Percent", "Last One",
  };
  testRun().settings.tariffCount = 1;
  readDestinationList(testRun().destinations, testRun().settings);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE("name " + std::to_string(i + 1));
    keys(Keys{ch('y')} + typed("1\r30\r"));
    const int slot = ask(names[i]);
    ASSERT_EQ(slot, static_cast<int>(i) + 2);
    ASSERT_EQ(testRun().destinations.count, static_cast<int>(i) + 2);
    for (std::size_t j = 0; j <= i; ++j) EXPECT_EQ(findDestination(testRun().destinations, names[j]), static_cast<int>(j) + 2) << "name " << j + 1;
    EXPECT_EQ(findDestination(testRun().destinations, "Old Node"), 1);
  }
  // The file holds one line per name and no byte the reader would take as syntax.
  const std::string added = listFile().substr(OldList.size());
  EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), static_cast<long>(names.size()));
  for (const char c : added) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_FALSE((b < 32 && c != '\r' && c != '\n') || b == 127 || c == ';') << "byte " << int(b);
  }
}

// Columns 10..70 of a row of the entry dialog, with the cells under the field's own frame
// (columns 20..60 of rows 10..15) shown as "?".
std::string outsideField(std::string cells, int row) {
  if (row >= 10 && row <= 15)
    for (int col = 20; col <= 60; ++col) cells[col - 10] = '?';
  return utf8FromCp437(cells);
}

std::string screenRow(const ScreenBytesArray& s, int row) {
  std::string cells;
  for (int col = 10; col <= 70; ++col) cells += static_cast<char>(s[offsetOf(col, row)]);
  return cells;
}

TEST_F(UnknownDestinationTest, EntryDialogShowsThePromptsAndTheValuesTypedInEitherLanguage) {
  struct Case {
    bool english;
    const char* namePrompt;
    const char* chargePrompt;
    const char* tariffPrompt;
  };
  for (const Case& c : {Case{true, "Name of the BBS      :", "Init call charge     :", "Charge frequency ("},
                        Case{false, "Nombre del STD      :", "Cargo Inicio        :", "Frecuencia Paso ("}}) {
    SCOPED_TRACE(c.english ? "English" : "Spanish");
    SetUp();
    testRun().settings.english = c.english;
    keys(Keys{ch('y')} + typed("1.5\r30\r"));  // the input ends in the third field
    EXPECT_EQ(exitStatusOf([] { ask(); }), InputEndedStatus);

    // The box, cleared inside, the texts written from its window's first column (row 13 is the
    // blank line under the title).
    std::string rule;
    for (int i = 0; i < 59; ++i) rule += "═";
    std::vector<std::string> rows(11, cp437("│" + std::string(59, ' ') + "│"));
    rows[0] = cp437("╒" + rule + "╕");
    rows[10] = cp437("╘" + rule + "╛");
    auto put = [&](int row, const std::string& text) { rows[row - 10].replace(1, text.size(), text); };
    put(14, std::string(c.namePrompt) + "Some BBS");
    put(15, std::string(c.chargePrompt) + "1.500");
    put(16, std::string(c.tariffPrompt) + "1) :30.000");
    put(17, std::string(c.tariffPrompt) + "2) :");
    for (int row = 10; row <= 20; ++row)
      EXPECT_EQ(outsideField(screenRow(user.screenAtLastField, row), row), outsideField(rows[row - 10], row))
          << "row " << row;
  }
}

TEST_P(UnknownDestinationOnBothPaths, PutsBackScreenWindowAndCursorAndLeavesTheReportColours) {
  const bool direct = GetParam();
  for (bool yes : {false, true}) {
    SCOPED_TRACE(testing::Message() << pathName(direct) << (yes ? ", Yes" : ", No"));
    SetUp();
    testRun().options.reportTextColour = 7;
    testRun().options.reportBackground = 4;
    hideCursor();
    const ScreenBytesArray before = currentScreen();
    const std::pair<int, int> cursor = cursorAt();
    keys(yes ? Keys{ch('y')} + typed("1\r2\r3\r") : Keys{ch('n')});
    EXPECT_EQ(ask(), yes ? 2 : 0);
    EXPECT_TRUE(sameScreen(currentScreen(), before));
    expectWindow(3, 3, 78, 20);
    EXPECT_EQ(cursorAt(), cursor);
    EXPECT_EQ(console().textAttr, 0x47);
    EXPECT_TRUE(keyboardCursor().cursorVisible);
  }
}

TEST_F(UnknownDestinationTest, FullListAnswersNoWithoutAsking) {
  std::string full;
  for (int i = 1; i <= MaxDestinations; ++i) full += "%Node" + std::to_string(i) + " 1 2 3\r\n";
  scratch_->write("KAVIX.CFG", full);
  readDestinationList(testRun().destinations, testRun().settings);
  ASSERT_EQ(testRun().destinations.count, MaxDestinations);
  const ScreenBytesArray before = currentScreen();
  keys({ch('y'), Esc, Esc, Esc});
  EXPECT_EQ(ask(), 0);
  EXPECT_EQ(user.looks, 0);
  EXPECT_EQ(user.keys.size(), 4u);
  EXPECT_TRUE(sameScreen(currentScreen(), before));
  EXPECT_EQ(listFile(), full);
  EXPECT_EQ(testRun().destinations.count, MaxDestinations);
}

TEST_F(UnknownDestinationTest, TheNewEntryIsTheOneOfItsNameInTheListReadBack) {
  // Entries added to the file by hand since the list was read (the list in memory holds one
  // entry): the new entry lands after them, and the call must be priced with its own figures,
  // not with those of whatever entry stands at the slot the dialog filled.
  struct Case {
    const char* name;
    std::string byHand;
    int slot;  // of the new entry in the list read back, 0 when it is not held
  };
  std::string fullByHand;
  for (int i = 2; i <= MaxDestinations; ++i) fullByHand += "%Hand" + std::to_string(i) + " 9 9 9\r\n";
  const std::vector<Case> cases = {
      {"nothing added", "", 2},
      {"one entry added", "%Hand_Added 7 70 700\r\n", 3},
      {"three entries added", "%H1 7 70 700\r\n%H2 8 80 800\r\n%H3 9 90 900\r\n", 5},
      {"the list filled by hand: the new entry is past the 140th", fullByHand, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    scratch_->write("KAVIX.CFG", OldList + c.byHand);
    keys(Keys{ch('y')} + typed("1.5\r30\r60\r"));
    EXPECT_EQ(ask("Some BBS"), c.slot);
    EXPECT_EQ(findDestination(testRun().destinations, "Some BBS"), c.slot);
    if (c.slot == 0) continue;
    EXPECT_DOUBLE_EQ(initialCharge(testRun().destinations, c.slot), 1.5);
    EXPECT_DOUBLE_EQ(chargeFrequency(testRun().destinations, c.slot, 2), 60);
    EXPECT_EQ(findDestination(testRun().destinations, "Old Node"), 1);
  }
}

TEST_F(UnknownDestinationTest, InstalledDialogAnswersTheScansQuestion) {
  EXPECT_EQ(askUnknownDestination(testRun(), "Some BBS", "2:341/14"), 0);
  EXPECT_EQ(user.looks, 0) << "asked before it was installed";
  testRun().unknownDestination = askDefineDestination;
  keys(Keys{ch('y')} + typed("1\r2\r3\r"));
  EXPECT_EQ(askUnknownDestination(testRun(), "Some BBS", "2:341/14"), 2);
  EXPECT_EQ(findDestination(testRun().destinations, "SOME BBS"), 2);
}

INSTANTIATE_TEST_SUITE_P(Screen, UnknownDestinationOnBothPaths, ::testing::Bool(), screenPathName);

}  // namespace
}  // namespace kavix::screentest
