// The console guard: the parts asked for come back on a normal return, once; an end of the
// program unwinding through it leaves the console as the moment of the end had it.
#include "screen/console_guard.h"

#include <gtest/gtest.h>

#include "platform/pc/program_exit.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen_expect.h"

namespace kavix::screentest {
namespace {

struct ConsoleSnapshot {
  CellPosition windowMin, windowMax;
  std::uint8_t textAttr;
  std::uint8_t col, row;
  bool cursorVisible;
};

ConsoleSnapshot snapshot() {
  const ConsoleState& con = console();
  return {con.windowMin, con.windowMax, con.textAttr, biosCursor().col, biosCursor().row,
          keyboardCursor().cursorVisible};
}

// A window, colour, position and visibility unlike the start-up ones.
void setUpConsole() {
  setWindow(10, 5, 40, 15);
  console().textAttr = 0x1E;
  gotoXY(3, 4);
  showCursor();
}

// Everything changed the way a dialog changes it.
void changeEverything() {
  setWindow(1, 1, 80, 25);
  console().textAttr = 0x70;
  gotoXY(70, 20);
  hideCursor();
}

TEST_F(ScreenTest, ConsoleGuardPutsBackThePartsAskedFor) {
  struct Case {
    const char* name;
    unsigned parts;
  };
  const Case cases[] = {
      {"window", KeepWindow},
      {"colour", KeepTextAttr},
      {"position", KeepCursorPosition},
      {"visibility", KeepCursorVisibility},
      {"the default: window, colour, position", KeepWindow | KeepTextAttr | KeepCursorPosition},
      {"all", KeepWindow | KeepTextAttr | KeepCursorPosition | KeepCursorVisibility},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUpConsole();
    const ConsoleSnapshot before = snapshot();
    ConsoleSnapshot changed{};
    {
      ConsoleGuard guard(c.parts);
      changeEverything();
      changed = snapshot();
    }
    const ConsoleSnapshot after = snapshot();
    const bool window = c.parts & KeepWindow;
    EXPECT_EQ(after.windowMin.col, (window ? before : changed).windowMin.col);
    EXPECT_EQ(after.windowMin.row, (window ? before : changed).windowMin.row);
    EXPECT_EQ(after.windowMax.col, (window ? before : changed).windowMax.col);
    EXPECT_EQ(after.windowMax.row, (window ? before : changed).windowMax.row);
    EXPECT_EQ(after.textAttr, (c.parts & KeepTextAttr ? before : changed).textAttr);
    const bool position = c.parts & KeepCursorPosition;
    EXPECT_EQ(after.col, (position ? before : changed).col);
    EXPECT_EQ(after.row, (position ? before : changed).row);
    EXPECT_EQ(after.cursorVisible, (c.parts & KeepCursorVisibility ? before : changed).cursorVisible);
    EXPECT_EQ(ConsoleGuard(c.parts).savedTextAttr(), after.textAttr);
  }
}

TEST_F(ScreenTest, ConsoleGuardRestoresOnceAndLeavesAHiddenCursorHidden) {
  setUpConsole();
  hideCursor();
  ConsoleGuard guard(KeepWindow | KeepTextAttr | KeepCursorPosition | KeepCursorVisibility);
  changeEverything();
  guard.restore();
  EXPECT_FALSE(keyboardCursor().cursorVisible);
  EXPECT_EQ(console().textAttr, 0x1E);
  // Changes after the restore stay: the end of the scope puts nothing back again.
  console().textAttr = 0x4F;
  setWindow(2, 2, 20, 20);
  {
    ConsoleGuard inner(KeepTextAttr);
    inner.restore();
    console().textAttr = 0x07;
  }
  EXPECT_EQ(console().textAttr, 0x07);
}

TEST_F(ScreenTest, ConsoleGuardLeavesTheConsoleAsItIsWhenTheProgramEndsThroughIt) {
  setUpConsole();
  try {
    ConsoleGuard guard;
    changeEverything();
    endProgram(3);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
  }
  const ConsoleSnapshot after = snapshot();
  EXPECT_EQ(after.windowMin.col, 0);
  EXPECT_EQ(after.windowMax.col, 79);
  EXPECT_EQ(after.textAttr, 0x70);
  EXPECT_EQ(after.col, 69);
  EXPECT_EQ(after.row, 19);
}

}  // namespace
}  // namespace kavix::screentest
