// Screen save and restore: rectangles saved on one path and restored on either, the buffer
// layout, recolouring, and empty rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "screen/screen_save.h"
#include "screen_expect.h"

namespace kavix::screentest {
namespace {

// A labelled rectangle in 1-based screen columns and rows, both corners inclusive, as the nested
// loops below walk it from x1..x2 and y1..y2.
struct NamedRect {
  const char* name;
  int x1, y1, x2, y2;
};

// Besides the full 80x25 screen and an inner dialog, these reach the last column, the last row and
// the bottom-right cell, so a save or restore that strayed one cell past either edge would show.
const NamedRect saveRects[] = {
    {"whole screen", 1, 1, 80, 25},
    {"dialog", 10, 10, 70, 20},
    {"one column", 80, 1, 80, 25},
    {"bottom row", 1, 25, 80, 25},
    {"one cell", 80, 25, 80, 25},
};

// Every pairing of save path and restore path is tried on every rectangle, 2 x 2 x 5 = 20 runs, so
// a buffer written by one path must be read back identically by the other.
TEST_F(ScreenTest, RectangleSavedOnOnePathIsRestoredOnEither) {
  for (bool saveDirect : {true, false})
    for (bool restoreDirect : {true, false})
      for (const NamedRect& r : saveRects) {
        SCOPED_TRACE(testing::Message() << r.name << ", saved on the " << pathName(saveDirect)
                                        << ", restored on the " << pathName(restoreDirect));
        // The loops live inside one test, so SetUp is called by hand to give each of the 20 runs a
        // fresh fixture.
        SetUp();
        fillPattern();
        const ScreenBytesArray original = currentScreen();
        // The buffer holds two bytes per cell, as the layout and vector tests below show: the
        // dialog's 61 columns by 11 rows take 61 * 11 * 2 = 1342 bytes.
        std::vector<std::uint8_t> buffer(rectBufferSize(Rect{r.x1, r.y1, r.x2, r.y2}));
        usePath(saveDirect);
        saveRect(Rect{r.x1, r.y1, r.x2, r.y2}, buffer.data());
        EXPECT_TRUE(screenIs(ExpectedScreen{original}));  // saving changes nothing

        // Overwriting all 2000 cells (80 x 25) with one character and attribute 0x4F makes every
        // cell differ from the pattern, so each restored cell can only have come from the buffer.
        resetVideoMemory();  // what a pop-up would leave behind
        fastWrite(1, 1, 0x4F, std::string(2000, '\xDB'));
        const ExpectedScreen expected = ExpectedScreen::current();
        usePath(restoreDirect);
        restoreRect(Rect{r.x1, r.y1, r.x2, r.y2}, buffer.data());
        // Only the rectangle's cells, character byte and the attribute byte after it, go back to
        // the original; cells outside must still show the overwritten screen.
        ExpectedScreen restored = expected;
        for (int row = r.y1; row <= r.y2; ++row)
          for (int col = r.x1; col <= r.x2; ++col) {
            restored.bytes[offsetOf(col, row)] = original[offsetOf(col, row)];
            restored.bytes[offsetOf(col, row) + 1] = original[offsetOf(col, row) + 1];
          }
        EXPECT_TRUE(screenIs(restored));
      }
}

using SaveOnBothPaths = OnBothPaths<ScreenTest>;

TEST_P(SaveOnBothPaths, BufferHoldsCharacterThenAttributeRowByRowOnBothPaths) {
  fillPattern();
  // (10,5)-(12,6): (10,5) (11,5) (12,5) (10,6) (11,6) (12,6).
  std::vector<std::uint8_t> expected;
  // Expected order: rows top to bottom, each row left to right, character before attribute, 3 x 2
  // cells giving 12 bytes.
  for (int row = 5; row <= 6; ++row)
    for (int col = 10; col <= 12; ++col) {
      expected.push_back(cellChar(col, row));
      expected.push_back(cellAttr(col, row));
    }
  // Pre-filled with 0xAA so any byte saveRect failed to write would stay 0xAA and break the
  // comparison.
  std::vector<std::uint8_t> buffer(12, 0xAA);
  saveRect(Rect{10, 5, 12, 6}, buffer);
  EXPECT_EQ(buffer, expected);
}

TEST_F(ScreenTest, BiosPathLeavesTheCursorOnTheLastCellAndPutsTheWindowBack) {
  fillPattern();
  setWindow(20, 10, 40, 15);
  usePath(false);
  // Left empty: the vector overload of saveRect sizes the buffer itself, as the last test in this
  // file checks.
  std::vector<std::uint8_t> buffer;
  saveRect(Rect{5, 3, 8, 4}, buffer);
  // (8,4) is the rectangle's bottom-right corner, the last cell the BIOS path visits in row order.
  EXPECT_EQ(cursorAt(), std::make_pair(8, 4));
  expectWindow(20, 10, 40, 15);
  restoreRect(Rect{60, 20, 62, 21}, buffer);  // same size, elsewhere
  EXPECT_EQ(cursorAt(), std::make_pair(62, 21));
  expectWindow(20, 10, 40, 15);
  setRectAttr(Rect{1, 1, 3, 2}, 0x07);
  EXPECT_EQ(cursorAt(), std::make_pair(3, 2));
  expectWindow(20, 10, 40, 15);
}

TEST_F(ScreenTest, TheActiveDisplayPageIsPageZero) { EXPECT_EQ(getActivePage(), 0); }

TEST_P(SaveOnBothPaths, SetRectAttrRecoloursWithoutTouchingCharacters) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"rows 1 to 24", 1, 1, 80, 24, 0x07},
      {"dialog", 10, 10, 70, 20, 0x08},
      {"one cell", 80, 25, 80, 25, 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    SetUp();
    fillPattern();
    // The expectation keeps every character and replaces only the attributes inside the rectangle
    // with c.attr.
    const ExpectedScreen expected = ExpectedScreen::current().attrs(c.x1, c.y1, c.x2, c.y2, c.attr);
    setRectAttr(Rect{c.x1, c.y1, c.x2, c.y2}, c.attr);
    EXPECT_TRUE(screenIs(expected));
  }
}

