// Screen tests: a fixture that puts the emulated PC and the toolkit back to start-up, and an
// expected 80 x 25 screen described by the regions a test cares about, compared cell by cell
// (character and attribute) with video memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/display.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video_memory.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "support/program_state.h"

namespace kavix::screentest {

// Video memory as bytes: character, attribute, 160 bytes a row.
using ScreenBytesArray = std::array<std::uint8_t, ScreenBytes>;

inline ScreenBytesArray currentScreen() {
  ScreenBytesArray s;
  std::copy(videoMemory(), videoMemory() + ScreenBytes, s.begin());
  return s;
}

inline void loadScreen(const ScreenBytesArray& s) { std::copy(s.begin(), s.end(), videoMemory()); }

inline int offsetOf(int col, int row) { return (row - 1) * 160 + (col - 1) * 2; }

// An expected screen, built from a starting screen by painting regions on it.
struct ExpectedScreen {
  ScreenBytesArray bytes{};

  // Spaces in 07h, the power-on screen.
  static ExpectedScreen blank() {
    ExpectedScreen e;
    for (int i = 0; i < ScreenBytes; i += 2) {
      e.bytes[i] = ' ';
      e.bytes[i + 1] = 0x07;
    }
    return e;
  }
  // What video memory holds now.
  static ExpectedScreen current() {
    ExpectedScreen e;
    e.bytes = currentScreen();
    return e;
  }

