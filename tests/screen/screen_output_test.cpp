// Screen output on the emulated PC: each operation run on the direct path and the console path,
// the resulting 80 x 25 characters and attributes compared with the expected screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/host/clock.h"
#include "screen_expect.h"

namespace kavix::screentest {
namespace {

// Counts from 1 to 80 give that many copies. 0, negatives and anything above 80 give a single
// copy.
TEST(ScreenHelpers, RepeatCharGivesOneCopyForCountsOutsideTheScreenWidth) {
  struct Case {
    int count;
    std::size_t length;
  };
  const Case cases[] = {{0, 1}, {81, 1}, {-3, 1}, {1, 1}, {5, 5}, {80, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(repeatChar(0xB1, c.count), std::string(c.length, '\xB1'));
  }
}

// The attribute is bg * 16 + fg: 7 on 8 gives 0x87, 0 on 7 gives 0x70.
TEST(ScreenHelpers, MakeAttrPutsTheBackgroundInTheHighNibble) {
  struct Case {
    std::uint8_t fg, bg, attr;
  };
  const Case cases[] = {{15, 1, 0x1F}, {14, 0, 0x0E}, {7, 8, 0x87}, {15, 15, 0xFF}, {0, 7, 0x70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fg) << " on " << int(c.bg));
    EXPECT_EQ(makeAttr(c.fg, c.bg), c.attr);
  }
}

// ---------------------------------------------------------------------------------------------
// fastWrite / plainWrite: always into video memory, whatever the path.

using WriteOnBothPaths = OnBothPaths<ScreenTest>;

// fastWrite stores straight into video memory on both paths, going on into the next row after
// column 80. It stops at the screen's last cell and never moves the cursor, which is checked at
// (40, 12).
TEST_P(WriteOnBothPaths, FastWriteStoresIntoVideoMemoryAndContinuesIntoTheNextRow) {
  struct Piece {
    int col, row;
    const char* text;
  };
  struct Case {
    const char* name;
    int col, row;
    const char* text;
    std::vector<Piece> expected;
  };
  // The 170-character text starts at (1, 24), where only 160 cells remain, so rows 24 and 25 fill
  // with R and the other 10 are dropped.
  const std::string row(80, 'R');
  const std::string longText(170, 'R');
  // For example, "ABCDE" from (78, 3) puts ABC on 78..80 and DE on (1, 4). The 33 characters from
  // column 60 fill 21 cells, 60..80, and put the remaining 12 on row 8.
  const std::vector<Case> cases = {
      {"within a row", 5, 3, "Hola ñú", {{5, 3, "Hola ñú"}}},
      {"past column 80", 78, 3, "ABCDE", {{78, 3, "ABC"}, {1, 4, "DE"}}},
      {"empty text", 5, 3, "", {}},
      {"past the screen's last cell", 79, 25, "WXYZ", {{79, 25, "WX"}}},
      {"ending on the screen's last cell", 77, 25, "ABCD", {{77, 25, "ABCD"}}},
      {"more than the last two rows", 1, 24, longText.c_str(), {{1, 24, row.c_str()}, {1, 25, row.c_str()}}},
      // Sixteen cells at a time, the last sixteen stored again as the text's last.
      {"sixteen characters", 3, 7, "0123456789abcdef", {{3, 7, "0123456789abcdef"}}},
      {"seventeen characters", 3, 7, "0123456789abcdefg", {{3, 7, "0123456789abcdefg"}}},
      {"fifteen characters", 3, 7, "0123456789abcde", {{3, 7, "0123456789abcde"}}},
      {"thirty-three characters past column 80", 60, 7, "0123456789abcdefghijklmnopqrstuvw",
       {{60, 7, "0123456789abcdefghijk"}, {1, 8, "lmnopqrstuvw"}}},
      {"a call line", 3, 21, "11 Aug 19:16:52  2:343/10                         0       0   00:05     9.70",
       {{3, 21, "11 Aug 19:16:52  2:343/10                         0       0   00:05     9.70"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fillPattern();
    gotoXY(40, 12);
    ExpectedScreen expected = ExpectedScreen::current();
    for (const Piece& p : c.expected) expected.text(p.col, p.row, p.text, 0x1F);
    // The text is turned into CP437 here, while the expected screen's text() does the same
    // conversion itself.
    fastWrite(c.col, c.row, 0x1F, cp437(c.text));
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(cursorAt(), std::make_pair(40, 12));
  }
}

// Only the characters change, and like fastWrite it goes on into the next row: the "!" lands on
// (1, 3).
TEST_F(ScreenTest, PlainWriteKeepsTheAttributes) {
  fillPattern();
  ExpectedScreen expected = ExpectedScreen::current().chars(79, 2, "Hi!");
  usePath(false);
  plainWrite(79, 2, "Hi!");
  EXPECT_TRUE(screenIs(expected));
}

// ---------------------------------------------------------------------------------------------
// drawBox

struct BoxCase {
  // top and bottom are whole rows. side is drawn at both x1 and x2 on each row between them.
  const char* name;
  BoxStyle style;
  int x1, y1, x2, y2;
  const char* top;
  const char* side;
  const char* bottom;
};

using OutputOnBothPaths = OnBothPaths<ScreenTest>;

// The box is drawn in absolute coordinates in textAttr, outside the window here. Afterwards
// textAttr and the window are as before on both paths. In "two rows high" there is no row between
// top and bottom, so no side is drawn.
TEST_P(OutputOnBothPaths, DrawBoxDrawsTheSameFrameOnBothPaths) {
  const std::vector<BoxCase> cases = {
      {"ascii", Ascii, 10, 5, 14, 8, "+---+", "|", "+---+"},
      {"single", Single, 10, 5, 14, 8, "┌───┐", "│", "└───┘"},
      {"double", Double, 10, 5, 14, 8, "╔═══╗", "║", "╚═══╝"},
      {"double top", DoubleTop, 10, 5, 14, 8, "╒═══╕", "│", "╘═══╛"},
      {"double side", DoubleSide, 10, 5, 14, 8, "╓───╖", "║", "╙───╜"},
      {"block", Block, 10, 5, 14, 8, "▄▄▄▄▄", "█", "█▄▄▄█"},
      // The one horizontal that repeatChar gives for a count of 0 is covered by the right corner.
      {"two columns wide", Single, 10, 5, 11, 8, "┌┐", "│", "└┘"},
      {"two rows high", Double, 3, 20, 9, 21, "╔═════╗", "", "╚═════╝"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    SetUp();
    fillPattern();
    setWindow(30, 12, 60, 20);
    console().textAttr = 0x1E;
    ExpectedScreen expected = ExpectedScreen::current();
    expected.text(c.x1, c.y1, c.top, 0x1E).text(c.x1, c.y2, c.bottom, 0x1E);
    for (int row = c.y1 + 1; row < c.y2; ++row)
      expected.text(c.x1, row, c.side, 0x1E).text(c.x2, row, c.side, 0x1E);
    drawBox(c.style, Rect{c.x1, c.y1, c.x2, c.y2});
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(console().textAttr, 0x1E);
    expectWindow(30, 12, 60, 20);
  }
}

// Rule draws a row of ▀ on y1 and then a row of _ on y1 + underlineOffset, so with offset 0 the
// second row replaces the first. y2 plays no part: only rows 5 and 6 change.
TEST_P(OutputOnBothPaths, DrawBoxRuleStyleDrawsTwoLinesUnderlineOffsetApart) {
  struct Case {
    int underlineOffset;
    const char* firstRow;  // row 5
    const char* secondRow;  // row 6
  };
  const Case cases[] = {
      // With offset 0 the row of "_" overwrites the row of "▀".
      {0, "_____", nullptr},
      {1, "▀▀▀▀▀", "_____"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.underlineOffset);
    SetUp();
    fillPattern();
    toolkit().underlineOffset = static_cast<std::uint8_t>(c.underlineOffset);
    console().textAttr = 0x3F;
    ExpectedScreen expected = ExpectedScreen::current().text(10, 5, c.firstRow, 0x3F);
    if (c.secondRow) expected.text(10, 6, c.secondRow, 0x3F);
    drawBox(Rule, Rect{10, 5, 14, 9});
    EXPECT_TRUE(screenIs(expected));
  }
}

// gotoXY(3, 4) in the window at (30, 12) is the absolute (32, 15), which must not move.
TEST_P(OutputOnBothPaths, DrawBoxStyleSevenAndAboveDrawsNothingAndMovesNothing) {
  for (int style : {7, 8, 255}) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    SetUp();
    fillPattern();
    setWindow(30, 12, 60, 20);
    gotoXY(3, 4);
    const ExpectedScreen expected = ExpectedScreen::current();
    drawBox(static_cast<BoxStyle>(style), Rect{10, 5, 14, 8});
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(cursorAt(), std::make_pair(32, 15));
    expectWindow(30, 12, 60, 20);
  }
}

// The frame is drawn in textAttr on both paths. Only the direct path clears the inside in
// makeAttr(14, 1) = 0x1E.
TEST_P(OutputOnBothPaths, DrawFilledBoxClearsTheInsideInItsColoursOnlyOnTheDirectPath) {
  const bool direct = GetParam();
  SetUp();
  fillPattern();
  console().textAttr = 0x0F;
  // The console path clears the inside in textAttr: fg and bg are not used there.
  const std::uint8_t inside = direct ? 0x1E : 0x0F;
  ExpectedScreen expected = ExpectedScreen::current()
                                .text(10, 5, "┌─────────┐", 0x0F)
                                .column(10, 6, "││││", 0x0F)
                                .column(20, 6, "││││", 0x0F)
                                .text(10, 10, "└─────────┘", 0x0F)
                                .fill(11, 6, 19, 9, ' ', inside);
  drawFilledBox(Single, Rect{10, 5, 20, 10}, 14, 1);
  EXPECT_TRUE(screenIs(expected));
}

// ---------------------------------------------------------------------------------------------
// growFilledBox: the frames are recorded at each pause, through the display's flush before a wait.

struct Box {
  int x1, y1, x2, y2;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

// The attribute the growing box is drawn in; boundsOfFrameAttr looks for it.
std::uint8_t frameAttr = 0;
std::vector<Box> frames;
std::vector<std::uint8_t> frameCorners;  // upper-left character of each frame

// The smallest rectangle holding every cell in frameAttr.
Box boundsOfFrameAttr() {
  // Starts inverted, beyond the screen's last cell, so the first matching cell sets all four
  // edges. With no match it stays (81,26)-(0,0).
  Box b{81, 26, 0, 0};
  for (int row = 1; row <= ScreenRows; ++row)
    for (int col = 1; col <= ScreenColumns; ++col)
      if (cellAttr(col, row) == frameAttr) {
        b.x1 = std::min(b.x1, col);
        b.y1 = std::min(b.y1, row);
        b.x2 = std::max(b.x2, col);
        b.y2 = std::max(b.y2, row);
      }
  return b;
}

struct TooManyFrames {};

// Called through the display's flush; only a flush before a wait is one of growFilledBox's pauses.
void recordFrame(bool beforeWait) {
  if (!beforeWait) return;  // a throttled redraw during output, not a pause
  // A box that never reaches its rectangle would grow the record without end.
  if (frames.size() >= 100) throw TooManyFrames{};
  frames.push_back(boundsOfFrameAttr());
  // The corner character shows which style each frame was drawn in.
  frameCorners.push_back(cellChar(frames.back().x1, frames.back().y1));
}
// A display whose only callback is the flush.
const Display frameRecorder{recordFrame, nullptr, nullptr};

class GrowFilledBoxTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    frames.clear();
    frameCorners.clear();
    // 0x1E, the colours every growFilledBox call here passes as 14 on 1, so boundsOfFrameAttr
    // finds the growing box.
    frameAttr = makeAttr(14, 1);
    setDisplay(&frameRecorder);
  }
};

using GrowOnBothPaths = OnBothPaths<GrowFilledBoxTest>;

// Each frame grows one row a side, clamped to the rectangle, and one or two columns a side. The
// whole rectangle is drawn last with no pause after it, so it is never among the recorded frames.
// In "step 1" the frames go from 39..42 x 13..16 to 25..56 x 9..19, 15 of them, and then 24..56 x
// 9..19 is drawn. In "cut at the edges" the columns reach 11..26 while the rows are still 6..15,
// and the rows set the frame count.
TEST_P(GrowOnBothPaths, GrowsFromTheCentreByOneOrTwoColumnsPerFrame) {
  std::vector<Box> oneColumnSteps;
  for (int i = 0; i < 15; ++i)
    oneColumnSteps.push_back({39 - i, std::max(13 - i, 9), 42 + i, std::min(16 + i, 19)});
  std::vector<Box> twiceAsWide;
  for (int i = 0; i < 8; ++i)
    twiceAsWide.push_back({18 - i, std::max(8 - i, 5), 21 + i, std::min(11 + i, 14)});
  struct Case {
    const char* name;
    BoxStyle style;
    Box rect;
    std::vector<Box> expectedFrames;
    std::uint8_t corner;
  };
  const std::vector<Case> cases = {
      // 11 rows, 33 columns: 22 > 33 is false, so one column a side per frame.
      {"step 1", Block, {24, 9, 56, 19}, oneColumnSteps, 0xDC},
      // 10 rows, 20 columns: 20 > 20 is false, still one column a side.
      {"step 1, twice as wide as high", Double, {10, 5, 29, 14}, twiceAsWide, 0xC9},
      // 10 rows, 15 columns: 20 > 15, so two columns a side per frame.
      {"step 2", Single, {10, 5, 24, 14}, {{16, 8, 19, 11}, {14, 7, 21, 12}, {12, 6, 23, 13}}, 0xDA},
      // Odd distances: the last step of two is cut to the rectangle's edge.
      {"step 2, cut at the edges", DoubleTop, {11, 5, 26, 16},
       {{17, 9, 20, 12}, {15, 8, 22, 13}, {13, 7, 24, 14}, {11, 6, 26, 15}}, 0xD5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    SetUp();
    const std::uint64_t start = monotonicMs();
    EXPECT_NO_THROW(growFilledBox(c.style, Rect{c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2}, 14, 1));
    EXPECT_EQ(frames, c.expectedFrames);
    EXPECT_EQ(frameCorners, std::vector<std::uint8_t>(c.expectedFrames.size(), c.corner));
    // Each recorded pause lasts growDelayMs, 15 ms at start-up.
    EXPECT_EQ(monotonicMs() - start, 15 * c.expectedFrames.size());
    EXPECT_EQ(boundsOfFrameAttr(), c.rect);
    // Both paths leave textAttr at the box's colours, 0x1E.
    EXPECT_EQ(console().textAttr, 0x1E);
    // The last frame drawn is the whole rectangle, its inside cleared.
    EXPECT_EQ(cellChar(c.rect.x1, c.rect.y1), c.corner);
    for (int row = c.rect.y1 + 1; row < c.rect.y2; ++row)
      for (int col = c.rect.x1 + 1; col < c.rect.x2; ++col) ASSERT_EQ(cellChar(col, row), ' ');
  }
}

// Direct path first, then SetUp and the console path. Both must leave the same cells.
TEST_F(GrowFilledBoxTest, BothPathsLeaveTheSameScreen) {
  usePath(true);
  growFilledBox(Block, Rect{24, 9, 56, 19}, 14, 1);
  const ScreenBytesArray direct = currentScreen();
  SetUp();
  usePath(false);
  growFilledBox(Block, Rect{24, 9, 56, 19}, 14, 1);
  EXPECT_TRUE(sameScreen(currentScreen(), direct));
}

// With no delay the same three pauses are still flushed, but the clock does not move.
TEST_F(GrowFilledBoxTest, WithoutDelayTheFramesAreTheSameAndNoTimePasses) {
  toolkit().growDelayMs = 0;
  const std::uint64_t start = monotonicMs();
  EXPECT_NO_THROW(growFilledBox(Single, Rect{10, 5, 24, 14}, 14, 1));
  EXPECT_EQ(frames, (std::vector<Box>{{16, 8, 19, 11}, {14, 7, 21, 12}, {12, 6, 23, 13}}));
  EXPECT_EQ(monotonicMs(), start);
}

// With under four rows there is no pause at all, and the box appears in its colours at once.
TEST_F(GrowFilledBoxTest, ARectangleUnderFourRowsIsDrawnAtOnce) {
  for (int height : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << height << " rows");
    SetUp();
    EXPECT_NO_THROW(growFilledBox(Single, Rect{10, 5, 30, 5 + height - 1}, 14, 1));
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(boundsOfFrameAttr(), (Box{10, 5, 30, 5 + height - 1}));
  }
}

// ---------------------------------------------------------------------------------------------
// writeAt, writeCentered: the console path leaves textAttr at the new colours, the direct path
// leaves it alone.

TEST_P(OutputOnBothPaths, WriteAtAndWriteCenteredTakeTheirColours) {
  enum class Op { WriteAt, WriteCentered };
  struct Case {
    const char* name;
    Op op;
    int x, y;  // writeAt: window-relative; writeCentered: y is the absolute row
    std::string text;
    int col, row;  // where the text must start
  };
  // writeAt is window-relative: (3, 2) in the window at (11, 5) starts at (13, 6). writeCentered
  // centres on the whole screen, ignoring the window: 10 characters start at 35, one at 40, 79 at
  // 1. An empty text writes nothing.
  const std::vector<Case> cases = {
      {"writeAt inside the window", Op::WriteAt, 3, 2, "Hello", 13, 6},
      {"writeCentered, 10 characters", Op::WriteCentered, 0, 12, "0123456789", 35, 12},
      {"writeCentered, 1 character", Op::WriteCentered, 0, 3, "X", 40, 3},
      {"writeCentered, 79 characters", Op::WriteCentered, 0, 25, std::string(79, '='), 1, 25},
      {"writeCentered, empty text", Op::WriteCentered, 0, 12, "", 0, 0},
  };
  const bool direct = GetParam();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    SetUp();
    fillPattern();
    setWindow(11, 5, 69, 20);
    console().textAttr = 0x4F;
    ExpectedScreen expected = ExpectedScreen::current();
    if (!c.text.empty()) expected.text(c.col, c.row, c.text, 0x1E);
    if (c.op == Op::WriteAt)
      writeAt(c.x, c.y, 14, 1, c.text);
    else
      writeCentered(c.y, 14, 1, c.text);
    EXPECT_TRUE(screenIs(expected));
    // The console path leaves textAttr at makeAttr(14, 1) = 0x1E, while the direct path keeps
    // 0x4F.
    EXPECT_EQ(console().textAttr, direct ? 0x4F : 0x1E);
    expectWindow(11, 5, 69, 20);
    // On the direct path the cursor stays at the window's home, where setWindow left it.
    if (direct) {
      EXPECT_EQ(cursorAt(), std::make_pair(11, 5));
    }
  }
}

// The text is centred within the window's columns in textAttr, then the cursor goes to column 1 of
// the next window row. On the window's last row it stays there.
TEST_P(OutputOnBothPaths, WriteCenteredLineCentresInTheWindowAndGoesToTheNextRow) {
  struct Case {
    const char* name;
    int wx1, wy1, wx2, wy2;
    int y;  // cursor row, window-relative
    std::string text;
    int col;  // absolute start column
    int nextY;
  };
  // For example, 10 characters in the window 3..79 start at 36, and "abc" at 39. The 17 characters
  // in the window 25..55 start at 31.
  const std::vector<Case> cases = {
      {"even width", 3, 2, 79, 21, 3, "0123456789", 36, 4},
      {"odd length", 3, 2, 79, 21, 3, "abc", 39, 4},
      {"full screen, 79 characters", 1, 1, 80, 25, 10, std::string(79, '-'), 1, 11},
      {"small window", 25, 10, 55, 18, 1, " W A R N I N G !!", 31, 2},
      // No next row: the go-to is ignored and the cursor stays on the last row.
      {"last row of the window", 3, 2, 79, 21, 20, "0123456789", 36, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    SetUp();
    fillPattern();
    setWindow(c.wx1, c.wy1, c.wx2, c.wy2);
    gotoXY(1, c.y);
    console().textAttr = 0x1B;
    ExpectedScreen expected =
        ExpectedScreen::current().text(c.col, c.wy1 + c.y - 1, c.text, 0x1B);
    writeCenteredLine(c.text);
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(whereY(), c.nextY);
    if (c.nextY != c.y) {
      EXPECT_EQ(whereX(), 1);
    }
    EXPECT_EQ(console().textAttr, 0x1B);
  }
}

// ---------------------------------------------------------------------------------------------
// writeText, writeLine

TEST_P(OutputOnBothPaths, WriteTextWritesAtTheCursorAndMovesItPastTheText) {
  // "Nº 12: " is seven CP437 characters, so the cursor ends 7 columns right of where it started,
  // on the same row.
  struct Case {
    const char* name;
    int wx1, wy1, wx2, wy2;
    int x, y;  // window-relative
    int col, row;  // absolute start of the text
  };
  const Case cases[] = {
      {"full screen", 1, 1, 80, 25, 5, 3, 5, 3},
      {"window", 11, 5, 69, 20, 2, 3, 12, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    SetUp();
    fillPattern();
    setWindow(c.wx1, c.wy1, c.wx2, c.wy2);
    gotoXY(c.x, c.y);
    console().textAttr = 0x1E;
    const ExpectedScreen expected = ExpectedScreen::current().text(c.col, c.row, "Nº 12: ", 0x1E);
    writeText("Nº 12: "_cp);
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(whereX(), c.x + 7);
    EXPECT_EQ(whereY(), c.y);
  }
}

// On the direct path (the start-up path here), a text that reaches column 80 scrolls the whole
// screen up two rows and puts the cursor at (1, 23). Ending in column 79 leaves the cursor just
// past it, at 80.
TEST_F(ScreenTest, WriteTextDirectScrollsTwoRowsWhenTheTextReachesTheRightEdge) {
  struct Case {
    const char* name;
    std::string text;  // written from column 70, row 10
    bool scrolls;
  };
  const Case cases[] = {
      {"ends in column 79", "ABCDEFGHIJ", false},
      {"ends in column 80", "ABCDEFGHIJK", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fillPattern();
    gotoXY(70, 10);
    console().textAttr = 0x1E;
    ExpectedScreen expected = ExpectedScreen::current().text(70, 10, c.text, 0x1E);
    if (c.scrolls) expected.scrollUp(1, 1, 80, 25, 2, 0x1E);
    writeText(c.text);
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(cursorAt(), c.scrolls ? std::make_pair(1, 23) : std::make_pair(80, 10));
  }
}

// After each write the window is back to the full screen.
TEST_F(ScreenTest, WriteTextConsoleWidensTheWindowOnlyForLongTexts) {
  std::string eighty;
  for (int i = 0; i < 8; ++i) eighty += "0123456789";
  struct Case {
    const char* name;
    int x, y;
    std::string text;
    int nextX, nextY;
  };
  const Case cases[] = {
      // 80 + 3 >= 79: written with the window one column wider, so the bottom row is filled
      // without a wrap or a scroll.
      {"full row at the bottom", 1, 25, eighty, 81, 25},
      // 6 + 3 < 79: an ordinary console write, which wraps after the last column.
      {"short text to the right edge", 75, 24, "ABCDEF", 1, 25},
      {"76 characters to the right edge", 5, 24, std::string(76, 'x'), 81, 24},
      {"75 characters to the right edge", 6, 24, std::string(75, 'x'), 1, 25},
      // Past the widened edge at the bottom: the window scrolls. The column beyond the screen is
      // neither read nor written while the window is one column wider than the screen.
      {"81 characters at the bottom", 1, 25, eighty + "y", 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    usePath(false);
    fillPattern();
    gotoXY(c.x, c.y);
    console().textAttr = 0x70;
    ExpectedScreen expected = ExpectedScreen::current().text(c.x, c.y, c.text.substr(0, 80), 0x70);
    // The 81st character scrolls the screen one row, after which only the first 80 characters are
    // expected, one row higher.
    if (c.text.size() > 80) expected.scrollUp(1, 1, 80, 25, 1, 0x70);
    writeText(c.text);
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(whereX(), c.nextX);
    EXPECT_EQ(whereY(), c.nextY);
    expectWindow(1, 1, 80, 25);
  }
}

// On the direct path, the full screen scrolls two rows for a line on row 24 or 25, and a window
// only for a line on its last row. The cursor then goes to the row just below the line. The
// console path scrolls one row, only for a line on the last row, and keeps the cursor there. With
// a two-row window the two-row scroll clears both rows and puts the cursor on row 1.
TEST_F(ScreenTest, WriteLineScrollsTwoRowsNearTheBottomOnTheDirectPathAndOneOnTheConsole) {
  struct Case {
    const char* name;
    bool direct;
    int wx1, wy1, wx2, wy2;
    int y;         // window-relative row written on
    int scrolled;  // rows the window moves up
    int nextY;     // window-relative cursor row afterwards
  };
  const Case cases[] = {
      {"full screen, row 23", true, 1, 1, 80, 25, 23, 0, 24},
      {"full screen, row 24", true, 1, 1, 80, 25, 24, 2, 23},
      {"full screen, row 25", true, 1, 1, 80, 25, 25, 2, 24},
      {"full screen, row 24", false, 1, 1, 80, 25, 24, 0, 25},
      {"full screen, row 25", false, 1, 1, 80, 25, 25, 1, 25},
      {"work window, row 19", true, 3, 2, 79, 21, 19, 0, 20},
      {"work window, last row", true, 3, 2, 79, 21, 20, 2, 19},
      {"work window, last row", false, 3, 2, 79, 21, 20, 1, 20},
      // Windows narrower than the screen: the cells left and right of them (none to five a row
      // side by side, and many) stay as they are while the rows inside move.
      {"window 2..80, last row", true, 2, 1, 80, 12, 12, 2, 11},
      {"window 1..76, last row", true, 1, 2, 76, 20, 19, 2, 18},
      {"window 3..78, last row", true, 3, 1, 78, 25, 25, 2, 24},
      {"window 6..80, last row", true, 6, 1, 80, 25, 25, 2, 24},
      {"window 30..50, last row", true, 30, 2, 50, 9, 8, 2, 7},
      {"three rows, last row", true, 1, 1, 80, 3, 3, 2, 2},
      {"two rows, last row", true, 3, 2, 79, 3, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << pathName(c.direct));
    SetUp();
    usePath(c.direct);
    fillPattern();
    setWindow(c.wx1, c.wy1, c.wx2, c.wy2);
    gotoXY(1, c.y);
    console().textAttr = 0x1E;
    ExpectedScreen expected = ExpectedScreen::current().text(c.wx1, c.wy1 + c.y - 1, "LINE", 0x1E);
    // scrollUp moves the window's rows and blanks the freed rows in 0x1E, leaving the cells left
    // and right of the window as they were.
    if (c.scrolled) expected.scrollUp(c.wx1, c.wy1, c.wx2, c.wy2, c.scrolled, 0x1E);
    writeLine("LINE");
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(whereX(), 1);
    EXPECT_EQ(whereY(), c.nextY);
  }
}

TEST_F(ScreenTest, WriteLineDirectKeepsTheLinesInOrderWhileScrolling) {
  for (int i = 1; i <= 30; ++i) writeLine("line " + std::to_string(i));
  // Two rows scrolled whenever a line lands on row 24: the last line sits on row 22 with the
  // earlier ones above it in order, and the cursor on the empty row below it.
  EXPECT_EQ(whereY(), 23);
  for (int row = 1; row <= 22; ++row) {
    const std::string text = "line " + std::to_string(row + 8);
    EXPECT_EQ(screenRowText(row), text + std::string(80 - text.size(), ' ')) << "row " << row;
  }
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(screenRowText(row), std::string(80, ' '));
}

// ---------------------------------------------------------------------------------------------
// Clearing

TEST_F(ScreenTest, ClearAreaUsesItsColoursOnlyOnTheDirectPath) {
  struct Case {
    const char* name;
    bool direct;
    int x1, y1, x2, y2;
    bool clears;
    int cx2, cy2;  // last cell cleared
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"rectangle", true, 10, 5, 20, 7, true, 20, 7, 0x1F},
      {"x2 beyond the screen", true, 10, 5, 85, 7, true, 80, 7, 0x1F},
      {"y2 above y1", true, 10, 5, 20, 4, false, 0, 0, 0},
      {"rectangle", false, 10, 5, 20, 7, true, 20, 7, 0x4E},
      {"x2 beyond the screen", false, 10, 5, 85, 7, true, 80, 7, 0x4E},
      {"y2 above y1", false, 10, 5, 20, 4, false, 0, 0, 0},
      {"x2 left of x1", false, 10, 5, 9, 7, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << pathName(c.direct));
    SetUp();
    usePath(c.direct);
    fillPattern();
    setWindow(30, 12, 60, 20);
    console().textAttr = 0x4E;
    ExpectedScreen expected = ExpectedScreen::current();
    if (c.clears) expected.fill(c.x1, c.y1, c.cx2, c.cy2, ' ', c.attr);
    clearArea(Rect{c.x1, c.y1, c.x2, c.y2}, 15, 1);
    EXPECT_TRUE(screenIs(expected));
    expectWindow(30, 12, 60, 20);
    EXPECT_EQ(console().textAttr, 0x4E);
  }
}

TEST_F(ScreenTest, ClearToLineEndStopsOneColumnShortOnTheDirectPath) {
  struct Case {
    const char* name;
    bool direct;
    int wx1, wy1, wx2, wy2;
    int x, y;          // cursor, window-relative
    int from, to, row;  // absolute cells cleared
  };
  // The direct path clears from the cursor to two columns before the window's right edge: 78 on
  // the full screen, 67 in the window 11..69. The console path clears to the edge itself. At
  // columns 79 and 80 the direct path clears just the cursor's cell.
  const Case cases[] = {
      {"full screen, column 1", true, 1, 1, 80, 25, 1, 10, 1, 78, 10},
      {"full screen, column 1", false, 1, 1, 80, 25, 1, 10, 1, 80, 10},
      {"full screen, column 10", true, 1, 1, 80, 25, 10, 10, 10, 78, 10},
      {"full screen, column 10", false, 1, 1, 80, 25, 10, 10, 10, 80, 10},
      // A count of 0 or -1 gives one space through repeatChar.
      {"full screen, column 79", true, 1, 1, 80, 25, 79, 10, 79, 79, 10},
      {"full screen, column 80", true, 1, 1, 80, 25, 80, 10, 80, 80, 10},
      {"window", true, 11, 5, 69, 20, 1, 3, 11, 67, 7},
      {"window", false, 11, 5, 69, 20, 1, 3, 11, 69, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << pathName(c.direct));
    SetUp();
    usePath(c.direct);
    fillPattern();
    setWindow(c.wx1, c.wy1, c.wx2, c.wy2);
    gotoXY(c.x, c.y);
    console().textAttr = 0x4E;
    // Taken before the clear, since neither path may move the cursor.
    const auto cursor = cursorAt();
    const ExpectedScreen expected = ExpectedScreen::current().fill(c.from, c.row, c.to, c.row, ' ', 0x4E);
    clearToLineEnd();
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(cursorAt(), cursor);
  }
}

// The direct path clears the whole width of the window on absolute row 8 in makeAttr(15, 4) =
// 0x4F. The console path ignores the arguments and clears the cursor row, from the cursor to the
// window's right edge, in textAttr. Neither moves the cursor.
TEST_P(OutputOnBothPaths, ClearWindowRowClearsTheGivenRowDirectButTheCursorRowOnTheConsole) {
  const bool direct = GetParam();
  SetUp();
  fillPattern();
  setWindow(11, 5, 69, 20);
  gotoXY(5, 2);  // absolute (15, 6)
  console().textAttr = 0x1E;
  ExpectedScreen expected = ExpectedScreen::current();
  if (direct)
    expected.fill(11, 8, 69, 8, ' ', 0x4F);
  else
    expected.fill(15, 6, 69, 6, ' ', 0x1E);
  clearWindowRow(8, 15, 4);
  EXPECT_TRUE(screenIs(expected));
  EXPECT_EQ(cursorAt(), std::make_pair(15, 6));
}

// 0x2E is makeAttr(14, 2), and row 9 is absolute. ASSERT_TRUE stops at the first width that fails,
// rather than reporting up to 320 screens.
TEST_F(ScreenTest, ClearWindowRowDirectClearsWindowsOfEveryWidth) {
  // Eight cells at a time, the last eight stored again as the row's last: every width, every
  // first column.
  for (const int left : {1, 2, 3, 8}) {
    for (int right = left; right <= ScreenColumns; ++right) {
      SCOPED_TRACE(testing::Message() << "columns " << left << ".." << right);
      SetUp();
      usePath(true);
      fillPattern();
      setWindow(left, 5, right, 20);
      ExpectedScreen expected = ExpectedScreen::current();
      expected.fill(left, 9, right, 9, ' ', 0x2E);
      clearWindowRow(9, 14, 2);
      ASSERT_TRUE(screenIs(expected));
    }
  }
}

// Both paths fill the whole window with spaces in textAttr. Only the console path moves the cursor
// to the window's home. The direct path leaves it at (15, 9), window-relative (5, 5).
TEST_P(OutputOnBothPaths, ClearWindowMovesTheCursorHomeOnlyOnTheConsole) {
  const bool direct = GetParam();
  SetUp();
  fillPattern();
  setWindow(11, 5, 69, 20);
  gotoXY(5, 5);
  console().textAttr = 0x1E;
  const ExpectedScreen expected = ExpectedScreen::current().fill(11, 5, 69, 20, ' ', 0x1E);
  clearWindow();
  EXPECT_TRUE(screenIs(expected));
  EXPECT_EQ(cursorAt(), direct ? std::make_pair(15, 9) : std::make_pair(11, 5));
}

// The given character and attribute fill the whole window on both paths, without textAttr and
// without moving the cursor.
TEST_P(OutputOnBothPaths, FillWindowAlwaysWritesIntoVideoMemory) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::uint8_t ch, attr;
  };
  const Case cases[] = {
      {"shadow columns", 1, 4, 2, 23, 0xB1, 0x08},
      {"bottom right corner", 75, 20, 80, 25, '#', 0x70},
      {"desktop", 1, 1, 80, 24, 0xB1, 0x32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    SetUp();
    fillPattern();
    setWindow(c.x1, c.y1, c.x2, c.y2);
    console().textAttr = 0x4E;
    const auto cursor = cursorAt();
    const ExpectedScreen expected = ExpectedScreen::current().fill(c.x1, c.y1, c.x2, c.y2, c.ch, c.attr);
    fillWindow(c.ch, c.attr);
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(cursorAt(), cursor);
  }
}

// ---------------------------------------------------------------------------------------------
// Start-up

TEST_F(ScreenTest, InitScreenFindsAColourVgaInMode3) {
  toolkit().growDelayMs = 0;
  toolkit().videoMode = 0;
  toolkit().adapterType = Mono;
  initScreen();
  EXPECT_EQ(toolkit().growDelayMs, 15);
  EXPECT_EQ(toolkit().videoMode, 3);
  EXPECT_EQ(toolkit().adapterType, Vga);
  EXPECT_EQ(detectAdapter(), Vga);
  EXPECT_EQ(getVideoMode(), 3);
}

// Each suite runs with false (console path) and true (direct path), named by screenPathName.
INSTANTIATE_TEST_SUITE_P(Screen, WriteOnBothPaths, ::testing::Bool(), screenPathName);
INSTANTIATE_TEST_SUITE_P(Screen, OutputOnBothPaths, ::testing::Bool(), screenPathName);
INSTANTIATE_TEST_SUITE_P(Screen, GrowOnBothPaths, ::testing::Bool(), screenPathName);

}  // namespace
}  // namespace kavix::screentest
