// Logscan tests: a fixture that puts every module the scan touches back to its start-up state
// and runs each test in a fresh directory (the history files live in the current directory, the
// settings file and the destination list in the directory named by FD, here the same one).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

#include "records/destination_list.h"
#include "records/run_options.h"
#include "logscan/scan_history.h"
#include "records/system_settings.h"
#include "logscan/call_cost.h"
#include "logscan/log_scan.h"
#include "logscan/report_body.h"
#include "records/scan_state.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/video_memory.h"
#include "reports/call_lists.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "services/fd_directory.h"
#include "services/mailer_log_services.h"
#include "support/program_state.h"

namespace kavix::scantest {

namespace fs = std::filesystem;

inline void resetEverything() { testsupport::resetWholeProgram(); }

inline void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The source tree (fixtures, examples/).
inline fs::path sourceRoot() {
  if (const char* source = std::getenv("KAVIX_SOURCE_DIR"); source && *source) return fs::path(source);
  return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

// The DOS stamp of a moment.
inline std::int32_t stampOf(int year, int month, int day, int hour, int minute, int second) {
  CallTime w;
  w.date = CalendarDate{year, month, day};
  w.hour = hour;
  w.minute = minute;
  w.second = second;
  return packDosDateTime(w);
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The screen's rows as text (CP437 bytes, trailing blanks removed), rows first..last.
inline std::string screenRows(int first = 1, int last = 25) {
  std::string all;
  for (int row = first; row <= last; ++row) {
    std::string text = screenRowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    all += text + "\n";
  }
  return all;
}

// The node in the directory FD names read into the run record `run` as the program's start-up
// reads it: the settings from KAVIX.SYS (the screen's path switch, the names of the report
// outputs and the report flags from them) and the destination list from KAVIX.CFG with the
// settings' tariffs. Pre: both files exist, the settings file whole.
inline void readNode(RunRecord& run) {
  decodeSettings(readWholeDosFile(fdDirectoryPath("KAVIX.SYS")), run.settings);
  setDirectVideo(run.settings, run.settings.directVideo);
  nameReportOutputs(run.settings);
  run.options.costsReportEnabled = !run.settings.costsReportName.empty();
  run.options.callListsEnabled = !run.settings.inboundReportName.empty();
  readDestinationListFrom(run.destinations, readWholeDosFile(fdDirectoryPath(run.destinations.fileName)),
                          run.settings.tariffCount);
}

class ScanTest : public ::testing::Test {
 protected:
  // The history writer of the test's scans, made closed for each test.
  ScanHistory history_;
  // The totals of the test's scans, zero for each test.
  ScanTotals totals_;

  // What the call lists read: the run's settings, options and list, and the test's figures.
  CallListSources sources() {
    RunRecord& run = testsupport::testRun();
    return {run.settings, run.options, run.destinations, totals_.destinations};
  }

  void SetUp() override {
    oldDir_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("kavix-scan-" + std::to_string(::getpid()) + "-" +
                                        info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    const char* fd = std::getenv("FD");
    hadFd_ = fd != nullptr;
    if (hadFd_) oldFd_ = fd;
    setenv("FD", dir_.c_str(), 1);
    resetEverything();
    // A fixed "today" so the call stamps do not depend on the day the tests run.
    setFixedNow(LocalMoment{1995, 6, 1, 12, 0, 0, 0});
  }

  // Back to a fresh node in the same directory, for tests that loop over cases.
  void restart() {
    resetEverything();
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    setFixedNow(LocalMoment{1995, 6, 1, 12, 0, 0, 0});
  }

  void TearDown() override {
    resetEverything();
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
    if (hadFd_) setenv("FD", oldFd_.c_str(), 1);
    else unsetenv("FD");
  }

  // The destination list from list-file text, with the settings' tariff count.
  void useDestinations(std::string_view listText) {
    readDestinationListFrom(testsupport::testRun().destinations, listText, testsupport::testRun().settings.tariffCount);
  }

  // Tariff t covers every hour of every day.
  static void tariffAllDay(int t) {
    for (int day = 1; day <= DaysPerWeek; ++day) {
      TariffDayEntry& e = testsupport::testRun().settings.tariffs.at(t, day);
      e.hourMask[0] = e.hourMask[1] = e.hourMask[2] = 0xFF;
      e.marker = MarkerUsed;
    }
  }

  // The costs report goes to the file "COSTS.TXT" of the test directory.
  void reportToFile() {
    testsupport::testRun().options.costsReportEnabled = true;
    nameReportOutput(costsReportOutput(), "COSTS.TXT");
    createReportOutput(costsReportOutput());
  }

  // Closes the costs report and gives its bytes.
  std::string reportBytes() {
    closeReportOutput(costsReportOutput());
    return readFile(dir_ / "COSTS.TXT");
  }

  fs::path dir_;

 private:
  fs::path oldDir_;
  bool hadFd_ = false;
  std::string oldFd_;
};

}  // namespace kavix::scantest
