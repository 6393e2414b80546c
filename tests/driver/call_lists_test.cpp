// The call lists: the transfer records of the history files as the outbound and inbound calls
// reports, the per-destination summary, and the resume point moved on after a scan.
#include "logscan/report_body.h"
#include "reports/call_lists.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "driver_test_support.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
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
    testRun().settings.english = true;
    testRun().settings.systemName = "Test Node";
    DestinationList& list = testRun().destinations;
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

  EXPECT_EQ(callListLine(entries[0], testRun().destinations, textsFor(testRun().settings.english)),
            "02 Jan 10:00:05  >  The Big BBS                     00010002.MO0     12345      1234");
  EXPECT_EQ(callListLine(entries[1], testRun().destinations, textsFor(testRun().settings.english)),
            " 6 Jan 16:20:00  <  (not in the list)                  NORTE.ZIP       900        90");
  // A number past the list's count is not in the list either.
  testRun().destinations.count = 0;
  EXPECT_EQ(callListLine(entries[0], testRun().destinations, textsFor(testRun().settings.english)).substr(20, 17), "(not in the list)");
}

TEST_F(CallListsTest, BothReportsAndTheResumePointAfterAScan) {
  // The files as a scan leaves them: started afresh, records appended, closed.
  testRun().options.rescanLog = true;
  dir.write("FD.LOG", "");
  openScanHistory(history_, testRun().options);
  const std::string sent = record(1, '>', "00010002.MO0", "02 Jan 10:00:05", "   12345", "    1234");
  const std::string received = record(2, '<', "00020002.PKT", "02 Jan 11:00:00", "    2000", "    1000");
  appendTransferRecord(history_, false, sent, 300);
  appendTransferRecord(history_, true, received, 250);
  closeScanHistory(history_, testRun().options);
  DestinationTotals& big = destinationSlot(totals_.destinations, 1);
  big.costedCalls = 1;
  big.chargeTotal = 25;
  big.outBytes = 12345;
  big.outBytesTimesCps = 12345.0 * 1234;
  DestinationTotals& sur = destinationSlot(totals_.destinations, 2);
  sur.inboundSessions = 1;
  sur.inBytes = 2000;
  sur.inBytesTimesCps = 2000.0 * 1000;

  setWindow(3, 2, 79, 21);
  writeCallLists({.cursorRow = 5, .taxPercent = 16, .chargeTotal = totals_.grandTotal}, sources());

  // The full layout is shown by the fixtures below; here the parts that come from the inputs.
  const std::string out = file("FILEO.KVX");
  EXPECT_EQ(out.substr(0, out.find("\r\n\r\n") + 4),
            "Kavix v1.14  -  Outbound calls\r\n"
            "Report on  : Test Node\r\n"
            "Log file   : FD.LOG\r\n"
            "Period     : 02 Jan 10:00:05 to 02 Jan 10:00:05\r\n\r\n");
  EXPECT_NE(out.find("02 Jan 10:00:05  >  The Big BBS                     00010002.MO0     12345      1234\r\n"),
            std::string::npos);
  EXPECT_NE(out.find("The Big BBS                 1      25.00      29.00       12345           0     1234\r\n"),
            std::string::npos);
  const std::string in = file("FILEI.KVX");
  EXPECT_NE(in.find("02 Jan 11:00:00  <  Sur Point                       00020002.PKT      2000      1000\r\n"),
            std::string::npos);
  EXPECT_NE(in.find("Sur Point                   1           0        2000     1000\r\n"), std::string::npos);

  // The scan's end counted the records into the resume records; the lists leave them alone.
  EXPECT_EQ(file("KAVIXo.HIS"), countedResumeSlot(300, 1, 1) + historySlot(sent));
  EXPECT_EQ(file("KAVIXi.HIS"), countedResumeSlot(250, 1, 1) + historySlot(received));
  testRun().options.rescanLog = false;
  openScanHistory(history_, testRun().options);
  closeScanHistory(history_, testRun().options);
  EXPECT_EQ(scanStartStamp(history_), 300);

  EXPECT_TRUE(screenShows("- Step #3: Writing the calls lists:"));
  EXPECT_TRUE(screenShows("  Outbound: 1 files -> FILEO.KVX"));
  EXPECT_TRUE(screenShows("  Inbound : 1 files -> FILEI.KVX"));
}

