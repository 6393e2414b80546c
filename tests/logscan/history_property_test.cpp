// Every call is recorded once in the history files, however the log grows between scans and
// wherever a scan is stopped. Over many generated logs (one- and two-digit days, any year from
// 1980 to 2079, New Year, 1999 into 2000, malformed date headers, inbound sessions before and
// after outbound calls, sessions within the same two seconds):
// - a log cut at any point and scanned after each cut ends with both history files exactly as
//   one re-scan (/R) of the final log writes them, and a further scan appends nothing;
// - a scan killed at any moment (a signal, or a full disk: a file size limit), followed by a
//   normal scan, ends with the same files.
// Every scan appends its status line to the log, as the program does: the final log holds them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/pc/program_exit.h"
#include "scan_test_support.h"
#include "support/log_generator.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using scantest::readFile;
using scantest::ScanTest;
using scantest::writeFile;
using testsupport::GeneratedLog;
using testsupport::LogGenerator;
using testsupport::LogShape;

struct HistoryFiles {
  std::string outbound, inbound;
  bool operator==(const HistoryFiles&) const = default;
  std::size_t records() const { return (outbound.size() + inbound.size()) / HistorySlotSize - 2; }
};

class HistoryPropertyTest : public ScanTest {
 protected:
  // A node as a sysop has it: one tariff all day, four listed systems (Mystery BBS is not listed),
  // costs report and call lists on; "now" is the evening of the log's last day.
  void freshNode(const LocalMoment& lastDay) {
    restart();
    LocalMoment now = lastDay;
    now.hour = 23;
    setFixedNow(now);
    testRun().settings.english = true;
    testRun().settings.tariffCount = 1;
    testRun().settings.stepPrice = 5;
    testRun().settings.secondsToConnect = 7;
    tariffAllDay(1);
    writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
    useDestinations("%The_Big_BBS 10 30\r\n%Sur_Point 2.5 60\r\n%Caller_BBS 0 60\r\n%Norte_BBS 0 60\r\n");
    testRun().options.callListsEnabled = true;
    testRun().options.costsReportEnabled = true;
  }

  // One scan as the driver runs it.
  void scanOnce(bool rescan) {
    testRun().options.rescanLog = rescan;
    testRun().options.costsReportEnabled = true;
    reportToFile();
    openScanHistory(history_, testRun().options);
    scanMailerLog(testRun(), history_, totals_);
  }

  HistoryFiles files() const { return {readFile(dir_ / "KAVIXo.HIS"), readFile(dir_ / "KAVIXi.HIS")}; }

  void appendToLog(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string bytes = readFile(dir_ / "FD.LOG");
    for (std::size_t i = from; i < to; ++i) bytes += lines[i] + "\r\n";
    writeFile(dir_ / "FD.LOG", bytes);
  }

  // What one re-scan of `log` writes, in a node of its own.
  HistoryFiles rescanOf(const std::string& log, const LocalMoment& lastDay) {
    freshNode(lastDay);
    writeFile(dir_ / "FD.LOG", log);
    scanOnce(true);
    return files();
  }

  // Logs of any year from 1980 to 2079, some across New Year, 1999 into 2000 among them.
  static LogShape shapeFor(unsigned seed) {
    LogShape shape;
    shape.days = 2 + static_cast<int>(seed % 6);
    shape.sessionsPerDay = 3 + static_cast<int>(seed % 5);
    shape.crossNewYear = seed % 4 == 1;
    shape.malformedHeaders = seed % 3 != 2;
    shape.firstYear = 1980 + static_cast<int>(seed * 37 % 99);
    if (seed % 8 == 5) shape.firstYear = 1999;
    return shape;
  }

