// The final screen as text, for runs without a terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/host/screen_dump.h"
#include "platform/pc/video_memory.h"

namespace kavix {
namespace {

class ScreenDumpTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVideoMemory(); }
  void TearDown() override { resetVideoMemory(); }
  // Writes CP437 bytes from 1-based column and row into video memory, where each cell is two bytes
  // (character, then attribute) and each row is 160 bytes; for example, column 3, row 2 starts at
  // byte 160 + 4 = 164.
  void put(int col, int row, const std::string& cp437Text, std::uint8_t attr = 0x1E) {
    for (std::size_t i = 0; i < cp437Text.size(); ++i) {
      videoMemory()[(row - 1) * 160 + (col - 1 + static_cast<int>(i)) * 2] = static_cast<std::uint8_t>(cp437Text[i]);
      videoMemory()[(row - 1) * 160 + (col - 1 + static_cast<int>(i)) * 2 + 1] = attr;
    }
  }
  // Splits on '\n' and drops the line ends, so each row of the dump must end with one; any text
  // after the last line end counts as a test failure and is not returned.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(text.substr(start, nl - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return out;
  }
};

TEST_F(ScreenDumpTest, ShouldWriteOneUtf8LinePerRowWithoutTrailingBlanks) {
  put(1, 1, "┌──┐"_cp);
  put(3, 2, "¡Año ñandú!   "_cp);
  put(2, 3, std::string("a\0b\xFF", 4));  // 0x00 and 0xFF show as blanks; only the end is trimmed
  put(1, 25, std::string(80, '\xB1'));
  const std::vector<std::string> rows = lines(screenDumpText());
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "┌──┐");
  EXPECT_EQ(rows[1], "  ¡Año ñandú!");
  EXPECT_EQ(rows[2], " a b");
  // Rows 4 to 24 were never written, so they hold only blanks and trim down to empty lines.
  for (int r = 3; r < 24; ++r) EXPECT_EQ(rows[r], "") << "row " << r + 1;
  std::string shades;
  for (int i = 0; i < 80; ++i) shades += "▒";
  EXPECT_EQ(rows[24], shades);
}

TEST_F(ScreenDumpTest, ShouldNeverLetAByteReachTheOutputAsAControlCharacter) {
  // Puts each byte value in its own cell, 80 to a row, so byte i lands at column 1 + i % 80, row 1
  // + i / 80; for example, 0xFB (251) is at column 12 of row 4.
  for (int i = 0; i < 256; ++i) put(1 + i % 80, 1 + i / 80, std::string(1, static_cast<char>(i)));
  const std::string text = screenDumpText();
  // Every byte of the dump must be a line end or printable, never a C0 control byte or DEL.
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << "byte " << int(c);
  const std::vector<std::string> rows = lines(text);
  ASSERT_EQ(rows.size(), 25u);
  // The length is one byte for the blank cell plus three UTF-8 bytes each for the two faces.
  EXPECT_EQ(rows[0].substr(0, 1 + 3 + 3), " ☺☻");  // 0x00 blank, 0x01 ☺, 0x02 ☻
  EXPECT_NE(rows[3].find("√"), std::string::npos);  // 0xFB on the fourth row
}

}  // namespace
}  // namespace kavix
