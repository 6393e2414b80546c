// Keys read from a byte stream (standard input that is not a terminal), through a pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/host/byte_keys.h"
#include "platform/pc/console.h"
#include "platform/pc/ctrl_break.h"
#include "platform/host/host_signals.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program_exit.h"

namespace kavix {
namespace {

// Each test reads keys from the read end of a fresh pipe, with the console and Ctrl-Break state
// reset on both sides of the test.
class ByteKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsole();
    resetCtrlBreak();
    ASSERT_EQ(::pipe(fds_), 0);
    useByteKeys(fds_[0]);
  }
  void TearDown() override {
    // The key source is reset and cleared before the read end is closed at the end of teardown.
    removeHostSignals();
    resetByteKeys();
    setKeySource(nullptr);
    resetCtrlBreak();
    resetConsole();
    closeWriter();
    ::close(fds_[0]);
  }
  void send(const std::string& bytes) { ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Setting the descriptor to -1 lets teardown call this again after a test has already closed the
  // writer.
  void closeWriter() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  // Every key until the input ends, and the status the program ended with.
  std::vector<std::uint16_t> readAll(int& status) {
    std::vector<std::uint16_t> keys;
    try {
      for (;;) keys.push_back(biosReadKey());
    } catch (const ProgramExit& e) {
      status = e.status;
    }
    return keys;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(ByteKeysTest, ShouldAnswerQuestionsFromPipedBytesThenEndWhenTheInputEnds) {
  // ESC [ A comes back as Up, the two UTF-8 bytes of ñ as the single CP437 byte 0xA4, and CR as
  // Enter.
  send("iy\x1b[Añ\r");
  closeWriter();
  int status = 0;
  EXPECT_EQ(readAll(status), (std::vector<std::uint16_t>{'i', 'y', bioskey::Up, 0xA4, bioskey::Enter}));
  EXPECT_EQ(status, InputEndedStatus);
}

TEST_F(ByteKeysTest, ShouldTakeAnEscAtTheEndOfTheInputAsEsc) {
  send("a\x1b");
  closeWriter();
  int status = 0;
  EXPECT_EQ(readAll(status), (std::vector<std::uint16_t>{'a', bioskey::Esc}));
  EXPECT_EQ(status, InputEndedStatus);
}

TEST_F(ByteKeysTest, ShouldTakeAnEscWithNothingAfterItInTimeAsEscWhileTheInputGoesOn) {
  send("\x1b");
  EXPECT_EQ(biosReadKey(), bioskey::Esc);
  // ESC followed at once by a letter is one key, Alt with that letter.
  send("\x1bx");
  EXPECT_EQ(biosReadKey(), bioskey::AltX);
  send("\x1b[");
  // ESC [ with no more within the wait: a lone Esc, then [.
  EXPECT_EQ(biosReadKey(), bioskey::Esc);
  EXPECT_EQ(biosReadKey(), '[');
}

TEST_F(ByteKeysTest, ShouldTellWhetherAKeyIsWaitingWithoutTakingIt) {
  EXPECT_FALSE(biosKeyAvailable());
  // ESC O P is F1; asking twice shows that checking leaves the key in place.
  send("\x1bOP");
  EXPECT_TRUE(biosKeyAvailable());
  EXPECT_TRUE(biosKeyAvailable());
  EXPECT_EQ(biosReadKey(), bioskey::F1);
  EXPECT_FALSE(biosKeyAvailable());
  closeWriter();
  // With the writer closed, the end of the input answers no key rather than ending the program.
  EXPECT_FALSE(biosKeyAvailable());
}

TEST_F(ByteKeysTest, ShouldEndTheProgramOnCtrlCWhileBreakCheckingIsOn) {
  // The literal is split so that the b is not taken into the \x03 hex escape; the writer stays
  // open.
  send("a\x03" "b");
  int status = 0;
  // Ctrl-Break acts at once, ahead of the keys typed before it.
  EXPECT_TRUE(readAll(status).empty());
  EXPECT_EQ(status, BreakStatus);
}

TEST_F(ByteKeysTest, ShouldIgnoreCtrlCWhileBreakCheckingIsOff) {
  console().checkBreak = false;
  send("a\x03" "b");
  closeWriter();
  int status = 0;
  EXPECT_EQ(readAll(status), (std::vector<std::uint16_t>{'a', 'b'}));
  EXPECT_EQ(status, InputEndedStatus);
  // Nothing is left over to strike when checking comes back on.
  console().checkBreak = true;
  EXPECT_NO_THROW(checkForBreak());
}

TEST_F(ByteKeysTest, ShouldEndTheProgramOnSigintOnlyWhileBreakCheckingIsOn) {
  installHostSignals(nullptr);
  ByteKeyHooks hooks;
  // The host signals' wake descriptor is watched beside the pipe, so a SIGINT can reach a reader
  // that is waiting.
  hooks.watchFds[0] = wakeFd();
  hooks.wake = drainWake;
  useByteKeys(fds_[0], hooks);
  send("ab");

  console().checkBreak = false;
  std::raise(SIGINT);
  // With checking off, the SIGINT is dropped and the waiting key still comes.
  EXPECT_EQ(biosReadKey(), 'a');

  console().checkBreak = true;
  std::raise(SIGINT);
  // With checking on, the read ends the program even though 'b' is still waiting.
  try {
    biosReadKey();
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, BreakStatus);
  }
}

}  // namespace
}  // namespace kavix