  // UTF-8 text (turned into CP437) from (col, row) in attr, going on into the next row.
  ExpectedScreen& text(int col, int row, std::string_view utf8, std::uint8_t attr) {
    int at = offsetOf(col, row);
    for (char c : cp437(utf8)) {
      bytes[at] = static_cast<std::uint8_t>(c);
      bytes[at + 1] = attr;
      at += 2;
    }
    return *this;
  }
  // The same text down a column, one character a row.
  ExpectedScreen& column(int col, int row, std::string_view utf8, std::uint8_t attr) {
    for (char c : cp437(utf8)) {
      bytes[offsetOf(col, row)] = static_cast<std::uint8_t>(c);
      bytes[offsetOf(col, row) + 1] = attr;
      ++row;
    }
    return *this;
  }
  // Characters only, attributes kept.
  ExpectedScreen& chars(int col, int row, std::string_view utf8) {
    int at = offsetOf(col, row);
    for (char c : cp437(utf8)) {
      bytes[at] = static_cast<std::uint8_t>(c);
      at += 2;
    }
    return *this;
  }
  // Every cell of the rectangle x1..x2 x y1..y2 becomes ch in attr.
  ExpectedScreen& fill(int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr) {
    for (int r = y1; r <= y2; ++r)
      for (int c = x1; c <= x2; ++c) {
        bytes[offsetOf(c, r)] = ch;
        bytes[offsetOf(c, r) + 1] = attr;
      }
    return *this;
  }
  // Attributes of the rectangle, characters kept.
  ExpectedScreen& attrs(int x1, int y1, int x2, int y2, std::uint8_t attr) {
    for (int r = y1; r <= y2; ++r)
      for (int c = x1; c <= x2; ++c) bytes[offsetOf(c, r) + 1] = attr;
    return *this;
  }
  // Rows of the rectangle's columns x1..x2 move up by n within rows y1..y2; the n rows freed at
  // the bottom become spaces in attr.
  ExpectedScreen& scrollUp(int x1, int y1, int x2, int y2, int n, std::uint8_t attr) {
    for (int r = y1; r <= y2 - n; ++r)
      for (int c = x1; c <= x2; ++c) {
        bytes[offsetOf(c, r)] = bytes[offsetOf(c, r + n)];
        bytes[offsetOf(c, r) + 1] = bytes[offsetOf(c, r + n) + 1];
      }
    return fill(x1, y2 - n + 1, x2, y2, ' ', attr);
  }
};

inline std::string cellText(std::uint8_t ch, std::uint8_t attr) {
  std::ostringstream out;
  out << "'" << utf8FromCp437(std::string(1, static_cast<char>(ch))) << "' " << std::hex
      << std::uppercase << (attr < 16 ? "0" : "") << int(attr) << "h";
  return out.str();
}

// Compares two screens cell by cell; the message lists the first differing cells and the rows
// whose characters differ, as text.
inline ::testing::AssertionResult sameScreen(const ScreenBytesArray& actual,
                                             const ScreenBytesArray& expected) {
  std::ostringstream diffs;
  int count = 0;
  for (int row = 1; row <= ScreenRows; ++row)
    for (int col = 1; col <= ScreenColumns; ++col) {
      const int at = offsetOf(col, row);
      if (actual[at] == expected[at] && actual[at + 1] == expected[at + 1]) continue;
      if (++count <= 12)
        diffs << "\n  (" << col << "," << row << "): got " << cellText(actual[at], actual[at + 1])
              << ", want " << cellText(expected[at], expected[at + 1]);
    }
  if (count == 0) return ::testing::AssertionSuccess();
  auto rowText = [](const ScreenBytesArray& s, int row) {
    std::string t;
    for (int col = 1; col <= ScreenColumns; ++col) t += static_cast<char>(s[offsetOf(col, row)]);
    return utf8FromCp437(t);
  };
  std::ostringstream rows;
  for (int row = 1; row <= ScreenRows; ++row)
    if (rowText(actual, row) != rowText(expected, row))
      rows << "\n  row " << row << " got  |" << rowText(actual, row) << "|\n  row " << row
           << " want |" << rowText(expected, row) << "|";
  return ::testing::AssertionFailure() << count << " cells differ:" << diffs.str() << rows.str();
}

inline ::testing::AssertionResult screenIs(const ExpectedScreen& expected) {
  return sameScreen(currentScreen(), expected.bytes);
}

// Every cell different from its neighbours: character 'A'.. by position, attribute by position,
// so that a cell copied to the wrong place or left behind shows.
inline void fillPattern() {
  for (int row = 1; row <= ScreenRows; ++row)
    for (int col = 1; col <= ScreenColumns; ++col) {
      videoMemory()[offsetOf(col, row)] = static_cast<std::uint8_t>('A' + (col + 3 * row) % 58);
      videoMemory()[offsetOf(col, row) + 1] = static_cast<std::uint8_t>(col * 7 + row * 31);
    }
}

inline const char* pathName(bool direct) { return direct ? "direct path" : "console path"; }

// Cursor as absolute 1-based column and row.
inline std::pair<int, int> cursorAt() { return {biosCursor().col + 1, biosCursor().row + 1}; }

// The emulated PC and the toolkit at start-up before each test.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::resetWholeProgram(); }
  void TearDown() override { setDisplay(nullptr); }

  static void usePath(bool direct) { toolkit().directVideo = direct; }

  static void expectWindow(int x1, int y1, int x2, int y2) {
    EXPECT_EQ(console().windowMin.col + 1, x1);
    EXPECT_EQ(console().windowMin.row + 1, y1);
    EXPECT_EQ(console().windowMax.col + 1, x2);
    EXPECT_EQ(console().windowMax.row + 1, y2);
  }
};

// A fixture's tests run once on each screen path: the direct path (GetParam() true) and the
// console path. Each file names its own suite, as in
//   using DrawOnBothPaths = OnBothPaths<ScreenTest>;
//   INSTANTIATE_TEST_SUITE_P(Screen, DrawOnBothPaths, ::testing::Bool(), screenPathName);
template <typename Fixture>
class OnBothPaths : public Fixture, public ::testing::WithParamInterface<bool> {
 protected:
  // The fixture's start-up state, then the path of the parameter (also between the cases of a
  // table, where a test calls SetUp again).
  void SetUp() override {
    Fixture::SetUp();
    Fixture::usePath(this->GetParam());
  }
};

inline std::string screenPathName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "DirectPath" : "ConsolePath";
}

}  // namespace kavix::screentest