TEST_P(SaveOnBothPaths, EmptyRectangleCopiesAndChangesNothing) {
  const NamedRect empty[] = {
      {"x2 left of x1", 10, 5, 9, 8},
      {"y2 above y1", 10, 5, 20, 4},
  };
  for (const NamedRect& r : empty) {
    SCOPED_TRACE(testing::Message() << r.name);
    SetUp();
    fillPattern();
    // A window and a cursor are set so the test can prove no call moved them: gotoXY(3,4) inside
    // the window at (20,10) lands on 20+3-1 = 22, 10+4-1 = 13, the pair checked below.
    setWindow(20, 10, 40, 15);
    gotoXY(3, 4);
    const ExpectedScreen expected = ExpectedScreen::current();
    // A rectangle whose right edge is left of its left edge, or whose bottom is above its top, has
    // no cells and needs no bytes.
    EXPECT_EQ(rectBufferSize(Rect{r.x1, r.y1, r.x2, r.y2}), 0u);

    // Sixteen 0xAA sentinels: neither the pointer nor the vector overload may write into the
    // buffer or resize it for an empty rectangle.
    std::vector<std::uint8_t> buffer(16, 0xAA);
    saveRect(Rect{r.x1, r.y1, r.x2, r.y2}, buffer.data());
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0xAA));
    saveRect(Rect{r.x1, r.y1, r.x2, r.y2}, buffer);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0xAA));
    // Restoring and recolouring an empty rectangle must leave the screen, cursor and window as
    // they were.
    restoreRect(Rect{r.x1, r.y1, r.x2, r.y2}, buffer);
    setRectAttr(Rect{r.x1, r.y1, r.x2, r.y2}, 0x00);

    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(cursorAt(), std::make_pair(22, 13));
    expectWindow(20, 10, 40, 15);
  }
}

TEST_P(SaveOnBothPaths, VectorBuffersAreSizedForSavingAndReadOnlyAsFarAsTheyGo) {
  fillPattern();
  const ScreenBytesArray original = currentScreen();
  // A 3-byte vector is grown to exactly the whole screen's 80 * 25 * 2 = 4000 bytes.
  std::vector<std::uint8_t> buffer(3);
  saveRect(Rect{1, 1, 80, 25}, buffer);
  ASSERT_EQ(buffer.size(), 4000u);
  // The saved bytes equal the screen bytes in order, so the buffer layout matches video memory
  // cell for cell.
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), original.begin()));

  // A buffer of two cells restores only the rectangle's first two cells.
  resetVideoMemory();
  const std::vector<std::uint8_t> twoCells = {'a', 0x1E, 'b', 0x2F};
  // Four bytes are two cells, so of the 5 x 5 rectangle only (5,5) and (6,5), the first two in row
  // order, are written; the rest stays blank.
  restoreRect(Rect{5, 5, 9, 9}, twoCells);
  EXPECT_TRUE(screenIs(ExpectedScreen::blank().text(5, 5, "a", 0x1E).text(6, 5, "b", 0x2F)));
}

// testing::Bool runs each SaveOnBothPaths test once with the parameter false and once with true,
// screenPathName naming each run.
INSTANTIATE_TEST_SUITE_P(Screen, SaveOnBothPaths, ::testing::Bool(), screenPathName);

}  // namespace
}  // namespace kavix::screentest
