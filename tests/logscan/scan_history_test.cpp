#include "logscan/scan_history.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "records/run_options.h"
#include "platform/pc/program_exit.h"
#include "scan_test_support.h"
#include "services/mailer_log_services.h"
#include "support/file_size_limit.h"
#include "support/program_state.h"
#include "support/scratch_dir.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string RescanLine = "- 12:34:56  ... re-scanning entire log file.\r\n";
const std::string ResumeLine = "- 12:34:56  ... scanning log file from:\r\n";

// A 45-character transfer record: destination 3, sent, "  README.TXT", date/time, bytes, CPS.
std::string record(char direction = '>', const std::string& name = "  README") {
  std::string r(1, '\x03');
  r += direction;
  r += name + ".TXT" + "12 Mar 10:20:30" + "   12345" + "    1500";
  return r;
}

// The test runs in a fresh directory holding FD.LOG; the clock reads 12:34:56.
class ScanHistoryTest : public ::testing::Test {
 protected:
  // The history writer of the test, made closed for each test.
  ScanHistory history_;

  void SetUp() override {
    testsupport::resetWholeProgram();
    LocalMoment now;
    now.year = 2024;
    now.month = 3;
    now.day = 15;
    now.hour = 12;
    now.minute = 34;
    now.second = 56;
    setFixedNow(now);
    writeFile("FD.LOG", "log\r\n");
  }
  void TearDown() override {
    history_ = ScanHistory{};          // lets go of open files before the directory goes
    testsupport::resetWholeProgram();
  }
  static void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A history file: its resume text, then records.
  static std::string historyBytes(const std::string& resume, const std::vector<std::string>& records = {}) {
    std::string bytes = historySlot(resume);
    for (const std::string& r : records) bytes += historySlot(r);
    return bytes;
  }
  static int expectFatal(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.status;
    }
    ADD_FAILURE() << "no fatal error";
    return 0;
  }
  // The directory is the current one for the life of the test.
  testsupport::ScratchDir scratch_;
  fs::path dir_ = scratch_.path();
};

TEST(HistorySlots, HaveTheStoredLayoutByteForByte) {
  const std::string blank = blankResumeSlot();
  EXPECT_EQ(blank, std::string(45, ' ') + '\0');
  EXPECT_EQ(historySlotText(blank), std::string(32, ' '));
  EXPECT_EQ(resumeValue(historySlotText(blank)), 0);

  const std::string r = record();
  ASSERT_EQ(r.size(), 45u);
  EXPECT_EQ(historySlot(r), "\x2D" + r);  // length byte 45, then the 45 characters

  EXPECT_EQ(historySlot("1234"), "\x04" "1234" + std::string(41, ' '));
  EXPECT_EQ(historySlot(""), "\0"s + std::string(45, ' '));
  EXPECT_EQ(historySlot(r + "XYZ"), "\x2D" + r);  // cut to 45

  // The text of a slot follows its length byte; a length past 45 reads 45.
  EXPECT_EQ(historySlotText("\x03" "abcdefg" + std::string(38, 'x')), "abc");
  EXPECT_EQ(historySlotText("\xFF" + r), r);
}

TEST(ResumeValue, ReadsTheFirstTenCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::int32_t value;
  };
  const std::vector<Case> cases = {
      {"spaces among the digits", "  12 34", 1234},
      {"eleven digits: the eleventh is ignored", "12345678901", 1234567890},
      {"ten digits then more text", "0000000042 and more", 42},
      {"digit past the tenth character", "         7", 7},
      {"eleventh character ignored", "         75", 7},
      {"zero bytes are ignored", "1\0" "2\0\0" "3"s, 123},
      {"shorter text", "99", 99},
      {"blank record", std::string(32, ' '), 0},
      {"empty", "", 0},
      {"negative", "-1500", -1500},
      {"not a number", "abc", 0},
      {"letter among digits", "12a4", 0},
      // A stamp is 32 bits unsigned: from 2147483648 on (the year 2044 on) the sign bit is set.
      {"a stamp of 2044", "2147483648", INT32_MIN},
      {"the largest 32 bits", "4294967295", -1},
      {"out of range", "4294967296", 0},
      {"largest stamp", "2147483647", 2147483647},
      {"typical stamp", "1483952395", 1483952395},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resumeValue(c.text), c.value);
  }
}

