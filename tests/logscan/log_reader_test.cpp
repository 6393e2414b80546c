// The log's line reader: line ends, cut lines, bytes that are ordinary characters, the buffer's
// boundaries, and the end of the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logscan/log_reader.h"
#include "platform/pc/program_exit.h"
#include "scan_test_support.h"

namespace kavix {
namespace {

using scantest::ScanTest;

class LogReaderTest : public ScanTest {
 protected:
  // Every line the reader gives for `bytes`, up to the end of the log.
  std::vector<std::string> linesOf(const std::string& bytes) {
    scantest::writeFile(dir_ / "FD.LOG", bytes);
    LogReader& reader = *readerStorage;
    openLogReader(reader, "FD.LOG");
    std::vector<std::string> lines;
    while (!logAtEnd(reader)) {
      lines.emplace_back(readLogLine(reader));
      if (lines.size() > 100000) break;  // a reader that never ends would fail here
    }
    // Past the end: empty lines.
    EXPECT_EQ(readLogLine(reader), "");
    EXPECT_TRUE(logAtEnd(reader));
    closeLogReader(reader);
    return lines;
  }

  std::unique_ptr<LogReader> readerStorage = std::make_unique<LogReader>();
};

TEST_F(LogReaderTest, LinesEndAtLfOrCrLfAndEverythingElseIsTheirs) {
  const std::string long1000(1000, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty log", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF", "one\ntwo\n", {"one", "two"}},
      {"mixed", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"empty lines", "\r\n\n\r\nx", {"", "", "", "x"}},
      {"lone CR is a character", "a\rb\r\nc\r", {"a\rb", "c\r"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}},
      {"NUL and Ctrl-Z are characters", std::string("a\0b\x1A" "c\r\n\x1A\r\nd", 11),
       {std::string("a\0b\x1A" "c", 5), "\x1A", "d"}},
      {"1000 characters cut to 255", long1000 + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
      {"255 characters, the CR the 256th", std::string(255, 'y') + "\r\nz", {std::string(255, 'y'), "z"}},
      {"254 characters, CR, LF", std::string(254, 'y') + "\r\n", {std::string(254, 'y')}},
      {"256 characters, CR, LF", std::string(256, 'y') + "\r\n", {std::string(255, 'y')}},
      {"bytes 128..255", "\x80\xA4\xFF\r\n", {"\x80\xA4\xFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(c.bytes), c.lines);
  }
}

TEST_F(LogReaderTest, LinesAcrossTheBufferBoundary) {
  // CR LF split over two buffer loads, and a long line that spans three loads.
  for (std::size_t before : {LogBufferSize - 1, LogBufferSize - 2, LogBufferSize, LogBufferSize + 1}) {
    SCOPED_TRACE(before);
    std::string bytes;
    std::vector<std::string> expected;
    // Short lines up to the boundary, then one that ends right at it.
    while (bytes.size() + 12 < before) {
      bytes += "0123456789\r\n";
      expected.push_back("0123456789");
    }
    const std::string filler(before - bytes.size(), 'f');
    bytes += filler + "\r\nafter\r\n" + std::string(5000, 'L') + "\r\nlast";
    expected.push_back(filler.substr(0, 255));
    expected.push_back("after");
    expected.push_back(std::string(255, 'L'));
    expected.push_back("last");
    EXPECT_EQ(linesOf(bytes), expected);
  }
}

TEST_F(LogReaderTest, AMissingLogIsTheFatalIoErrorWhenOpened) {
  try {
    openLogReader(*readerStorage, "NOSUCH.LOG");
    FAIL() << "opened a missing file";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, IoFileNotFound);
  }
}

}  // namespace
}  // namespace kavix
