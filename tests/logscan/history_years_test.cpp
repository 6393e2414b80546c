// History files written before the years of the calls came from the log: their resume records
// hold stamps whose years were worked out from the header's weekday and the day of the scan (the
// old rule). The first scan after the change compares the log's calls with them by that rule,
// once, so that no call is lost or recorded twice, then writes the resume records in the form of
// the log's years and says so in the mailer log. And a scan of a log older than the history
// records nothing of it and says how many calls it left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scan_test_support.h"
#include "support/log_generator.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using scantest::readFile;
using scantest::ScanTest;
using scantest::writeFile;
namespace fs = std::filesystem;

using scantest::sourceRoot;
using scantest::stampOf;

fs::path historyFixture(const char* name) { return sourceRoot() / "tests" / "logscan" / "history_fixtures" / name; }

// The slot of a transfer record from its 45 characters.
std::string slot(const std::string& record) {
  EXPECT_EQ(record.size(), 45u) << record;
  return historySlot(record);
}

// The lines of the log appended after `before` bytes.
std::string linesAfter(const std::string& log, std::size_t before) { return log.substr(before); }

class HistoryYearsTest : public ScanTest {
 protected:
  // One scan as an automatic run makes it: settings and list from the files of the current
  // directory, the costs report and the call lists on.
  void scanOnce(bool rescan = false) {
    testRun().options.automaticMode = true;
    testRun().options.rescanLog = rescan;
    decodeSettings(readFile(fs::current_path() / "KAVIX.SYS"), testRun().settings);
    useDestinations(readFile(fs::current_path() / "KAVIX.CFG"));
    testRun().options.callListsEnabled = true;
    reportToFile();
    openScanHistory(history_, testRun().options);
    scanMailerLog(testRun(), history_, totals_);
  }

  void appendToLog(const std::string& bytes) { writeFile(dir_ / "FD.LOG", readFile(dir_ / "FD.LOG") + bytes); }

  // The history files of a re-scan (/R) of `log`, in a node of their own (a sub-directory with
  // the same settings and list).
  std::pair<std::string, std::string> rescanOf(const std::string& log) {
    const fs::path other = dir_ / "rescan";
    fs::create_directories(other);
    for (const char* name : {"KAVIX.SYS", "KAVIX.CFG"}) fs::copy_file(dir_ / name, other / name);
    writeFile(other / "FD.LOG", log);
    const fs::path here = fs::current_path();
    fs::current_path(other);
    setenv("FD", other.c_str(), 1);
    scanOnce(true);
    closeReportOutput(costsReportOutput());
    std::pair<std::string, std::string> files{readFile(other / "KAVIXo.HIS"), readFile(other / "KAVIXi.HIS")};
    fs::current_path(here);
    setenv("FD", dir_.c_str(), 1);
    fs::remove_all(other);
    return files;
  }
};

