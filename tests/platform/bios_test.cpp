// The emulated video BIOS over video memory: reading and writing at the cursor, and a cursor
// left past the screen's edge by a widened console window.
#include "platform/pc/bios.h"

#include <gtest/gtest.h>

#include "platform/pc/console.h"
#include "platform/pc/video_memory.h"

namespace kavix {
namespace {

class BiosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetVideoMemory();
    resetBios();
    resetConsole();
  }
  void TearDown() override {
    resetConsole();
    resetBios();
    resetVideoMemory();
  }
};

Registers call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  videoInterrupt(r);
  return r;
}

TEST_F(BiosTest, WritesAndReadsTheCellAtTheCursor) {
  setBiosCursorPosition(79, 24);
  call(0x0900 | 'X', 0x001E, 3);  // three copies asked for at the last cell: only it exists
  EXPECT_EQ(cellChar(80, 25), 'X');
  EXPECT_EQ(cellAttr(80, 25), 0x1E);
  EXPECT_EQ(call(0x0800).ax, 0x1E00 | 'X');
  EXPECT_EQ(biosCursor().col, 79);  // the cursor does not move
}

TEST_F(BiosTest, ACursorPastTheScreensEdgeReadsABlankAndWritesNothing) {
  // A console write in a window widened to column 81 leaves the cursor there.
  console().windowMax.col = 80;
  console().windowMin.col = 0;
  setBiosCursorPosition(80, 24);
  EXPECT_EQ(call(0x0800).ax, 0x0720);
  const std::string before = screenRowText(1) + screenRowText(25);
  setBiosCursorPosition(80, 0);
  call(0x0900 | 'Y', 0x0070, 1);
  EXPECT_EQ(screenRowText(1) + screenRowText(25), before);
  EXPECT_EQ(cellAttr(1, 2), 0x07);  // not spilled into the next row
}

}  // namespace
}  // namespace kavix