TEST_F(ScanHistoryTest, OpenStartsAfreshOrResumes) {
  struct Case {
    const char* name;
    std::optional<std::string> inbound;   // file contents before, or none
    std::optional<std::string> outbound;
    bool rescan;
    bool inboundAfresh;   // the file is started afresh (its records gone)
    bool outboundAfresh;
    std::int32_t startStamp;
  };
  const std::string oldIn = historyBytes("200", {record('<')});
  const std::string oldOut = historyBytes("300", {record(), record()});
  const std::vector<Case> cases = {
      {"first run", std::nullopt, std::nullopt, false, true, true, 0},
      {"re-scan switch with both files", oldIn, oldOut, true, true, true, 0},
      {"resume values 200 and 300", oldIn, oldOut, false, false, false, 300},
      {"resume values 300 and 200", historyBytes("300"), historyBytes("200"), false, false, false, 300},
      {"blank resume records", historyBytes(std::string(32, ' '), {record()}), historyBytes(""), false, false, false, 0},
      // A file missing or too short for its resume record starts afresh alone: the other keeps
      // its records, and the scan starts from its resume point.
      {"only the inbound file", oldIn, std::nullopt, false, false, true, 200},
      {"only the outbound file", std::nullopt, oldOut, false, true, false, 300},
      {"empty inbound file", "", oldOut, false, true, false, 300},
      {"outbound file shorter than a slot", oldIn, oldOut.substr(0, 45), false, false, true, 200},
      {"both files too short", oldIn.substr(0, 10), "", false, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("KAVIXi.HIS");
    fs::remove("KAVIXo.HIS");
    if (c.inbound) writeFile("KAVIXi.HIS", *c.inbound);
    if (c.outbound) writeFile("KAVIXo.HIS", *c.outbound);
    writeFile("FD.LOG", "log\r\n");
    testRun().options.rescanLog = c.rescan;

    openScanHistory(history_, testRun().options);
    EXPECT_EQ(scanStartStamp(history_), c.startStamp);
    const bool rescan = c.inboundAfresh && c.outboundAfresh;
    EXPECT_EQ(readFile("FD.LOG"), "log\r\n" + (rescan ? RescanLine : ResumeLine));
    EXPECT_TRUE(appendTransferRecord(history_, true, record('<', "  NEW_IN"), 400));
    EXPECT_TRUE(appendTransferRecord(history_, false, record('>', "  NEWOUT"), 401));
    closeScanHistory(history_, testRun().options);

    const std::string addedIn = historySlot(record('<', "  NEW_IN"));
    const std::string addedOut = historySlot(record('>', "  NEWOUT"));
    // The resume records now count the records: the newest stamp, how many carry it, how many
    // there are (a file started afresh counts only the new one).
    const std::string keptIn = c.inboundAfresh ? "" : c.inbound->substr(HistorySlotSize);
    const std::string keptOut = c.outboundAfresh ? "" : c.outbound->substr(HistorySlotSize);
    EXPECT_EQ(readFile("KAVIXi.HIS"),
              countedResumeSlot(400, 1, static_cast<long>(keptIn.size() / HistorySlotSize) + 1) + keptIn + addedIn);
    EXPECT_EQ(readFile("KAVIXo.HIS"),
              countedResumeSlot(401, 1, static_cast<long>(keptOut.size() / HistorySlotSize) + 1) + keptOut + addedOut);
  }
}

TEST_F(ScanHistoryTest, FindsTheFilesWithoutRegardToCase) {
  writeFile("kavixi.his", historyBytes("200"));
  writeFile("KAVIXO.his", historyBytes("300"));
  openScanHistory(history_, testRun().options);
  EXPECT_EQ(scanStartStamp(history_), 300);
  closeScanHistory(history_, testRun().options);
  writeFile("FD.LOG", "log\r\n");
  testRun().options.rescanLog = true;
  openScanHistory(history_, testRun().options);
  closeScanHistory(history_, testRun().options);
  // Started afresh under the names that were there; no second pair appears.
  EXPECT_EQ(readFile("kavixi.his"), freshResumeSlot());
  EXPECT_EQ(readFile("KAVIXO.his"), freshResumeSlot());
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
}

TEST(ResumeRecords, TheCountedFormReadsBackAndOtherFormsDoNot) {
  // The counted form of this version marks its stamps as taking their years from the log.
  EXPECT_EQ(historySlotText(freshResumeSlot()), "         0         0         0         1" + std::string(5, ' '));
  EXPECT_EQ(historySlotText(countedResumeSlot(2500, 3, 40, false)), "      2500         3        40" + std::string(15, ' '));
  // A stamp's 32 bits as an unsigned number: those of the years from 2044 on have the sign bit
  // set and still take 10 digits (31 December 2079 23:59:58 here).
  EXPECT_EQ(historySlotText(countedResumeSlot(-5, 2, 17)).substr(0, 30), "4294967291         2        17");
  const std::int32_t stamp2079 = scantest::stampOf(2079, 12, 31, 23, 59, 58);
  ASSERT_LT(stamp2079, 0);
  EXPECT_EQ(historySlotText(countedResumeSlot(stamp2079, 1, 3)).substr(0, 10), "3349135229");
  EXPECT_EQ(resumeValue(historySlotText(countedResumeSlot(stamp2079, 1, 3))), stamp2079);
  EXPECT_EQ(resumeValue("-5"), -5);
  EXPECT_EQ(resumeValue("4294967296"), 0);
  EXPECT_EQ(resumeValue(historySlotText(countedResumeSlot(1483952395, 1, 3))), 1483952395);
  struct Case {
    const char* name;
    std::string text;
    bool counted;
    std::int32_t stamp, atStamp;
    long records;
    bool logYears = true;
  };
  const std::vector<Case> cases = {
      {"written by the program", historySlotText(countedResumeSlot(2500, 3, 40)), true, 2500, 3, 40},
      {"largest values", historySlotText(countedResumeSlot(2147483647, 2147483647, 2147483647)), true, 2147483647,
       2147483647, 2147483647},
      {"counted form of older versions", historySlotText(countedResumeSlot(2500, 3, 40, false)), true, 2500, 3, 40,
       false},
      {"a stamp of 2079", "3349135229         3        40         1     ", true, static_cast<std::int32_t>(3349135229u),
       3, 40},
      {"a negative stamp written signed", "        -5         3        40               ", true, -5, 3, 40, false},
      {"a stamp past 32 bits", "4294967296         3        40         1     ", false, 0, 0, 0},
      {"blank record of older versions", std::string(32, ' '), false, 0, 0, 0},
      {"bare stamp", "       300", false, 0, 0, 0},
      {"count larger than the records", historySlotText(countedResumeSlot(2500, 5, 4)), false, 0, 0, 0},
      {"letter in a count", "      2500         x        40" + std::string(15, ' '), false, 0, 0, 0},
      {"leading zero", "      2500        03        40" + std::string(15, ' '), false, 0, 0, 0},
      {"text after the counts", "      2500         3        40  and more     ", false, 0, 0, 0},
      {"another mark", "      2500         3        40         2     ", false, 0, 0, 0},
      {"text after the mark", "      2500         3        40         1    x", false, 0, 0, 0},
      {"a count missing", "      2500                  40" + std::string(15, ' '), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t stamp = 0, atStamp = 0;
    long records = 0;
    bool logYears = false;
    EXPECT_EQ(readCountedResume(c.text, stamp, atStamp, records, logYears), c.counted);
    if (!c.counted) continue;
    EXPECT_EQ(stamp, c.stamp);
    EXPECT_EQ(atStamp, c.atStamp);
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(logYears, c.logYears);
  }
}

TEST_F(ScanHistoryTest, OnlyNewerCallsAreNewAfterAResumeRecordOfAnotherForm) {
  writeFile("KAVIXi.HIS", historyBytes("200"));
  writeFile("KAVIXo.HIS", historyBytes("300"));
  openScanHistory(history_, testRun().options);
  // Both files resume after the larger value, 300, and only after it.
  EXPECT_FALSE(appendTransferRecord(history_, true, record('<'), 250));
  EXPECT_FALSE(appendTransferRecord(history_, false, record(), 300));
  EXPECT_TRUE(appendTransferRecord(history_, false, record(), 301));
  // A stamp with the sign bit set is of the year 2044 or later: after every other one.
  EXPECT_TRUE(appendTransferRecord(history_, false, record(), INT32_MIN));
  closeScanHistory(history_, testRun().options);

  testRun().options.rescanLog = true;
  openScanHistory(history_, testRun().options);
  EXPECT_FALSE(appendTransferRecord(history_, false, record(), 0));
  EXPECT_TRUE(appendTransferRecord(history_, false, record(), 1));
  EXPECT_TRUE(appendTransferRecord(history_, false, record(), -2000000000));
  closeScanHistory(history_, testRun().options);
}

TEST_F(ScanHistoryTest, AppendsOnlyCompleteRecordsAfterTheLastWholeSlot) {
  // A torn slot at the end (an interrupted write) is cut off.
  writeFile("KAVIXi.HIS", historyBytes("") + "\x2D" "partial");
  writeFile("KAVIXo.HIS", historyBytes("") + "\x2D" "partial");
  openScanHistory(history_, testRun().options);
  EXPECT_FALSE(appendTransferRecord(history_, true, record().substr(0, 44), 10));
  EXPECT_FALSE(appendTransferRecord(history_, true, record() + "X", 10));
  EXPECT_TRUE(appendTransferRecord(history_, true, record('<'), 10));
  closeScanHistory(history_, testRun().options);
  EXPECT_EQ(readFile("KAVIXi.HIS"), countedResumeSlot(10, 1, 1) + historySlot(record('<')));
  // A resume record of an older form that holds no stamp is written in the form of this version.
  EXPECT_EQ(readFile("KAVIXo.HIS"), countedResumeSlot(0, 0, 0));
}

TEST_F(ScanHistoryTest, CallsSharingTheNewestStampAreToldApartByTheirOrder) {
  testRun().options.rescanLog = true;
  openScanHistory(history_, testRun().options);
  EXPECT_TRUE(appendTransferRecord(history_, false, record('>', "  FIRST_"), 1500));
  EXPECT_TRUE(appendTransferRecord(history_, false, record('>', "  SECOND"), 2000));
  EXPECT_TRUE(appendTransferRecord(history_, true, record('<'), 2500));
  closeScanHistory(history_, testRun().options);
  EXPECT_EQ(readFile("KAVIXo.HIS").substr(0, HistorySlotSize), countedResumeSlot(2000, 1, 2));
  EXPECT_EQ(readFile("KAVIXi.HIS").substr(0, HistorySlotSize), countedResumeSlot(2500, 1, 1));

  // The next scan meets the same calls again, then two more with the stamp 2000 (a session half
  // written when the last scan read the log), then a later one.
  testRun().options.rescanLog = false;
  openScanHistory(history_, testRun().options);
  EXPECT_EQ(scanStartStamp(history_), 2500);
  EXPECT_FALSE(appendTransferRecord(history_, false, record('>', "  FIRST_"), 1500));
  EXPECT_FALSE(appendTransferRecord(history_, false, record('>', "  SECOND"), 2000));
  EXPECT_TRUE(appendTransferRecord(history_, false, record('>', "  THIRD_"), 2000));
  EXPECT_TRUE(appendTransferRecord(history_, false, record('>', "  FOURTH"), 2000));
  EXPECT_FALSE(appendTransferRecord(history_, true, record('<'), 2500));
  EXPECT_TRUE(appendTransferRecord(history_, true, record('<'), 2600));
  closeScanHistory(history_, testRun().options);
  EXPECT_EQ(readFile("KAVIXo.HIS"), countedResumeSlot(2000, 3, 4) + historySlot(record('>', "  FIRST_")) +
                                        historySlot(record('>', "  SECOND")) + historySlot(record('>', "  THIRD_")) +
                                        historySlot(record('>', "  FOURTH")));
  EXPECT_EQ(readFile("KAVIXi.HIS"), countedResumeSlot(2600, 1, 2) + historySlot(record('<')) + historySlot(record('<')));

  // A scan that records nothing leaves the files as they are.
  const std::string before = readFile("KAVIXo.HIS");
  openScanHistory(history_, testRun().options);
  EXPECT_FALSE(appendTransferRecord(history_, false, record('>', "  FOURTH"), 1999));
  closeScanHistory(history_, testRun().options);
  EXPECT_EQ(readFile("KAVIXo.HIS"), before);
}

TEST_F(ScanHistoryTest, RecordsGatheredForTheFilesGoOutWholeAndInOrder) {
  // More records than one piece gathers, the two files in turn, with a flush between.
  testRun().options.rescanLog = true;
  openScanHistory(history_, testRun().options);
  const int count = 2 * PendingHistoryRecords + 7;
  std::string outbound = countedResumeSlot(10 + count - 1, 1, count);
  std::string inbound = countedResumeSlot(10 + count - 1, 1, count);
  for (int i = 0; i < count; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "%08d", i);
    ASSERT_TRUE(appendTransferRecord(history_, false, record('>', name), 10 + i));
    ASSERT_TRUE(appendTransferRecord(history_, true, record('<', name), 10 + i));
    outbound += historySlot(record('>', name));
    inbound += historySlot(record('<', name));
    if (i == PendingHistoryRecords / 2) flushScanHistory(history_);
  }
  closeScanHistory(history_, testRun().options);
  EXPECT_EQ(readFile("KAVIXo.HIS"), outbound);
  EXPECT_EQ(readFile("KAVIXi.HIS"), inbound);
  // Flushing closed files does nothing.
  flushScanHistory(history_);
}

TEST_F(ScanHistoryTest, RecordsThatNoResumeRecordCountsAreCutOff) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // the file once opened
    std::int32_t startStamp;
  };
  const std::string a = historySlot(record('>', "  AAAAAA")), b = historySlot(record('>', "  BBBBBB"));
  const std::vector<Case> cases = {
      {"first run interrupted", freshResumeSlot() + a + b, freshResumeSlot(), 0},
      {"scan interrupted after two records", countedResumeSlot(700, 1, 1) + a + b + a, countedResumeSlot(700, 1, 1) + a,
       700},
      {"torn slot as well", countedResumeSlot(700, 1, 1) + a + b + a.substr(0, 30), countedResumeSlot(700, 1, 1) + a,
       700},
      {"all counted", countedResumeSlot(700, 2, 2) + a + b, countedResumeSlot(700, 2, 2) + a + b, 700},
      // Fewer records than counted (cut by hand): what is there stays.
      {"fewer records than counted", countedResumeSlot(700, 1, 3) + a, countedResumeSlot(700, 1, 3) + a, 700},
      // A record of another form: nothing is known about the records; they all stay, and the
      // record says so in the counted form (no stamp, two records).
      {"blank resume record", blankResumeSlot() + a + b, countedResumeSlot(0, 0, 2) + a + b, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("KAVIXo.HIS", c.before);
    writeFile("KAVIXi.HIS", freshResumeSlot());
    openScanHistory(history_, testRun().options);
    EXPECT_EQ(scanStartStamp(history_), c.startStamp);
    closeScanHistory(history_, testRun().options);
    EXPECT_EQ(readFile("KAVIXo.HIS"), c.after);
  }
}

