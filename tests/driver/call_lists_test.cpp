// The call lists: the transfer records of the history files as the outbound and inbound calls
// reports, the per-destination summary, and the resume point moved on after a scan.
#include "driver/call_lists.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "driver_test_support.h"

namespace kavix {
namespace {

using drivertest::DriverTest;
using testsupport::exitStatusOf;
using testsupport::screenShows;

// A complete record: destination byte, direction, 12-character file name, date/time, bytes, CPS.
std::string record(std::uint8_t destination, char direction, const std::string& file, const std::string& dateTime,
                   const std::string& bytes, const std::string& cps) {
  std::string r(1, static_cast<char>(destination));
  r += direction;
  r += file + dateTime + bytes + cps;
  return r;
}

class CallListsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    settings().english = true;
    settings().systemName = "Test Node";
    DestinationList& list = destinationList();
    list.count = 2;
    list.names[1] = "The Big BBS";
    list.names[2] = "Sur Point";
    nameReportOutput(outboundReportOutput(), "FILEO.KVX");
    nameReportOutput(inboundReportOutput(), "FILEI.KVX");
  }
};

TEST_F(CallListsTest, RecordsAreTakenFromWholeSlotsAfterTheResumeRecord) {
  const std::string a = record(1, '>', "00010002.MO0", "02 Jan 10:00:05", "   12345", "    1234");
  const std::string b = record(0, '<', "   NORTE.ZIP", " 6 Jan 16:20:00", "     900", "      90");
  ASSERT_EQ(a.size(), 45u);
  std::string bytes = historySlot("  1234");  // resume record, not a transfer
  bytes += historySlot(a);
  bytes += historySlot(std::string(44, 'x'));  // not a complete record
  bytes += historySlot(b);
  bytes += historySlot(a).substr(0, 20);  // torn at the end
  const std::vector<TransferListEntry> entries = historyRecords(bytes);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].destination, 1);
  EXPECT_TRUE(entries[0].sent);
  EXPECT_EQ(entries[0].fileName, "00010002.MO0");
  EXPECT_EQ(entries[0].dateTime, "02 Jan 10:00:05");
  EXPECT_EQ(entries[0].bytes, "   12345");
  EXPECT_EQ(entries[0].cps, "    1234");
  EXPECT_EQ(entries[1].destination, 0);
  EXPECT_FALSE(entries[1].sent);

  EXPECT_EQ(callListLine(entries[0]),
            "02 Jan 10:00:05  >  The Big BBS                     00010002.MO0     12345      1234");
  EXPECT_EQ(callListLine(entries[1]),
            " 6 Jan 16:20:00  <  (not in the list)                  NORTE.ZIP       900        90");
  // A number past the list's count is not in the list either.
  destinationList().count = 0;
  EXPECT_EQ(callListLine(entries[0]).substr(20, 17), "(not in the list)");
}