  // How long a whole scan of the log takes here, from a child process that scans a copy of the
  // node in a folder of its own (so that the delays of the kills fall across a scan).
  std::chrono::microseconds timedScanOfACopy() {
    const scantest::fs::path copy = dir_ / "timing";
    scantest::fs::create_directories(copy);
    for (const char* name : {"FD.LOG", "KAVIX.SYS"}) scantest::fs::copy_file(dir_ / name, copy / name);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      int status = 0;
      try {
        scantest::fs::current_path(copy);
        setenv("FD", copy.c_str(), 1);
        scanOnce(true);
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto took = std::chrono::steady_clock::now() - started;
    scantest::fs::remove_all(copy);
    return std::chrono::duration_cast<std::chrono::microseconds>(took);
  }

  // Runs a scan in a child process that is stopped at some moment: killed after `delay`, or
  // stopped by a file size limit of `sizeLimit` bytes (0: none) once the history files are open.
  void interruptedScan(bool rescan, long sizeLimit, std::chrono::microseconds delay) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        testRun().options.rescanLog = rescan;
        // The costs report stays off under a size limit: the history files are the ones to fill.
        testRun().options.costsReportEnabled = sizeLimit == 0;
        if (sizeLimit == 0) reportToFile();
        openScanHistory(history_, testRun().options);
        if (sizeLimit > 0) {
          const rlimit none{0, 0};
          setrlimit(RLIMIT_CORE, &none);
          signal(SIGXFSZ, SIG_DFL);
          const rlimit size{static_cast<rlim_t>(sizeLimit), static_cast<rlim_t>(sizeLimit)};
          setrlimit(RLIMIT_FSIZE, &size);
        }
        scanMailerLog(testRun(), history_, totals_);
      } catch (const ProgramExit& e) {
        status = e.status;  // a failing write (EFBIG) is the fatal I/O error
      } catch (...) {
        status = 99;
      }
      _exit(status);
    }
    if (delay.count() > 0) {
      usleep(static_cast<useconds_t>(delay.count()));
      kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Whatever stopped it, it never ran into anything but the stop.
    if (WIFEXITED(status)) {
      EXPECT_TRUE(WEXITSTATUS(status) == 0 || sizeLimit > 0) << WEXITSTATUS(status);
    }
  }
};

TEST_F(HistoryPropertyTest, ALogCutAnywhereAndScannedAfterEachCutRecordsEveryCallOnce) {
  std::size_t recorded = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    LogGenerator generator(seed);
    const GeneratedLog log = generator.generate(shapeFor(seed));
    const std::size_t n = log.lines.size();
    // Cuts: after every line for some logs, at random lines for the others; the last at the end.
    std::mt19937 random(seed);
    std::set<std::size_t> cuts{n};
    if (seed % 8 == 0) {
      for (std::size_t i = 1; i < n; ++i) cuts.insert(i);
    } else {
      for (int k = 0; k < 8; ++k) cuts.insert(1 + random() % n);
    }

    freshNode(log.lastDay);
    writeFile(dir_ / "FD.LOG", "");
    std::size_t done = 0;
    for (std::size_t cut : cuts) {
      appendToLog(log.lines, done, cut);
      done = cut;
      scanOnce(false);
    }
    const HistoryFiles grown = files();
    // Scanning the log again (it has only gained the scan's status line) appends nothing.
    scanOnce(false);
    EXPECT_EQ(files(), grown) << "a scan of an unchanged log changed the history";

    const HistoryFiles reference = rescanOf(readFile(dir_ / "FD.LOG"), log.lastDay);
    EXPECT_EQ(grown.outbound, reference.outbound) << "KAVIXo.HIS after " << cuts.size() << " cuts";
    EXPECT_EQ(grown.inbound, reference.inbound) << "KAVIXi.HIS after " << cuts.size() << " cuts";
    recorded += reference.records();
    if (HasFailure()) break;
  }
  // The logs are not empty of records.
  EXPECT_GT(recorded, 400u);
}

TEST_F(HistoryPropertyTest, AScanStoppedAtAnyMomentIsMadeGoodByTheNextScan) {
  for (unsigned seed = 101; seed <= 136; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    LogGenerator generator(seed);
    LogShape shape = shapeFor(seed);
    shape.days += 4;
    const GeneratedLog log = generator.generate(shape);
    const std::size_t n = log.lines.size();
    std::mt19937 random(seed);

    // The run that is stopped: a first run, a re-scan, or a scan after an earlier one.
    freshNode(log.lastDay);
    writeFile(dir_ / "FD.LOG", "");
    const int kind = static_cast<int>(seed % 3);
    const std::size_t earlier = kind == 2 ? 1 + random() % n : 0;
    appendToLog(log.lines, 0, earlier);
    if (kind != 0) scanOnce(false);
    appendToLog(log.lines, earlier, n);

    if (seed % 2 == 0) {
      // A full disk: the history files may grow to a limit that falls anywhere in their records.
      const long slots = 2 + static_cast<long>(random() % 60);
      interruptedScan(kind == 1, slots * HistorySlotSize + static_cast<long>(random() % HistorySlotSize),
                      std::chrono::microseconds(0));
    } else {
      // A signal at a random moment of the scan (or after its end).
      const std::chrono::microseconds took = timedScanOfACopy();
      interruptedScan(kind == 1, 0, std::chrono::microseconds(1 + random() % (2 * took.count() + 1)));
    }
    if (HasFatalFailure()) return;
    scanOnce(false);

    const HistoryFiles after = files();
    const HistoryFiles reference = rescanOf(readFile(dir_ / "FD.LOG"), log.lastDay);
    EXPECT_EQ(after.outbound, reference.outbound) << "KAVIXo.HIS";
    EXPECT_EQ(after.inbound, reference.inbound) << "KAVIXi.HIS";
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace kavix