TEST_F(ScanHistoryTest, ResumeStampTooLongForItsTenCharactersIsNotWritten) {
  writeFile("KAVIXi.HIS", historyBytes("77"));
  writeFile("KAVIXo.HIS", historyBytes("77"));
  EXPECT_FALSE(writeResumeStamp(-2000000000));
  EXPECT_EQ(readFile("KAVIXi.HIS"), historyBytes("77"));
  EXPECT_TRUE(writeResumeStamp(-999999999));
  EXPECT_EQ(readFile("KAVIXo.HIS").substr(1, 10), "-999999999");
  EXPECT_TRUE(writeResumeStamp(2147483647));
  EXPECT_EQ(readFile("KAVIXo.HIS").substr(1, 10), "2147483647");
  openScanHistory(history_, testRun().options);
  EXPECT_EQ(scanStartStamp(history_), 2147483647);
  closeScanHistory(history_, testRun().options);
}

TEST_F(ScanHistoryTest, StatusLineGoesToTheMailerLogNamed) {
  testRun().options.mailerLogName = "other.log";
  writeFile("other.log", "first line");  // no line end: the status line still stands alone
  openScanHistory(history_, testRun().options);
  closeScanHistory(history_, testRun().options);
  EXPECT_EQ(readFile("other.log"), "first line\r\n" + RescanLine);
  EXPECT_EQ(readFile("FD.LOG"), "log\r\n");
}

