// The fast forms of the scan against the plain forms they replaced, which are kept as the
// reference: the failure recogniser, the line reader and the money formatter must give the same
// answer for every line of a generated log (the benchmark's generator) and for randomly mutated
// copies of those lines, so that speed never changes the costs report, the call lists or the
// history files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "logscan/log_line.h"
#include "logscan/log_reader.h"
#include "line_samples.h"
#include "records/text_helpers.h"
#include "scan_test_support.h"

namespace kavix {
namespace {

using linesamples::benchLog;
using linesamples::mutate;
using linesamples::logLines;

TEST(FastForms, FailureRecogniserAnswersAsThePlainOneOnGeneratedAndMutatedLines) {
  std::mt19937 rng(20261212);
  const std::vector<std::string> lines = logLines(benchLog(7, 20));
  ASSERT_GT(lines.size(), 5000u);
  long failures = 0, checked = 0;
  for (const std::string& original : lines) {
    ASSERT_EQ(isFailure(original), isFailurePlain(original)) << "line: " << original;
    failures += isFailurePlain(original) ? 1 : 0;
    for (int m = 0; m < 8; ++m) {
      std::string line = mutate(original, rng);
      // A log line holds at most 255 characters.
      if (line.size() > MaxTextLength) line.resize(MaxTextLength);
      ASSERT_EQ(isFailure(line), isFailurePlain(line)) << "mutated line: " << line;
      ++checked;
    }
  }
  // The generated log and its mutations hold both kinds in numbers.
  EXPECT_GT(failures, 50);
  EXPECT_GT(checked, 40000);
}

TEST(FastForms, FailureRecogniserOnEveryKeywordAtEveryPlace) {
  const std::vector<std::string> keywords = {"Session handshake fail", "Carrier lost", "Fatal timeout",
                                             "No response", "Too much garbage", "Fail", "Unable", "Seek error"};
  for (const std::string& k : keywords) {
    for (std::size_t cut = 0; cut <= k.size(); ++cut) {
      const std::string part = k.substr(0, cut);
      for (const std::string& line : {part, "x" + part, "  12:00:00  " + part, part + "!", "! " + part, " ! " + part}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(isFailure(line), isFailurePlain(line));
      }
    }
    EXPECT_TRUE(isFailure("  10:00:00  " + k));
  }
  EXPECT_FALSE(isFailure("  10:00:00  fail, unable, carrier Lost"));
  EXPECT_TRUE(isFailure("! "));
  EXPECT_FALSE(isFailure(" ! x"));
}

class FastReaderTest : public scantest::ScanTest {
 protected:
  // Every line of `bytes` through both readers, one after the other on two readers of the same
  // file; they must agree line by line and at the end.
  void expectSameLines(const std::string& bytes) {
    scantest::writeFile(dir_ / "FD.LOG", bytes);
    openLogReader(*fast, "FD.LOG");
    openLogReader(*plain, "FD.LOG");
    std::size_t lines = 0;
    for (;;) {
      const bool fastEnd = logAtEnd(*fast);
      ASSERT_EQ(fastEnd, logAtEnd(*plain)) << "after line " << lines;
      const std::string fastLine(readLogLine(*fast));
      ASSERT_EQ(fastLine, readLogLinePlain(*plain)) << "line " << lines + 1;
      if (fastEnd) break;
      ++lines;
    }
    closeLogReader(*fast);
    closeLogReader(*plain);
  }

  std::unique_ptr<LogReader> fast = std::make_unique<LogReader>();
  std::unique_ptr<LogReader> plain = std::make_unique<LogReader>();
};

TEST_F(FastReaderTest, ReadsAGeneratedLogAsThePlainReader) {
  const std::string log = benchLog(11, 30);
  ASSERT_GT(log.size(), 3 * LogBufferSize);
  expectSameLines(log);
}

TEST_F(FastReaderTest, ReadsMutatedLogsAsThePlainReader) {
  std::mt19937 rng(1995);
  const std::vector<std::string> lines = logLines(benchLog(3, 12));
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    for (const std::string& line : lines) {
      // Mutated lines, line ends of both kinds (and lone CRs, NULs, Ctrl-Z from the mutation).
      bytes += rng() % 3 == 0 ? mutate(line, rng) : line;
      bytes += rng() % 4 == 0 ? "\n" : "\r\n";
    }
    // A log whose end falls anywhere: inside a line, on its CR, after the last line end.
    bytes.resize(bytes.size() - rng() % 3);
    expectSameLines(bytes);
  }
}

TEST(FastForms, MoneyFormatterWritesWhatThePlainOneWrites) {
  std::mt19937_64 rng(424);
  std::vector<double> values = {0,       -0.0,    -1,      0.004,   0.005,  0.949,  0.95,    12.94,
                                12.945,  12.95,   12.999,  99.995,  1e9,    1e15,   1e17 + 0.5, 9.99e17,
                                1e18,    1.5e18,  1e300,   -1e300,  5e-324,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max()};
  std::uniform_real_distribution<double> charge(0, 100000);
  for (int i = 0; i < 20000; ++i) values.push_back(std::round(charge(rng) * 1000) / 1000);
  for (int i = 0; i < 20000; ++i) values.push_back(charge(rng));
  for (int i = 0; i < 2000; ++i) values.push_back(std::ldexp(charge(rng), static_cast<int>(rng() % 60)));
  for (double v : values)
    for (int width : {0, 4, 5, 8, 9, 12, 30, 255}) {
      ASSERT_EQ(formatMoney(v, static_cast<std::uint8_t>(width)), formatMoneyPlain(v, static_cast<std::uint8_t>(width)))
          << "value " << v << ", width " << width;
    }
}

}  // namespace
}  // namespace kavix