// history_fixtures/written_before_log_years: the example node's log up to Friday 6 January 1995
// (FD.LOG) and the history files that the program before this change wrote when it scanned it on
// Sunday 13 December 2026 (its status lines are at the end of FD.LOG). By the old rule, 5 and 6
// January fell on a Thursday and a Friday last in 2023: the resume records hold stamps of 2023
// (outbound: 6 Jan 2023 23:05:00, two records, ten in all; inbound: 5 Jan 2023 14:10:04, two
// records). LATER.LOG is what the mailer wrote after that scan: Saturday 7 and Sunday 8 January
// 1995. Compared with stamps of 1995, every call would look older than the history and none of
// the later ones would be recorded.
TEST_F(HistoryYearsTest, AHistoryWrittenBeforeTheChangeLosesAndDoublesNoCall) {
  const fs::path fixture = historyFixture("written_before_log_years");
  for (const char* name : {"FD.LOG", "KAVIXo.HIS", "KAVIXi.HIS"}) fs::copy_file(fixture / name, dir_ / name);
  for (const char* name : {"KAVIX.SYS", "KAVIX.CFG"}) fs::copy_file(sourceRoot() / "examples" / name, dir_ / name);
  const std::string oldOutbound = readFile(dir_ / "KAVIXo.HIS");
  const std::string oldInbound = readFile(dir_ / "KAVIXi.HIS");
  ASSERT_EQ(oldOutbound.size(), 11u * HistorySlotSize);
  ASSERT_EQ(oldInbound.size(), 3u * HistorySlotSize);
  // The old program's counted form, without the mark of the log's years, with a 2023 stamp.
  std::int32_t stamp = 0, atStamp = 0;
  long records = 0;
  bool logYears = true;
  ASSERT_TRUE(readCountedResume(historySlotText(oldOutbound.substr(0, HistorySlotSize)), stamp, atStamp, records, logYears));
  EXPECT_FALSE(logYears);
  EXPECT_EQ(stamp, stampOf(2023, 1, 6, 23, 5, 0));

  setFixedNow(LocalMoment{2026, 12, 13, 14, 30, 0, 0});
  appendToLog(readFile(fixture / "LATER.LOG"));
  const std::size_t logBefore = readFile(dir_ / "FD.LOG").size();
  scanOnce();

  // The calls of 5 and 6 January are in the files already; those of 7 and 8 January are added,
  // once each (README, which the old program left out, among them).
  const std::string outbound = readFile(dir_ / "KAVIXo.HIS");
  const std::string inbound = readFile(dir_ / "KAVIXi.HIS");
  EXPECT_EQ(outbound, countedResumeSlot(stampOf(1995, 1, 8, 20, 0, 0), 2, 14) + oldOutbound.substr(HistorySlotSize) +
                          slot("\x02<NODELIST.Z0707 Jan 11:00:00  163840    1390") +
                          slot("\x02<  README    07 Jan 11:00:00    2048     341") +
                          slot("\x03>02AB0042.PKT08 Jan 20:00:00     768     192") +
                          slot("\x03<  VALSUR.ZIP08 Jan 20:00:00   30720     205"));
  EXPECT_EQ(inbound, countedResumeSlot(stampOf(1995, 1, 7, 16, 45, 4), 2, 4) + oldInbound.substr(HistorySlotSize) +
                         slot(std::string(1, '\0') + "<00000007.PKT07 Jan 16:45:04    1024     512") +
                         slot(std::string(1, '\0') + ">00290007.PKT07 Jan 16:45:04    6144    1024"));
  // Exactly what a re-scan of the whole log writes.
  const auto reference = rescanOf(readFile(dir_ / "FD.LOG"));
  EXPECT_EQ(outbound, reference.first);
  EXPECT_EQ(inbound, reference.second);
  EXPECT_EQ(linesAfter(readFile(dir_ / "FD.LOG"), logBefore),
            "- 14:30:00  ... scanning log file from:\r\n"
            "- 14:30:00  ... history brought up to date: the years of the calls come from the log.\r\n");

  // From now on the files are compared by the log's years: a scan of the same log adds nothing
  // and says nothing more; a later day is added once.
  const std::size_t logAfterFirst = readFile(dir_ / "FD.LOG").size();
  scanOnce();
  EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS"), outbound);
  EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), inbound);
  EXPECT_EQ(linesAfter(readFile(dir_ / "FD.LOG"), logAfterFirst), "- 14:30:00  ... scanning log file from:\r\n");
  appendToLog(
      "\r\n----------  Mon 09 Jan 95, FrontDoor 2.12\r\n"
      "+ 09:00:00  Calling 2:346/5, Valencia Sur\r\n"
      "+ 09:00:30  2:346/5, Valencia Sur\r\n"
      "~ 09:00:30  SysOp: Vicent Ferrer\r\n"
      "~ 09:00:30  Using: FrontDoor 2.02\r\n"
      "* 09:00:40  Sent C:\\FD\\OUT\\02AB0043.PKT; 4096b, 1024 CPS\r\n"
      "$ 09:01:30  Summary To 2:346/5, 01:00, 1 file\r\n");
  scanOnce();
  EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS"), countedResumeSlot(stampOf(1995, 1, 9, 9, 0, 0), 1, 15) +
                                               outbound.substr(HistorySlotSize) +
                                               slot("\x03>02AB0043.PKT09 Jan 09:00:00    4096    1024"));
  EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), inbound);
}

