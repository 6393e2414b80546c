// The block reader against the log reader's plain form (a byte at a time), which defines the lines
// of the log: line ends, cut lines, CR, NUL and Ctrl-Z, no final line end, the end of the log; on
// a table of logs and on generated and mutated ones, with blocks from 1 byte to the real 64 KiB so
// that lines fall across the blocks' edges and the run's end in every way. Every line is a view
// into the reader's buffer, and is classified from the reader's marks as classifyLine classifies
// it, with every search for the marks this processor has.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "line_samples.h"
#include "logscan/log_blocks.h"
#include "logscan/log_reader.h"
#include "platform/pc/program_exit.h"
#include "scan_test_support.h"
#include "support/line_form_check.h"

namespace kavix {
namespace {

class LogBlocksTest : public scantest::ScanTest {
 protected:
  // Both readers over `bytes`, line by line and at the end; a difference fails the test.
  void expectSameLines(const std::string& bytes, std::size_t blockSize, StopSearch search = bestStopSearch()) {
    SCOPED_TRACE("blocks of " + std::to_string(blockSize) + ", search " + std::to_string(static_cast<int>(search)));
    scantest::writeFile(dir_ / "FD.LOG", bytes);
    LogBlocks blocks;
    openLogBlocks(blocks, "FD.LOG", blockSize, search);
    openLogReader(*plain, "FD.LOG");
    const char* const bufferStart = blocks.buffer.get();
    const char* const bufferEnd = bufferStart + MaxTextLength + 2 * blocks.blockSize;
    for (std::size_t lines = 0;; ++lines) {
      const bool atEnd = blocksAtEnd(blocks);
      ASSERT_EQ(atEnd, logAtEnd(*plain)) << "after line " << lines;
      const std::string_view line = readBlockLine(blocks);
      ASSERT_EQ(std::string(line), std::string(readLogLinePlain(*plain))) << "line " << lines + 1;
      if (!line.empty()) {
        ASSERT_GE(line.data(), bufferStart);
        ASSERT_LE(line.data() + line.size(), bufferEnd);
      }
      LineForm form;
      classifyBlockLine(blocks, line, form);
      ASSERT_EQ(linecheck::formDifferences(form, classifyLine(line)), "")
          << "line " << lines + 1 << ": " << linecheck::shown(line);
      if (atEnd) break;
    }
    // Past the end: empty lines.
    EXPECT_EQ(readBlockLine(blocks), "");
    EXPECT_TRUE(blocksAtEnd(blocks));
    closeLogBlocks(blocks);
    closeLogReader(*plain);
  }

  std::unique_ptr<LogReader> plain = std::make_unique<LogReader>();
};

const std::vector<std::size_t> blockSizes = {1, 2, 3, 7, 16, 100, 254, 255, 256, 257, 1000, LogBufferSize};

TEST_F(LogBlocksTest, ReadsTheLogReadersLines) {
  const std::vector<std::string> logs = {
      "",
      "one\r\ntwo\r\n",
      "one\ntwo\n",
      "one\r\ntwo\nthree\r\n",
      "one\r\ntwo",
      "\r\n\n\r\nx",
      "a\rb\r\nc\r",
      "a\r\r\n",
      "\r",
      "\n",
      std::string("a\0b\x1A" "c\r\n\x1A\r\nd", 11),
      std::string(1000, 'x') + "\r\nnext\r\n",
      std::string(255, 'y') + "\r\nz",
      std::string(254, 'y') + "\r\n",
      std::string(256, 'y') + "\r\n",
      std::string(255, 'y') + "\r",
      std::string(256, 'y'),
      std::string(254, 'y') + "\r\r\n",
      std::string(300, 'y') + "\r\n" + std::string(254, 'z') + "\r",
      "\x80\xA4\xFF\r\n",
      std::string(70000, 'L') + "\r\nafter\r\n" + std::string(200000, 'M') + "\nlast",
  };
  for (const std::string& log : logs)
    for (const std::size_t size : blockSizes) expectSameLines(log, size);
}

TEST_F(LogBlocksTest, ReadsLinesOfEveryLengthAcrossTheBlocksEdges) {
  // Lines of every length from 0 to 300, each ended one way or the other, one after the other:
  // every length meets every place of a block's edge and of the run's end.
  std::string log;
  for (std::size_t length = 0; length <= 300; ++length) {
    log += std::string(length, static_cast<char>('a' + length % 26));
    log += length % 3 == 0 ? "\n" : length % 3 == 1 ? "\r\n" : "\r\r\n";
  }
  for (const std::size_t size : blockSizes) expectSameLines(log, size);
  for (const std::size_t size : blockSizes) expectSameLines(log.substr(0, log.size() - 1), size);
}

TEST_F(LogBlocksTest, ReadsGeneratedAndMutatedLogsAsTheLogReader) {
  std::mt19937 rng(1995);
  const std::string generated = linesamples::benchLog(11, 30);
  ASSERT_GT(generated.size(), 3 * LogBufferSize);
  expectSameLines(generated, LogBufferSize);
  expectSameLines(generated, 4093);
  const std::vector<std::string> lines = linesamples::logLines(linesamples::benchLog(3, 4));
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    for (const std::string& line : lines) {
      // Mutated lines, line ends of both kinds (and lone CRs, NULs, Ctrl-Z from the mutation).
      bytes += rng() % 3 == 0 ? linesamples::mutate(line, rng) : line;
      bytes += rng() % 4 == 0 ? "\n" : "\r\n";
    }
    // A log whose end falls anywhere: inside a line, on its CR, after the last line end.
    bytes.resize(bytes.size() - rng() % 3);
    for (const std::size_t size : {std::size_t{5}, std::size_t{256}, std::size_t{997}, LogBufferSize})
      for (const StopSearch search : linecheck::searches()) expectSameLines(bytes, size, search);
  }
}

TEST_F(LogBlocksTest, AMissingLogIsTheFatalIoErrorWhenOpened) {
  LogBlocks blocks;
  try {
    openLogBlocks(blocks, "NOSUCH.LOG");
    FAIL() << "opened a missing file";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, IoFileNotFound);
  }
}

}  // namespace
}  // namespace kavix