TEST_F(CallListsTest, BothReportsAndTheResumePointAfterAScan) {
  // The files as a scan leaves them: started afresh, records appended, closed.
  runOptions().rescanLog = true;
  dir.write("FD.LOG", "");
  openScanHistory();
  const std::string sent = record(1, '>', "00010002.MO0", "02 Jan 10:00:05", "   12345", "    1234");
  const std::string received = record(2, '<', "00020002.PKT", "02 Jan 11:00:00", "    2000", "    1000");
  appendTransferRecord(false, sent, 300);
  appendTransferRecord(true, received, 250);
  closeScanHistory();
  DestinationTotals& big = destinationSlot(1);
  big.costedCalls = 1;
  big.chargeTotal = 25;
  big.outBytes = 12345;
  big.outBytesTimesCps = 12345.0 * 1234;
  DestinationTotals& sur = destinationSlot(2);
  sur.inboundSessions = 1;
  sur.inBytes = 2000;
  sur.inBytesTimesCps = 2000.0 * 1000;

  setWindow(3, 2, 79, 21);
  writeCallLists(5, 16, 1, 14, 1, "FD.LOG");

  const std::string rule = "---------------  -  ------------------------------  ------------  --------  --------\r\n";
  const std::string head = "Date/Time           System                          File             Bytes       CPS\r\n";
  EXPECT_EQ(file("FILEO.KVX"),
            "Kavix v1.14  -  Outbound calls\r\n"
            "Report on  : Test Node\r\n"
            "Log file   : FD.LOG\r\n"
            "\r\n" +
                head + rule +
                "02 Jan 10:00:05  >  The Big BBS                     00010002.MO0     12345      1234\r\n" +
                std::string(84, '-') +
                "\r\n"
                "Files: 1   Bytes: 12345\r\n"
                "\r\n"
                "System                          Calls    Charge  With tax        Bytes  Avg CPS\r\n"
                "------------------------------  -----  --------  --------  -----------  -------\r\n"
                "The Big BBS                         1     25.00     29.00        12345     1234\r\n"
                "\r\n\f\r\n");
  EXPECT_EQ(file("FILEI.KVX"),
            "Kavix v1.14  -  Inbound calls\r\n"
            "Report on  : Test Node\r\n"
            "Log file   : FD.LOG\r\n"
            "\r\n" +
                head + rule +
                "02 Jan 11:00:00  <  Sur Point                       00020002.PKT      2000      1000\r\n" +
                std::string(84, '-') +
                "\r\n"
                "Files: 1   Bytes: 2000\r\n"
                "\r\n"
                "System                          Sess.        Bytes  Avg CPS\r\n"
                "------------------------------  -----  -----------  -------\r\n"
                "Sur Point                           1         2000     1000\r\n"
                "\r\n\f\r\n");

  // The newest recorded stamp is the resume point of both files: the next scan starts after it.
  const std::string slot = file("KAVIXo.HIS").substr(0, HistorySlotSize);
  EXPECT_EQ(historySlotText(slot).substr(0, 10), "       300");
  EXPECT_EQ(file("KAVIXi.HIS").substr(0, HistorySlotSize), slot);
  EXPECT_EQ(file("KAVIXo.HIS").substr(HistorySlotSize), historySlot(sent));
  runOptions().rescanLog = false;
  openScanHistory();
  closeScanHistory();
  EXPECT_EQ(scanStartStamp(), 300);

  EXPECT_TRUE(screenShows("- Step #3: Writing the calls lists:"));
  EXPECT_TRUE(screenShows("  Outbound: 1 files -> FILEO.KVX"));
  EXPECT_TRUE(screenShows("  Inbound : 1 files -> FILEI.KVX"));
}

TEST_F(CallListsTest, NothingRecordedLeavesTheResumePointAlone) {
  runOptions().rescanLog = false;
  dir.write("KAVIXi.HIS", historySlot("       200"));
  dir.write("KAVIXo.HIS", historySlot("       200"));
  dir.write("FD.LOG", "");
  openScanHistory();
  closeScanHistory();
  settings().english = false;
  writeCallLists(1, 0, 1, 14, 1, "FD.LOG");
  EXPECT_EQ(file("KAVIXo.HIS"), historySlot("       200"));
  EXPECT_EQ(file("KAVIXi.HIS"), historySlot("       200"));
  const std::string list = file("FILEO.KVX");
  EXPECT_EQ(list.substr(0, 36), "Kavix v1.14  -  Llamadas salientes\r\n");
  EXPECT_NE(list.find("Ficheros: 0   Bytes: 0\r\n"), std::string::npos);
}

TEST_F(CallListsTest, AMissingHistoryFileIsAFatalError) {
  nameReportOutput(outboundReportOutput(), "FILEO.KVX");
  const int status = exitStatusOf([] { writeCallLists(1, 0, 1, 14, 1, "FD.LOG"); });
  EXPECT_EQ(status, IoFileNotFound);
  EXPECT_FALSE(exists("FILEO.KVX"));
}

TEST_F(CallListsTest, AHugeHistoryIsReadInConstantMemory) {
  // 128 MiB of zero slots (sparse) between the resume record and one transfer record: the lists
  // read the files a slot at a time, so the resident size stays where it was.
  const std::string sent = record(1, '>', "00010002.MO0", "02 Jan 10:00:05", "   12345", "    1234");
  constexpr std::uintmax_t gap = (std::uintmax_t{1} << 27) / HistorySlotSize * HistorySlotSize;
  for (const char* name : {"KAVIXo.HIS", "KAVIXi.HIS"}) {
    dir.write(name, historySlot("  1234"));
    std::filesystem::resize_file(dir.file(name), HistorySlotSize + gap);
    std::ofstream(dir.file(name), std::ios::binary | std::ios::app) << historySlot(sent);
  }
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  setWindow(3, 2, 79, 21);
  writeCallLists(5, 16, 1, 14, 1, "FD.LOG");
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes more resident after the lists";
  for (const char* report : {"FILEO.KVX", "FILEI.KVX"}) {
    EXPECT_NE(file(report).find("02 Jan 10:00:05  >  The Big BBS"), std::string::npos) << report;
    EXPECT_NE(file(report).find("Files: 1   Bytes: 12345"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace kavix