// A history of an older version whose stamps are those of the log's years (a log scanned the
// day after its calls, when the old rule found the right year): its counted form without the
// mark is compared by the old rule once, then written with the mark. Over generated logs cut at
// a random line: the first part scanned and its resume records put back in the old form, then
// the whole log scanned, the files are exactly those of a re-scan, and a further scan adds
// nothing.
TEST_F(HistoryYearsTest, AHistoryInTheOldCountedFormGoesOnWhereItStopped) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    testsupport::LogGenerator generator(seed);
    testsupport::LogShape shape;
    shape.days = 3 + static_cast<int>(seed % 4);
    shape.malformedHeaders = false;
    shape.crossNewYear = seed % 3 == 0;
    const testsupport::GeneratedLog log = generator.generate(shape);
    restart();
    LocalMoment now = log.lastDay;
    now.hour = 23;
    setFixedNow(now);
    testRun().settings.english = true;
    testRun().settings.tariffCount = 1;
    testRun().settings.stepPrice = 5;
    tariffAllDay(1);
    writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
    writeFile(dir_ / "KAVIX.CFG", "%The_Big_BBS 10 30\r\n%Sur_Point 2.5 60\r\n%Caller_BBS 0 60\r\n%Norte_BBS 0 60\r\n");

    const std::size_t cut = 1 + seed * 7919 % log.lines.size();
    std::string first, rest;
    for (std::size_t i = 0; i < log.lines.size(); ++i) (i < cut ? first : rest) += log.lines[i] + "\r\n";
    writeFile(dir_ / "FD.LOG", first);
    scanOnce();
    // The resume records as the older version wrote them: the counted form without the mark.
    for (const char* name : {"KAVIXo.HIS", "KAVIXi.HIS"}) {
      std::string bytes = readFile(dir_ / name);
      std::int32_t stamp = 0, atStamp = 0;
      long records = 0;
      ASSERT_TRUE(readCountedResume(historySlotText(bytes.substr(0, HistorySlotSize)), stamp, atStamp, records));
      bytes.replace(0, HistorySlotSize, countedResumeSlot(stamp, atStamp, records, false));
      writeFile(dir_ / name, bytes);
    }
    appendToLog(rest);
    scanOnce();
    const auto reference = rescanOf(readFile(dir_ / "FD.LOG"));
    EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS"), reference.first);
    EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), reference.second);
    scanOnce();
    EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS"), reference.first);
    EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), reference.second);
    if (HasFailure()) break;
  }
}

// A log whose calls are all older than the history's newest record (an old log scanned by
// mistake): nothing of it is recorded, and the scan's status line says how many calls it left
// out. The history keeps its resume records, so that the node's own log, scanned next, goes on
// where it stopped.
TEST_F(HistoryYearsTest, CallsOlderThanTheHistoryAreCountedNotRecorded) {
  testRun().settings.english = true;
  testRun().settings.tariffCount = 1;
  testRun().settings.stepPrice = 5;
  tariffAllDay(1);
  writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
  writeFile(dir_ / "KAVIX.CFG", "%The_Big_BBS 10 30\r\n%Sur_Point 2.5 60\r\n");
  auto call = [](const char* time, const char* name, const char* file) {
    return std::string("+ ") + time + "  Calling 2:341/14, " + name + "\r\n" + "+ " + time + "  2:341/14, " + name +
           "\r\n" + "~ " + time + "  SysOp: Juan Perez\r\n" + "~ " + time + "  Using: FrontDoor 2.12\r\n" + "* " + time + "  Sent C:\\FD\\OUT\\" + file +
           "; 1000b, 500 CPS\r\n" + "$ " + time + "  Summary To 2:341/14, 00:30, 1 file\r\n";
  };
  const std::string recent = "----------  Tue 02 May 95, FrontDoor 2.12\r\n" +
                             call("10:00:00", "The Big BBS", "A.PKT") + call("11:00:00", "Sur Point", "B.PKT");
  writeFile(dir_ / "FD.LOG", recent);
  scanOnce();
  const std::string outbound = readFile(dir_ / "KAVIXo.HIS");
  const std::string inbound = readFile(dir_ / "KAVIXi.HIS");

  // The log of March, seven calls (one of them with two files), scanned by mistake.
  std::string old = "----------  Wed 01 Mar 95, FrontDoor 2.12\r\n";
  for (const char* time : {"08:00:00", "09:00:00", "10:00:00", "11:00:00"}) old += call(time, "The Big BBS", "C.PKT");
  old += "----------  Thu 02 Mar 95, FrontDoor 2.12\r\n";
  for (const char* time : {"08:00:00", "09:00:00"}) old += call(time, "Sur Point", "D.PKT");
  old += "+ 10:00:00  Calling 2:341/14, The Big BBS\r\n+ 10:00:00  2:341/14, The Big BBS\r\n"
         "~ 10:00:00  SysOp: Juan Perez\r\n~ 10:00:00  Using: FrontDoor 2.12\r\n* 10:00:05  Sent C:\\FD\\OUT\\E.PKT; 1000b, 500 CPS\r\n"
         "* 10:00:10  Sent C:\\FD\\OUT\\F.PKT; 1000b, 500 CPS\r\n$ 10:00:30  Summary To 2:341/14, 00:30, 2 files\r\n";
  writeFile(dir_ / "OLD.LOG", old);
  testRun().options.mailerLogName = "OLD.LOG";
  const std::size_t before = readFile(dir_ / "OLD.LOG").size();
  scanOnce();
  EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS"), outbound);
  EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), inbound);
  EXPECT_EQ(callsOlderThanHistory(history_), 7);
  EXPECT_EQ(linesAfter(readFile(dir_ / "OLD.LOG"), before),
            "- 12:00:00  ... scanning log file from:\r\n"
            "- 12:00:00  ... 7 calls older than the history, not recorded.\r\n");

  // The node's own log again: the calls already recorded are not counted as left out, and a new
  // one is recorded.
  testRun().options.mailerLogName = "FD.LOG";
  appendToLog(call("15:00:00", "Sur Point", "G.PKT"));
  const std::size_t logBefore = readFile(dir_ / "FD.LOG").size();
  scanOnce();
  EXPECT_EQ(callsOlderThanHistory(history_), 0);
  EXPECT_EQ(linesAfter(readFile(dir_ / "FD.LOG"), logBefore), "- 12:00:00  ... scanning log file from:\r\n");
  EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS").size(), outbound.size() + HistorySlotSize);

  // One call: "1 call".
  writeFile(dir_ / "OLD.LOG", "----------  Wed 01 Mar 95, FrontDoor 2.12\r\n" + call("08:00:00", "Sur Point", "H.PKT"));
  testRun().options.mailerLogName = "OLD.LOG";
  scanOnce();
  EXPECT_NE(readFile(dir_ / "OLD.LOG").find("- 12:00:00  ... 1 call older than the history, not recorded.\r\n"),
            std::string::npos);
}

// An old log scanned by mistake before the first scan after the change: the history files of
// the older version keep their old resume records (nothing tells where the node's log stands by
// the new years yet), and the next scan of the node's own log brings them up to date without
// losing or doubling a call.
TEST_F(HistoryYearsTest, AnOldLogBeforeTheFirstScanLeavesTheOldRecordForTheNodesLog) {
  const fs::path fixture = historyFixture("written_before_log_years");
  for (const char* name : {"FD.LOG", "KAVIXo.HIS", "KAVIXi.HIS"}) fs::copy_file(fixture / name, dir_ / name);
  for (const char* name : {"KAVIX.SYS", "KAVIX.CFG"}) fs::copy_file(sourceRoot() / "examples" / name, dir_ / name);
  const std::string oldOutbound = readFile(dir_ / "KAVIXo.HIS");
  const std::string oldInbound = readFile(dir_ / "KAVIXi.HIS");
  setFixedNow(LocalMoment{2026, 12, 13, 14, 30, 0, 0});
  // A log of December 1994 (by the old rule: 2022, before the 2023 of the history).
  writeFile(dir_ / "OLD.LOG",
            "----------  Thu 29 Dec 94, FrontDoor 2.12\r\n"
            "+ 10:00:00  Calling 2:346/5, Valencia Sur\r\n"
            "+ 10:00:30  2:346/5, Valencia Sur\r\n"
            "~ 10:00:30  SysOp: Vicent Ferrer\r\n"
            "~ 10:00:30  Using: FrontDoor 2.02\r\n"
            "* 10:00:40  Sent C:\\FD\\OUT\\OLD.PKT; 4096b, 1024 CPS\r\n"
            "$ 10:01:30  Summary To 2:346/5, 01:00, 1 file\r\n");
  testRun().options.mailerLogName = "OLD.LOG";
  scanOnce();
  EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS"), oldOutbound);
  EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), oldInbound);
  EXPECT_EQ(readFile(dir_ / "OLD.LOG").find("brought up to date"), std::string::npos);
  EXPECT_NE(readFile(dir_ / "OLD.LOG").find("... 1 call older than the history, not recorded.\r\n"), std::string::npos);

  testRun().options.mailerLogName = "FD.LOG";
  appendToLog(readFile(fixture / "LATER.LOG"));
  scanOnce();
  const auto reference = rescanOf(readFile(dir_ / "FD.LOG"));
  EXPECT_EQ(readFile(dir_ / "KAVIXo.HIS"), reference.first);
  EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), reference.second);
  EXPECT_NE(readFile(dir_ / "FD.LOG").find("... history brought up to date"), std::string::npos);
}

}  // namespace
}  // namespace kavix
