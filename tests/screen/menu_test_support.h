// Menu and dialog tests: the screen fixture with the settings and run options at start-up, a
// shaded desktop to draw over, a bell counter, and a way to look at a menu or dialog while it
// waits for a key (the scripted keys run out, which ends the program there).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/program_exit.h"
#include "screen/screen_expect.h"
#include "support/program_run.h"

namespace kavix::screentest {

using testsupport::exitStatusOf;
using testsupport::screenShows;

// Runs f with the given keys and expects it to be waiting for another one when they run out.
template <typename F>
void runUntilWaiting(const std::vector<std::uint16_t>& keys, F f) {
  scriptKeys(keys);
  EXPECT_EQ(exitStatusOf(f), InputEndedStatus) << "did not wait for a key";
}

inline int bellCount = 0;
inline void countBell() { ++bellCount; }
inline const Display bellCounter{nullptr, nullptr, countBell};

// Keys from text, one a character.
inline std::vector<std::uint16_t> textKeys(std::string_view text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(static_cast<std::uint8_t>(c));
  return keys;
}

inline std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a,
                                            const std::vector<std::uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class MenuScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    bellCount = 0;
    setDisplay(&bellCounter);
  }

  // The shaded desktop of the main loop: rows 1 to 24 of ▒ in 32h, row 25 blank and black.
  static void drawShadedDesktop(std::uint8_t attr = 0x32) {
    fastWrite(1, 1, attr, std::string(24 * 80, '\xB1'));
    fastWrite(1, 25, 0x00, std::string(80, ' '));
  }
};

}  // namespace kavix::screentest
