// Whole scans of small fixture nodes (tests/logscan/scan_fixtures/<name>/: FD.LOG, KAVIX.SYS,
// KAVIX.CFG), run in-process as the driver runs one automatic scan after a first start: settings
// loaded, destination list read, costs report and call lists on, history files opened (none
// exist, so both start afresh), then scanMailerLog. The costs report file and both history files
// are compared byte for byte with the hand-worked files in the fixture's expected/ folder (see
// scan_fixtures/README.md for the workings).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "records/run_options.h"
#include "logscan/scan_history.h"
#include "logscan/log_scan.h"
#include "logscan/report_body.h"
#include "records/scan_state.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "services/mailer_log_services.h"
#include "support/program_state.h"
#include "scan_test_support.h"
#include "support/text_compare.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using testsupport::firstDifferentLine;
using testsupport::splitLines;
using testsupport::visible;

namespace fs = std::filesystem;

fs::path fixturesRoot() {
  if (const char* source = std::getenv("KAVIX_SOURCE_DIR"); source && *source)
    return fs::path(source) / "tests" / "logscan" / "scan_fixtures";
  return fs::path(__FILE__).parent_path() / "scan_fixtures";
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records of a history file after a first scan, from its readable description: for each
// line "N|<44 characters>" the slot 45, N, the characters.
std::string expectedRecords(const fs::path& description) {
  std::string bytes;
  std::ifstream in(description, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    const std::string rest = bar == std::string::npos ? std::string() : line.substr(bar + 1);
    EXPECT_EQ(rest.size(), 44u) << description << ": " << line;
    bytes += static_cast<char>(45);
    bytes += static_cast<char>(std::stoi(line.substr(0, bar)));
    bytes += rest;
  }
  return bytes;
}

// Empty when equal; otherwise the first differing 46-byte slot.
std::string firstDifferentSlot(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  const std::size_t slots = (std::max(expected.size(), actual.size()) + HistorySlotSize - 1) / HistorySlotSize;
  for (std::size_t i = 0; i < slots; ++i) {
    const std::size_t at = i * HistorySlotSize;
    const std::string e = at < expected.size() ? expected.substr(at, HistorySlotSize) : "<no slot>";
    const std::string a = at < actual.size() ? actual.substr(at, HistorySlotSize) : "<no slot>";
    if (e != a) {
      std::ostringstream msg;
      msg << "first difference in slot " << i + 1 << " (" << expected.size() / HistorySlotSize
          << " slots expected, " << actual.size() << " bytes written)\n  expected: \"" << visible(e)
          << "\"\n  written:  \"" << visible(a) << "\"";
      return msg.str();
    }
  }
  return "files differ";  // not reached
}

// The costs report line as the screen shows it: the file's call line without the space between
// the two byte columns (76 characters).
std::string screenCallLine(const std::string& fileLine) { return fileLine.substr(0, 51) + fileLine.substr(52, 25); }

bool someRowStartsWith(const std::string& text) {
  for (int row = 1; row <= ScreenRows; ++row)
    if (screenRowText(row).compare(0, text.size(), text) == 0) return true;
  return false;
}

struct ScanFixture {
  const char* name;
  const char* shows;
};

const ScanFixture fixtures[] = {
    {"summary_in_block", "outbound call costed at the summary inside its detail block"},
    {"summary_after_block", "progress line hands back; the top-level summary costs the call (Spanish)"},
    {"no_connection", "failed calls with no pending charge are not costed"},
    {"fails_inside_block", "a call started inside a block and failing is costed to its failure"},
    {"inbound_session", "inbound sessions go to KAVIXi.HIS and are not charged"},
    {"poll_after_inbound", "a poll after an inbound session that sent a file shows 0 bytes sent"},
    {"tax_english", "totals with tax, English"},
    {"tax_spanish", "totals with tax, Spanish; tax rounded half away from zero"},
    {"unknown_destination", "unlisted system charged 0, its time and bytes still counted"},
    {"bytes_1992", "a transfer direction seen without a size counts 1992 bytes"},
    {"one_digit_day", "one-digit day in the date header gets its leading zero"},
    {"midnight_hour24", "a call in clock hour 00 is costed under hour index 24"},
    {"overlapping_tariffs", "the higher tariff number wins; no tariff charges the initial charge"},
    {"step_charges", "whole steps and started steps"},
    {"money_rounding", "cents print as rounded: 12.96 stays 12.96, 0.995 prints 1.00"},
    {"incomplete_records", "every transfer with a byte figure reaches the history: short names padded, CPS 0 when unread"},
    {"tariff_count_above_nine", "a tariff count above 9 is taken as 9 by the list and the costing"},
};

class ScanFixtureTest : public testing::TestWithParam<ScanFixture> {
 protected:
  void SetUp() override {
    resetModules();
    oldDirectory_ = fs::current_path();
    work_ = fs::temp_directory_path() /
            ("kavix_scan_" + std::string(GetParam().name) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    for (const char* file : {"FD.LOG", "KAVIX.SYS", "KAVIX.CFG"})
      fs::copy_file(source() / file, work_ / file);
    fs::current_path(work_);
    const char* old = std::getenv("FD");
    hadFd_ = old != nullptr;
    if (old) oldFd_ = old;
    setenv("FD", work_.c_str(), 1);
  }

  void TearDown() override {
    closeReportOutput(costsReportOutput());
    closeScanHistory(history_, testRun().options);
    fs::current_path(oldDirectory_);
    if (hadFd_) setenv("FD", oldFd_.c_str(), 1);
    else unsetenv("FD");
    if (!HasFailure()) fs::remove_all(work_);
    resetModules();
  }

  static void resetModules() {
    testsupport::resetWholeProgram();
    // No key is ever waited for in automatic mode; should one be, the test ends instead of
    // hanging.
    scriptKeys({});
  }

  fs::path source() const { return fixturesRoot() / GetParam().name; }

  // One automatic scan as the driver runs it after a first start.
  void runScan() {
    // A fixed "now" keeps the call stamps the same from day to day.
    setFixedNow(LocalMoment{2025, 6, 15, 12, 0, 0, 0});
    testRun().options.automaticMode = true;
    scantest::readNode(testRun());
    testRun().options.costsReportEnabled = true;
    testRun().options.callListsEnabled = true;
    createReportOutput(costsReportOutput());
    openScanHistory(history_, testRun().options);
    scanMailerLog(testRun(), history_, totals_);
  }

  ScanHistory history_;  // the history writer of the scan
  ScanTotals totals_;    // the scan's totals
  fs::path work_;
  fs::path oldDirectory_;
  bool hadFd_ = false;
  std::string oldFd_;
};

TEST_P(ScanFixtureTest, WritesTheHandWorkedCostsReportAndHistory) {
  SCOPED_TRACE(std::string(GetParam().name) + ": " + GetParam().shows);
  try {
    runScan();
  } catch (const ProgramExit& e) {
    FAIL() << "the scan ended the program with status " << e.status << ": " << e.message;
  }

  const std::string costs = readBytes(hostPath(testRun().settings.costsReportName));
  const std::string expectedCosts = readBytes(source() / "expected" / "costs.txt");
  ASSERT_FALSE(expectedCosts.empty());
  if (const std::string diff = firstDifferentLine(expectedCosts, costs); !diff.empty())
    ADD_FAILURE() << "costs report " << testRun().settings.costsReportName << ": " << diff;

  for (const char* name : {OutboundHistoryName, InboundHistoryName}) {
    SCOPED_TRACE(name);
    const std::string written = readBytes(hostPath(name));
    const std::string expected = expectedRecords(source() / "expected" / (std::string(name, 6) + ".his.txt"));
    ASSERT_GE(written.size(), static_cast<std::size_t>(HistorySlotSize));
    if (const std::string diff = firstDifferentSlot(expected, written.substr(HistorySlotSize)); !diff.empty())
      ADD_FAILURE() << name << ": " << diff;
    // The resume record counts the records; the newest stamp is that of the scan's newest call.
    std::int32_t stamp = 0, atStamp = 0;
    long records = 0;
    ASSERT_TRUE(readCountedResume(historySlotText(written.substr(0, HistorySlotSize)), stamp, atStamp, records));
    EXPECT_EQ(records, static_cast<long>(expected.size() / HistorySlotSize));
    if (records == 0) EXPECT_EQ(written.substr(0, HistorySlotSize), freshResumeSlot());
    else EXPECT_GE(atStamp, 1);
  }

  // The screen shows the same call lines in their 76-character form.
  for (const std::string& line : splitLines(expectedCosts)) {
    // A call line: 77 characters and CR LF, starting with the day's digits.
    if (line.size() != 79 || line[0] < '0' || line[0] > '9') continue;
    EXPECT_TRUE(someRowStartsWith(screenCallLine(line))) << "screen lacks \"" << screenCallLine(line) << "\"";
  }
}

// Every fixture folder has its entry in the table above, so none is left out of the run.
TEST(ScanFixtureTable, ListsEveryFixtureFolder) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(fixturesRoot()))
    if (fs::exists(entry.path() / "FD.LOG")) folders.push_back(entry.path().filename().string());
  ASSERT_FALSE(folders.empty()) << fixturesRoot();
  for (const std::string& folder : folders) {
    bool listed = false;
    for (const ScanFixture& f : fixtures) listed = listed || folder == f.name;
    EXPECT_TRUE(listed) << folder << " is not in the fixture table";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScanFixtureTest, testing::ValuesIn(fixtures),
                         [](const testing::TestParamInfo<ScanFixture>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavix
