// A fixture for in-process runs of the program's code in a scratch directory that FD names: every
// module back at its start-up state and the clock fixed before and after each test, with helpers
// to read the files written there and to script keys. Any layer's tests may use it (the driver's
// own fixture adds the node and the whole program on top of it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/mailer_log_services.h"
#include "support/program_state.h"
#include "support/scratch_dir.h"

namespace kavix::testsupport {

// Every module at start-up, the clock of every status line fixed: Tuesday 3 January 1995,
// 09:30:15.
inline void resetProgramState() {
  resetWholeProgram();
  setFixedNow(LocalMoment{1995, 1, 3, 9, 30, 15, 0});
}

class ScratchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    dir.setFdHere();
  }
  void TearDown() override {
    resetProgramState();
    setFixedNow(std::nullopt);
  }

  // The keys of a text, one a character.
  static std::vector<std::uint16_t> keys(std::string_view text) {
    std::vector<std::uint16_t> out;
    for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
    return out;
  }

  std::string file(std::string_view name) const { return dir.read(name); }
  bool exists(std::string_view name) const { return dir.exists(name); }

  ScratchDir dir;
};

}  // namespace kavix::testsupport
