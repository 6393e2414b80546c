// Keys, cursor, beep, colour display and multitasker detection on the emulated PC.
#include <gtest/gtest.h>

#include "platform/host/clock.h"
#include "platform/pc/program_exit.h"
#include "screen_expect.h"

namespace kavix::screentest {
namespace {

// A key word with a nonzero low byte gives that character, whatever its scan code, as with 0xA4
// giving 164. A zero low byte gives 300 plus the scan code: F1 gives 359 and Alt+X gives 345.
TEST_F(ScreenTest, ReadKeyGivesTheCharacterOrThreeHundredPlusTheScanCode) {
  struct Case {
    const char* name;
    std::uint16_t word;
    int code;
  };
  const Case cases[] = {
      {"a", bioskey::ch('a'), 97},
      {"a with its scan code", bioskey::word(0x1E, 'a'), 97},
      {"ñ", bioskey::word(0x27, 0xA4), 164},
      {"Enter", bioskey::Enter, KeyEnter},
      {"Esc", bioskey::Esc, KeyEsc},
      {"F1", bioskey::F1, 359},
      {"Alt+X", bioskey::AltX, 345},
      {"Home", bioskey::Home, KeyHome},
      {"Up", bioskey::Up, KeyUp},
      {"Left", bioskey::Left, KeyLeft},
      {"Right", bioskey::Right, KeyRight},
      {"End", bioskey::End, KeyEnd},
      {"Down", bioskey::Down, KeyDown},
      {"Del", bioskey::Del, KeyDel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scriptKeys({c.word});
    EXPECT_EQ(readKey(), c.code);
  }
}

// keyPressed only peeks, so asking twice leaves both keys for readKey, in order.
TEST_F(ScreenTest, KeyPressedTellsWhetherAKeyIsWaitingWithoutTakingIt) {
  EXPECT_FALSE(keyPressed());
  scriptKeys({bioskey::ch('x'), bioskey::Esc});
  EXPECT_TRUE(keyPressed());
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), 'x');
  EXPECT_EQ(readKey(), KeyEsc);
  EXPECT_FALSE(keyPressed());
}

// Y, y, S and s answer yes, while N, n and Esc answer no. Every other key is read and ignored, and
// reading stops at the answer, so later keys stay queued.
TEST_F(ScreenTest, ReadYesOrNoWaitsForAnAnswerAndIgnoresOtherKeys) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> keys;
    bool yes;
    int left;  // keys still waiting afterwards
  };
  const Case cases[] = {
      {"Y", {bioskey::ch('Y')}, true, 0},
      {"y", {bioskey::ch('y')}, true, 0},
      {"S (si)", {bioskey::ch('S')}, true, 0},
      {"s", {bioskey::ch('s')}, true, 0},
      {"N", {bioskey::ch('N')}, false, 0},
      {"n", {bioskey::ch('n')}, false, 0},
      {"Esc", {bioskey::Esc}, false, 0},
      {"others first", {bioskey::ch('x'), bioskey::Enter, bioskey::Up, bioskey::ch('n')}, false, 0},
      {"the answer only", {bioskey::ch('y'), bioskey::ch('z')}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scriptKeys(c.keys);
    EXPECT_EQ(readYesOrNo(), c.yes);
    EXPECT_EQ(keyPressed(), c.left > 0);
    while (keyPressed()) readKey();
  }
}

// With no key scripted, readKey throws ProgramExit with InputEndedStatus instead of returning.
// runUntilWaiting relies on this exit.
TEST_F(ScreenTest, ReadKeyEndsTheProgramWhenTheInputHasEnded) {
  try {
    readKey();
    FAIL() << "readKey returned without a key";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, InputEndedStatus);
  }
}

int bells = 0;
void countBell() { ++bells; }
// A display whose only callback is the bell, counted in this file's own bells.
const Display bellCounter{nullptr, nullptr, countBell};

TEST_F(ScreenTest, BeepSoundsForTwentyMilliseconds) {
  bells = 0;
  setDisplay(&bellCounter);
  const std::uint64_t start = monotonicMs();
  beep();
  // The emulated clock moves exactly 20 ms during one beep.
  EXPECT_EQ(monotonicMs() - start, 20u);
  EXPECT_EQ(bells, 1);
  beep();  // the speaker was turned off: a second beep sounds again
  EXPECT_EQ(bells, 2);
}

// Only bits 5..4 of the equipment word decide: 10 means colour, and the other three values and all
// the other bits do not.
TEST(ColourDisplay, EquipmentListSaysColourOnlyForEightyColumnColour) {
  struct Case {
    std::uint16_t equipment;
    bool colour;
  };
  const Case cases[] = {
      {0x0020, true},   // bits 5..4 = 10: 80 x 25 colour
      {0x0030, false},  // 11: monochrome
      {0x0000, false},  // 00: EGA/VGA own BIOS
      {0x0010, false},  // 01: 40 x 25 colour
      {0x00E1, true},   // other bits do not matter
      {0x00F1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.equipment);
    EXPECT_EQ(equipmentSaysColour(c.equipment), c.colour);
  }
}

// The emulated machine reports colour, and forceMono overrides it.
TEST_F(ScreenTest, IsColorDisplayOnThisMachineUnlessMonoIsForced) {
  EXPECT_TRUE(isColorDisplay());
  keyboardCursor().forceMono = true;
  EXPECT_FALSE(isColorDisplay());
}

TEST_F(ScreenTest, WithoutAMultitaskerNoneIsDetected) { EXPECT_FALSE(detectMultitasker()); }

// The shape is saved only when the cursor is visible. A second hideCursor keeps 0x0B0C rather than
// the hidden 0x2000, and showCursor on a visible cursor leaves a shape set in between alone.
TEST_F(ScreenTest, HideAndShowCursorKeepTheShapeTheCursorHadBeforeTheFirstHide) {
  setCursorShape(0x0B0C);
  EXPECT_EQ(getCursorShape(), 0x0B0C);

  hideCursor();
  EXPECT_FALSE(keyboardCursor().cursorVisible);
  EXPECT_EQ(biosCursor().shape, 0x2000);
  hideCursor();  // must not save the hidden shape
  EXPECT_EQ(keyboardCursor().savedCursorShape, 0x0B0C);
  EXPECT_EQ(biosCursor().shape, 0x2000);

  showCursor();
  EXPECT_TRUE(keyboardCursor().cursorVisible);
  EXPECT_EQ(biosCursor().shape, 0x0B0C);

  setCursorShape(0x0102);
  showCursor();  // already visible: nothing
  EXPECT_EQ(biosCursor().shape, 0x0102);
}

}  // namespace
}  // namespace kavix::screentest