// The records go to the file behind the scan: a write that fails there (the disk full) is the
// fatal I/O error at the latest when the scan hands over its last records (before any report
// replaces the old one) or closes the files, and the file is cut back to the records it had,
// its resume record as it was; the other file keeps its records too.
TEST_F(ScanHistoryTest, AFailingWriteBehindTheScanCutsTheFileBackToItsRecords) {
  struct Case {
    const char* name;
    void (*end)(ScanHistory& history);
  };
  const Case cases[] = {
      {"the last records handed over", [](ScanHistory& h) { flushScanHistory(h); }},
      {"the files closed", [](ScanHistory& h) { closeScanHistory(h, testRun().options); }},
  };
  const std::string outbound = countedResumeSlot(700, 1, 1) + historySlot(record('>', "  AAAAAA"));
  const std::string inbound = countedResumeSlot(700, 1, 1) + historySlot(record('<', "  BBBBBB"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("KAVIXo.HIS", outbound);
    writeFile("KAVIXi.HIS", inbound);
    history_ = ScanHistory{};
    openScanHistory(history_, testRun().options);
    std::string message;
    int status = 0;
    {
      // Room for ten more records: the first records handed over fail with the writer.
      testsupport::FileSizeLimit limit(outbound.size() + 10 * HistorySlotSize);
      try {
        for (int i = 0; i < PendingHistoryRecords + 20; ++i) {
          char name[9];
          std::snprintf(name, sizeof name, "%08d", i);
          appendTransferRecord(history_, false, record('>', name), 800 + i);
          if (i < 5) appendTransferRecord(history_, true, record('<', name), 800 + i);
        }
        c.end(history_);
      } catch (const ProgramExit& e) {
        status = e.status;
        message = e.message;
      }
      history_ = ScanHistory{};  // what the end of the program lets go of
    }
    EXPECT_EQ(status, IoDiskWriteError);
    EXPECT_NE(message.find("writing " + (dir_ / "KAVIXo.HIS").string() + ": "), std::string::npos) << message;
    EXPECT_EQ(readFile("KAVIXo.HIS"), outbound);
    // The inbound records appended in this scan are not counted by its resume record: the next
    // scan cuts them off.
    EXPECT_EQ(readFile("KAVIXi.HIS").substr(0, inbound.size()), inbound);
  }
}

TEST_F(ScanHistoryTest, FailingFilesAreTheFatalIoError) {
  // Appending before the files are open.
  EXPECT_NE(expectFatal([this] { appendTransferRecord(history_, false, record(), 5); }), 0);

  // A history file that cannot be created.
  fs::create_directories("KAVIXo.HIS");
  EXPECT_NE(expectFatal([this] { openScanHistory(history_, testRun().options); }), 0);
  history_ = ScanHistory{};
  fs::remove_all("KAVIXo.HIS");

  // Resume stamp on files that are not there.
  EXPECT_NE(expectFatal([] { writeResumeStamp(5); }), 0);
}

}  // namespace
}  // namespace kavix