TEST_F(CallListsTest, ThePeriodRunsFromTheFirstToTheLastWholeRecord) {
  // The first record is read from the file's start, the last one from its end: slots that are
  // not records and a torn slot at the end are passed over both ways, also across the lists'
  // read blocks (a thousand slots and more).
  const std::string a = record(1, '>', "00010002.MO0", "5 Jan  10:00:05", "   12345", "    1234");
  const std::string b = record(2, '>', "00020002.MO0", "06 Jan 11:00:00", "     900", "      90");
  const std::string c = record(1, '>', "00010002.MO1", "07 Jan 12:30:00", "     100", "      10");
  const std::string notRecord = historySlot(std::string(44, 'x'));
  std::string many;
  for (int i = 0; i < 3000; ++i) many += notRecord;
  struct Case {
    const char* what;
    std::string history;  // after the resume slot
    const char* period;
  };
  const Case cases[] = {
      {"one record", historySlot(a), "05 Jan 10:00:05 to 05 Jan 10:00:05"},
      {"three records", historySlot(a) + historySlot(b) + historySlot(c), "05 Jan 10:00:05 to 07 Jan 12:30:00"},
      {"slots that are not records around them", notRecord + historySlot(b) + notRecord + historySlot(c) + notRecord,
       "06 Jan 11:00:00 to 07 Jan 12:30:00"},
      {"a torn slot at the end", historySlot(a) + historySlot(b) + historySlot(c).substr(0, 30),
       "05 Jan 10:00:05 to 06 Jan 11:00:00"},
      {"many slots that are not records before the last", historySlot(a) + historySlot(c) + many + "xyz",
       "05 Jan 10:00:05 to 07 Jan 12:30:00"},
      {"many slots that are not records before the first", many + historySlot(b) + many,
       "06 Jan 11:00:00 to 06 Jan 11:00:00"},
      {"no record", notRecord + "x", "no calls recorded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("KAVIXo.HIS", historySlot("  1234") + c.history);
    dir.write("KAVIXi.HIS", historySlot("  1234"));
    writeCallLists({.cursorRow = 1, .taxPercent = 0, .chargeTotal = 0}, sources());
    const std::string out = file("FILEO.KVX");
    const std::size_t at = out.find("Period     : ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at + 13, out.find("\r\n", at) - at - 13), c.period);
  }
}

TEST_F(CallListsTest, NothingRecordedLeavesTheResumePointAlone) {
  testRun().options.rescanLog = false;
  dir.write("KAVIXi.HIS", historySlot("       200"));
  dir.write("KAVIXo.HIS", historySlot("       200"));
  dir.write("FD.LOG", "");
  openScanHistory(history_, testRun().options);
  closeScanHistory(history_, testRun().options);
  testRun().settings.english = false;
  writeCallLists({.cursorRow = 1, .taxPercent = 0, .chargeTotal = totals_.grandTotal}, sources());
  EXPECT_EQ(file("KAVIXo.HIS"), historySlot("       200"));
  EXPECT_EQ(file("KAVIXi.HIS"), historySlot("       200"));
  const std::string list = file("FILEO.KVX");
  EXPECT_EQ(list.substr(0, 36), "Kavix v1.14  -  Llamadas salientes\r\n");
  EXPECT_NE(list.find("Ficheros: 0   Bytes: 0\r\n"), std::string::npos);
}

TEST_F(CallListsTest, AMissingHistoryFileIsAFatalError) {
  nameReportOutput(outboundReportOutput(), "FILEO.KVX");
  const int status = exitStatusOf([this] { writeCallLists({.cursorRow = 1, .taxPercent = 0, .chargeTotal = totals_.grandTotal}, sources()); });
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
  writeCallLists({.cursorRow = 5, .taxPercent = 16, .chargeTotal = totals_.grandTotal}, sources());
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes more resident after the lists";
  for (const char* report : {"FILEO.KVX", "FILEI.KVX"}) {
    EXPECT_NE(file(report).find("02 Jan 10:00:05  >  The Big BBS"), std::string::npos) << report;
    EXPECT_NE(file(report).find("Files: 1   Bytes: 12345"), std::string::npos) << report;
  }
}

TEST(CallListHelpers, DatesAndBars) {
  EXPECT_EQ(shownDateTime("5 Mar  10:00:05"), "05 Mar 10:00:05");
  EXPECT_EQ(shownDateTime("05 Mar 10:00:05"), "05 Mar 10:00:05");
  EXPECT_EQ(shownDateTime(" 5 Mar 10:00:05"), " 5 Mar 10:00:05");
  EXPECT_EQ(shownDateTime("5 Mar"), "5 Mar");
  const std::string whole(1, '\xDB'), half(1, '\xDD');
  struct Case {
    double charge, largest;
    std::string bar;
  };
  const std::vector<Case> cases = {
      {25, 25, std::string(40, '\xDB')},
      {12.5, 25, std::string(20, '\xDB')},
      {7.75, 25, std::string(12, '\xDB') + half},  // 24.8 half cells: 25
      {0.05, 25, half},                            // below a half cell: a half cell still
      {0, 25, ""},
      {-3, 25, ""},
      {5, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.charge << " of " << c.largest);
    EXPECT_EQ(chargeBar(c.charge, c.largest), c.bar);
  }
}

// ---- Both lists, byte for byte, in both languages ----
//
// tests/driver/call_list_fixtures/<case>/FILEO.KVX and FILEI.KVX are the reports written for the
// records and scan figures each case sets up below (list: 1 The Big BBS, 2 Sur Point, 3 Caller
// BBS; tax 16 %). Worked by hand:
// - several: charges 25.00, 7.75 and 0.05 (with tax 29.00, 8.99, 0.06; total 32.80 -> 38.05);
//   bars of 40 cells, 24.8 half cells -> 12 cells and a half, 0.16 half cells -> a half; the
//   unknown systems' row gathers destination 0 and a number past the list (7): 3 calls, 2148
//   bytes sent, CPS (2048 x 1024 + 100 x 100) / 2148 = 981; the record of a one-digit day shows
//   05 Jan; inbound: Caller BBS 2 sessions, 8192 sent, 3072 received, CPS 1610; unknown 10240.
// - one_destination: Sur Point alone, 7.50 -> a bar of 40 cells; no inbound record: the period
//   says so and the table has its total row only.
// - nothing_charged: calls to unknown systems only: no bar and no block character anywhere.
struct ListCase {
  const char* name;
  bool english;
  const char* setup;  // which set-up below
};

const ListCase listCases[] = {
    {"several_english", true, "several"},          {"several_spanish", false, "several"},
    {"one_destination_english", true, "one"},      {"one_destination_spanish", false, "one"},
    {"nothing_charged_english", true, "nothing"},  {"nothing_charged_spanish", false, "nothing"},
};

std::filesystem::path listFixtures() {
  if (const char* source = std::getenv("KAVIX_SOURCE_DIR"); source && *source)
    return std::filesystem::path(source) / "tests" / "driver" / "call_list_fixtures";
  return std::filesystem::path(__FILE__).parent_path() / "call_list_fixtures";
}

std::string readFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CallListFixtureTest : public CallListsTest, public testing::WithParamInterface<ListCase> {
 protected:
  void setUp(const std::string& which) {
    DestinationList& list = testRun().destinations;
    list.count = 3;
    list.names[3] = "Caller BBS";
    testRun().options.rescanLog = true;
    openScanHistory(history_, testRun().options);
    struct R {
      bool inbound;
      std::string text;
    };
    std::vector<R> records;
    auto totals = [this](int d, int calls, double charge, int sessions) {
      DestinationTotals& t = destinationSlot(totals_.destinations, d);
      t.costedCalls = static_cast<std::uint32_t>(calls);
      t.chargeTotal = charge;
      t.inboundSessions = static_cast<std::uint32_t>(sessions);
    };
    if (which == "several") {
      totals(1, 2, 25, 0);
      totals(2, 1, 7.75, 0);
      totals(3, 1, 0.05, 2);
      totals(0, 3, 0, 1);
      records = {
          {false, record(1, '>', "00010002.MO0", "02 Jan 10:00:05", "   12345", "    1234")},
          {false, record(1, '<', "0A1B2C3D.SU1", "02 Jan 10:00:05", "   20480", "    2012")},
          {false, record(2, '<', "NODELIST.A03", "5 Jan  14:00:00", "   40960", "    1100")},
          {false, record(0, '>', "00010009.MO0", "06 Jan 09:00:00", "    2048", "    1024")},
          {false, record(7, '>', "OLD00001.MO0", "07 Jan 09:00:00", "     100", "     100")},
          {true, record(3, '<', "00020001.PKT", "06 Jan 16:10:00", "    3072", "    1536")},
          {true, record(3, '>', "00010002.MO0", "06 Jan 16:10:00", "    8192", "    1638")},
          {true, record(0, '<', "   NORTE.ZIP", "08 Jan 20:30:00", "   10240", "    2048")},
      };
    } else if (which == "one") {
      totals(2, 1, 7.5, 0);
      records = {{false, record(2, '<', "NODELIST.A03", "03 Jan 14:00:00", "   40960", "    1100")}};
    } else {
      totals(0, 2, 0, 0);
      records = {{false, record(0, '>', "00010009.MO0", "06 Jan 09:00:00", "    2048", "    1024")}};
    }
    std::int32_t stamp = 100;
    for (const R& r : records) appendTransferRecord(history_, r.inbound, r.text, ++stamp);
    closeScanHistory(history_, testRun().options);
  }
};

TEST_P(CallListFixtureTest, WritesBothListsAsTheFixtureHasThem) {
  const ListCase& c = GetParam();
  testRun().settings.english = c.english;
  setUp(c.setup);
  writeCallLists({.cursorRow = 1, .taxPercent = 16, .chargeTotal = totals_.grandTotal}, sources());
  for (const char* name : {"FILEO.KVX", "FILEI.KVX"}) {
    SCOPED_TRACE(name);
    const std::string expected = readFixture(listFixtures() / c.name / name);
    ASSERT_FALSE(expected.empty()) << listFixtures() / c.name / name;
    EXPECT_EQ(file(name), expected);
  }
  // Bars only where something was charged.
  const std::string out = file("FILEO.KVX");
  const bool bars = out.find_first_of("\xDB\xDD\xDE") != std::string::npos;
  EXPECT_EQ(bars, std::string(c.setup) != "nothing");
  EXPECT_EQ(file("FILEI.KVX").find_first_of("\xDB\xDD\xDE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lists, CallListFixtureTest, testing::ValuesIn(listCases),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavix
