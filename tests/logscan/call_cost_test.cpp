// Call cost: the hour of a call, and costCall on the scan's records
// (totals, destination figures, the unknown destination hook, the 1992 rule, the printed line).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "logscan/call_cost.h"
#include "logscan/log_line.h"
#include "scan_test_support.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using scantest::ScanTest;

TariffDayEntry entry(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  TariffDayEntry e;
  e.hourMask[0] = a;
  e.hourMask[1] = b;
  e.hourMask[2] = c;
  e.marker = (a || b || c) ? MarkerUsed : MarkerEmpty;
  return e;
}

TEST(CallHour, HourOfTheDateTimeWithMidnightAsTwentyFour) {
  struct Case {
    const char* dateTime;
    int hour;
  };
  const std::vector<Case> cases = {
      {"02 Jan 00:15:00", 24}, {"02 Jan 09:05:00", 9}, {"02 Jan  9:05:00", 9},
      {"02 Jan 23:59:59", 23}, {"02 Jan xx:05:00", 24}, {"", 24},
      {"02 Jan 1", 1},         {"02 Jan 77:00:00", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateTime);
    EXPECT_EQ(callHour(c.dateTime), c.hour);
  }
}

// ---- costCall on the scan's records ----

class CostCallTest : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    testRun().settings.english = true;
    testRun().settings.tariffCount = 2;
    testRun().settings.stepPrice = 5;
    testRun().settings.secondsToConnect = 7;
    // Tariff 1 all day on Monday to Saturday; tariff 2 from 20 to 23 (indexes 21..24) on Monday.
    for (int day = 1; day <= 6; ++day) testRun().settings.tariffs.at(1, day) = entry(0xFF, 0xFF, 0xFF);
    for (int h = 21; h <= 24; ++h) setTariffHour(testRun().settings.tariffs.at(2, 1), h, true);
    useDestinations(
        "%The_Big_BBS 10 30 15\r\n"
        "%Sur_Point 2.5 60 60\r\n"
        "%Flat_Rate 225 0 0\r\n");
    totals_ = ScanTotals{};
    startScanRecords(scan_.call, scan_.session, totals_.destinations);
  }

  // The scan whose call is costed: its call record, session state and totals.
  LogScan scan_{testRun(), history_, totals_};

  // Puts a finished call into the records.
  void call(std::string_view weekday, std::string_view dateTime, std::string_view duration,
                   std::string_view name, std::string_view node = "2:341/14") {
    scan_.session.weekdayText = weekday;
    scan_.call.dateTime = dateTime;
    scan_.call.duration = duration;
    scan_.call.remoteName = name;
    scan_.call.remoteNode = node;
  }
};

TEST_F(CostCallTest, ChargesByTheTariffOfTheWeekdayAndHour) {
  struct Case {
    const char* name;
    const char* weekday;
    const char* dateTime;
    const char* duration;
    const char* system;
    double charge;
  };
  const std::vector<Case> cases = {
      {"tariff 1, 47/30", "Mon", "02 Jan 10:00:05", "00:40", "The Big BBS", 20},
      {"name matched without regard to case", "Mon", "02 Jan 10:00:05", "00:40", "the BIG bbs", 20},
      {"tariff 2 at 23:10 (index 23), 47/15", "Mon", "02 Jan 23:10:00", "00:40", "The Big BBS", 30},
      {"tariff 2 at 00:10 (index 24)", "Mon", "02 Jan 00:10:00", "00:40", "The Big BBS", 30},
      {"tariff 1 at 20:10 (index 20)", "Mon", "02 Jan 20:10:00", "00:40", "The Big BBS", 20},
      {"Sunday: no tariff, initial charge alone", "Sun", "08 Jan 10:00:00", "05:00", "The Big BBS", 10},
      {"frequency 0", "Tue", "03 Jan 10:00:00", "59:00", "Flat Rate", 225},
      {"one-digit hour", "Tue", "03 Jan  9:00:00", "01:00", "Sur Point", 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call(c.weekday, c.dateTime, c.duration, c.system);
    EXPECT_DOUBLE_EQ(costCall(scan_), c.charge);
  }
  EXPECT_EQ(totals_.destinations[1].costedCalls, 6);
  EXPECT_DOUBLE_EQ(totals_.destinations[1].chargeTotal, 20 + 20 + 30 + 30 + 20 + 10);
  EXPECT_EQ(totals_.destinations[3].costedCalls, 1);
  EXPECT_DOUBLE_EQ(totals_.grandTotal, 130 + 225 + 12.5);
}

TEST_F(CostCallTest, ACallBeforeAnyDateHeaderIsChargedItsInitialChargeAlone) {
  call("", "", "10:00", "The Big BBS");
  EXPECT_DOUBLE_EQ(costCall(scan_), 10);
  // A header whose weekday text is not a weekday keeps the previous call's weekday.
  call("Tue", "03 Jan 10:00:00", "00:40", "The Big BBS");
  EXPECT_DOUBLE_EQ(costCall(scan_), 20);
  call("???", "04 Jan 10:00:00", "00:40", "The Big BBS");
  EXPECT_DOUBLE_EQ(costCall(scan_), 20);
  EXPECT_EQ(scan_.session.weekday, 2);
}

TEST_F(CostCallTest, WithoutTariffsInUseEveryCallCostsItsInitialCharge) {
  testRun().settings.tariffCount = 0;
  call("Mon", "02 Jan 10:00:05", "09:59", "Sur Point");
  EXPECT_DOUBLE_EQ(costCall(scan_), 2.5);
  testRun().settings.tariffCount = 250;  // taken as 9: tariffs 3..9 are empty, tariff 1 applies
  call("Mon", "02 Jan 10:00:05", "00:40", "Sur Point");
  EXPECT_DOUBLE_EQ(costCall(scan_), 7.5);
}

// The usual durations ("mm:ss", "m:ss") are read where they lie: every duration, usual or not,
// counts the minutes and seconds that clockFirst and clockSecond read, and is charged for them.
TEST_F(CostCallTest, ADurationCountsTheMinutesAndSecondsOfTheClockRules) {
  const std::vector<std::string> durations = {
      "00:40", "0:40",  "9:59",   "10:00", "99:99", "05:07", " 0:40", "0 :40", "0: 40", "0:4",   "0:4 ",
      "1:2:3", "ab:cd", "1a:22",  "12:3a", "123:45", ":45",  "5:",    "",      "12345", "-1:30", "12:345",
      "1:0 ",  "07:",   "  :  ", "0:40:", "255:1", "300:20"};
  for (const std::string& d : durations) {
    SCOPED_TRACE("\"" + d + "\"");
    const std::uint64_t minutes = totals_.totalMinutes;
    const std::uint64_t seconds = totals_.totalSeconds;
    const int m = clockFirst(d);
    const int s = clockSecond(d);
    call("Tue", "03 Jan 10:00:00", d, "Sur Point");
    // Tariff 1, 60-second steps of 5, 7 seconds to connect: the initial 2.5 and every step begun.
    EXPECT_DOUBLE_EQ(costCall(scan_), 2.5 + 5 * std::ceil((m * 60 + s + 7) / 60.0));
    EXPECT_EQ(totals_.totalMinutes - minutes, static_cast<std::uint64_t>(m));
    EXPECT_EQ(totals_.totalSeconds - seconds, static_cast<std::uint64_t>(s));
  }
}

TEST_F(CostCallTest, UpdatesTheTotalsAndTheDestinationsFigures) {
  scan_.session.sysopName = "Juan Perez, sysop of a very long named system";
  scan_.session.mailerName = "FrontDoor 2.12";
  scan_.session.sentSeen = true;
  scan_.session.chargePending = true;
  scan_.session.inBlock = true;
  scan_.call.bytesSent = 12345;
  call("Mon", "2 Jan  10:00:05", "01:15", "The Big BBS", "2:341/14");
  EXPECT_DOUBLE_EQ(costCall(scan_), 25);

  const DestinationTotals& slot = totals_.destinations[1];
  EXPECT_EQ(slot.node, "2:341/14");
  EXPECT_EQ(slot.sysop, "Juan Perez, sysop o");  // cut to 19
  EXPECT_EQ(slot.mailer, "FrontDoor 2.12");
  EXPECT_EQ(totals_.totalMinutes, 1u);
  EXPECT_EQ(totals_.totalSeconds, 15u);
  EXPECT_EQ(totals_.totalBytesSent, 12345);
  EXPECT_EQ(totals_.totalBytesReceived, 0);
  // The one-digit day got its leading zero.
  EXPECT_EQ(scan_.call.dateTime, "02 Jan 10:00:05");
  // Cleared after the call.
  EXPECT_EQ(scan_.call.bytesSent, 0);
  EXPECT_FALSE(scan_.session.chargePending);
  EXPECT_FALSE(scan_.session.inBlock);
  EXPECT_FALSE(scan_.session.sentSeen);

  // The node is set only while it is still the default.
  call("Tue", "03 Jan 10:00:05", "00:40", "The Big BBS", "2:341/99");
  costCall(scan_);
  EXPECT_EQ(totals_.destinations[1].node, "2:341/14");
  EXPECT_EQ(totals_.totalMinutes, 1u);
  EXPECT_EQ(totals_.totalSeconds, 55u);
}

TEST_F(CostCallTest, TransfersWithoutASizeCountNineteenNinetyTwoBytes) {
  struct Case {
    const char* name;
    bool sentSeen, receivedSeen;
    std::int32_t sent, received;
    std::int32_t printedSent, printedReceived;
  };
  const std::vector<Case> cases = {
      {"sent without size", true, false, 0, 0, 1992, 0},
      {"received without size", false, true, 0, 0, 0, 1992},
      {"sizes known", true, true, 700, 300, 700, 300},
      {"no transfers", false, false, 0, 0, 0, 0},
  };
  std::int32_t sentTotal = 0, receivedTotal = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testRun().options.costsReportEnabled = false;
    scan_.session.sentSeen = c.sentSeen;
    scan_.session.receivedSeen = c.receivedSeen;
    scan_.call.bytesSent = c.sent;
    scan_.call.bytesReceived = c.received;
    call("Mon", "02 Jan 10:00:05", "00:40", "Sur Point");
    costCall(scan_);
    sentTotal += c.printedSent;
    receivedTotal += c.printedReceived;
    EXPECT_EQ(totals_.totalBytesSent, sentTotal);
    EXPECT_EQ(totals_.totalBytesReceived, receivedTotal);
  }
}

TEST_F(CostCallTest, PrintsTheCallsLineOnScreenAndInTheReport) {
  reportToFile();
  scan_.session.receivedSeen = true;
  scan_.call.bytesReceived = 20480;
  call("Mon", "02 Jan 10:00:05", "01:15", "The Big BBS", "2:341/14");
  costCall(scan_);
  EXPECT_EQ(reportBytes(),
            "02 Jan 10:00:05  2:341/14                         0    20480   01:15    25.00\r\n");
  // The screen's variant is one character narrower: no space between the byte columns.
  EXPECT_EQ(scantest::screenRows(1, 1),
            "02 Jan 10:00:05  2:341/14                         0   20480   01:15    25.00\n");
}

int handlerCalls = 0;
std::string handlerName, handlerNode;
int handlerCount = -1;
int handlerAnswer = 0;

int recordingHandler(const SystemSettings&, const RunOptions&, DestinationList& list, std::string_view name,
                     std::string_view node) {
  ++handlerCalls;
  handlerName = name;
  handlerNode = node;
  handlerCount = list.count;
  return handlerAnswer;
}

TEST_F(CostCallTest, AnUnknownSystemIsOfferedToTheHandlerAndChargedNothingWhenNotDefined) {
  handlerCalls = 0;
  handlerAnswer = 0;
  testRun().unknownDestination = recordingHandler;
  call("Mon", "02 Jan 10:00:05", "02:00", "Mystery BBS", "2:341/99");
  EXPECT_DOUBLE_EQ(costCall(scan_), 0);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(handlerName, "Mystery BBS");
  EXPECT_EQ(handlerNode, "2:341/99");
  EXPECT_EQ(handlerCount, 3);
  // Its time counts, its charge does not; slot 0 counts the call, as the others count theirs.
  EXPECT_EQ(totals_.totalMinutes, 2u);
  EXPECT_DOUBLE_EQ(totals_.grandTotal, 0);
  EXPECT_EQ(totals_.destinations[0].costedCalls, 1);
  EXPECT_DOUBLE_EQ(totals_.destinations[0].chargeTotal, 0);

  // Numbers the tables cannot hold are taken as "not defined".
  for (int answer : {141, 255, -1, 1000}) {
    SCOPED_TRACE(answer);
    handlerAnswer = answer;
    call("Mon", "02 Jan 10:00:05", "02:00", "Mystery BBS");
    EXPECT_DOUBLE_EQ(costCall(scan_), 0);
  }
  EXPECT_DOUBLE_EQ(totals_.grandTotal, 0);
}

TEST_F(CostCallTest, ADestinationDefinedByTheHandlerIsChargedAtOnce) {
  handlerAnswer = 4;
  testRun().unknownDestination = [](const SystemSettings&, const RunOptions&, DestinationList& list,
                                                  std::string_view, std::string_view) {
    // What the dialog does: fills the next slot and counts it.
    const int count = list.count;
    list.names[count + 1] = "Mystery BBS";
    list.charges[0][count + 1] = 1;
    list.charges[1][count + 1] = 10;
    list.count = count + 1;
    return count + 1;
  };
  call("Mon", "02 Jan 10:00:05", "00:13", "Mystery BBS");
  EXPECT_DOUBLE_EQ(costCall(scan_), 1 + 2 * 5);
  EXPECT_EQ(totals_.destinations[4].costedCalls, 1);
  // The next call finds it without asking.
  testRun().unknownDestination = nullptr;
  call("Mon", "02 Jan 11:00:05", "00:13", "MYSTERY BBS");
  EXPECT_DOUBLE_EQ(costCall(scan_), 11);
}

TEST_F(CostCallTest, CountsGoPast255AndStopAtTheirLargestValue) {
  for (int i = 0; i < 300; ++i) {
    call("Mon", "02 Jan 10:00:05", "00:01", "Sur Point");
    costCall(scan_);
  }
  EXPECT_EQ(totals_.destinations[2].costedCalls, 300u);
  std::uint32_t count = UINT32_MAX - 1;
  countOne(count);
  countOne(count);
  EXPECT_EQ(count, UINT32_MAX);
  EXPECT_DOUBLE_EQ(totals_.destinations[2].chargeTotal, 300 * 7.5);
  EXPECT_EQ(totals_.totalSeconds, 300u);
}


}  // namespace
}  // namespace kavix
