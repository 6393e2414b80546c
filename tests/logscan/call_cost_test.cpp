// Call cost: tariff masks to hour grids and back, the tariff of a weekday and hour, the charge
// of a duration, and costCall on the scan's records (totals, destination figures, the unknown
// destination hook, the 1992 rule, the printed line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logscan/call_cost.h"
#include "scan_test_support.h"

namespace kavix {
namespace {

using scantest::ScanTest;

TariffDayEntry entry(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  TariffDayEntry e;
  e.hourMask[0] = a;
  e.hourMask[1] = b;
  e.hourMask[2] = c;
  e.marker = (a || b || c) ? MarkerUsed : MarkerEmpty;
  return e;
}

TEST(HourGrid, ExpandReadsTheMostSignificantBitOfTheFirstByteAsHourOne) {
  struct Case {
    const char* name;
    TariffDayEntry entry;
    std::vector<int> hours;
  };
  const std::vector<Case> cases = {
      {"empty", entry(0, 0, 0), {}},
      {"first and last", entry(0x80, 0, 0x01), {1, 24}},
      {"byte boundaries", entry(0x01, 0x80, 0), {8, 9}},
      {"13 = hours 5, 6 and 8", entry(13, 0, 0), {5, 6, 8}},
      {"all day", entry(0xFF, 0xFF, 0xFF), {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HourGrid grid;
    // Other weekdays are left alone; the weekday's old flags are cleared.
    grid.set(3, 2, true);
    grid.set(2, 4, true);
    expandTariffDay(grid, c.entry, 4);
    std::vector<int> set;
    for (int h = 1; h <= 24; ++h)
      if (grid.at(h, 4)) set.push_back(h);
    EXPECT_EQ(set, c.hours);
    EXPECT_TRUE(grid.at(3, 2));
    // Packing gives the same mask back, with the marker in step.
    const TariffDayEntry packed = packTariffDay(grid, 4);
    EXPECT_EQ(packed.hourMask[0], c.entry.hourMask[0]);
    EXPECT_EQ(packed.hourMask[1], c.entry.hourMask[1]);
    EXPECT_EQ(packed.hourMask[2], c.entry.hourMask[2]);
    EXPECT_EQ(packed.marker, c.entry.marker);
  }
}

TEST(HourGrid, OutOfRangeNumbersNeverReachOutsideTheGrid) {
  HourGrid grid;
  grid.set(0, 1, true);
  grid.set(25, 1, true);
  grid.set(1, 0, true);
  grid.set(1, 8, true);
  EXPECT_FALSE(grid.at(0, 1));
  EXPECT_FALSE(grid.at(25, 1));
  EXPECT_FALSE(grid.at(1, 8));
  expandTariffDay(grid, entry(0xFF, 0xFF, 0xFF), 0);
  expandTariffDay(grid, entry(0xFF, 0xFF, 0xFF), 8);
  for (int h = 1; h <= 24; ++h)
    for (int d = 1; d <= 7; ++d) EXPECT_FALSE(grid.at(h, d));
  const TariffDayEntry none = packTariffDay(grid, 9);
  EXPECT_EQ(none.marker, MarkerEmpty);
}

TEST(HourGrid, TheSharedGridExpandsFromTheSettingsTable) {
  resetSettings();
  resetHourGrid();
  settings().tariffs.at(2, 3) = entry(0, 0, 0x02);
  expandTariffDay(2, 3);
  EXPECT_TRUE(hourGrid().at(23, 3));
  EXPECT_FALSE(hourGrid().at(24, 3));
  expandTariffDay(10, 3);  // no such tariff: nothing changes
  EXPECT_TRUE(hourGrid().at(23, 3));
  resetSettings();
  resetHourGrid();
}

TEST(TariffFor, TheHighestNumberedTariffThatCoversTheHourWins) {
  TariffTable table;
  clearTariffTable(table);
  // Monday: tariff 1 hours 8-20, tariff 2 hours 10-12, tariff 3 hour 11; tariff 4 hour 22.
  for (int h = 8; h <= 20; ++h) setTariffHour(table.at(1, 1), h, true);
  for (int h = 10; h <= 12; ++h) setTariffHour(table.at(2, 1), h, true);
  setTariffHour(table.at(3, 1), 11, true);
  setTariffHour(table.at(4, 1), 22, true);
  setTariffHour(table.at(9, 2), 24, true);
  struct Case {
    const char* name;
    int count, weekday, hour, tariff;
  };
  const std::vector<Case> cases = {
      {"only tariff 1", 3, 1, 9, 1},
      {"1 and 2", 3, 1, 10, 2},
      {"1, 2 and 3", 3, 1, 11, 3},
      {"back to 2", 3, 1, 12, 2},
      {"tariff 4 beyond the count", 3, 1, 22, NoTariff},
      {"tariff 4 within the count", 4, 1, 22, 4},
      {"no tariff that day", 3, 2, 11, NoTariff},
      {"no tariffs in use", 0, 1, 11, NoTariff},
      {"a count above 9 is 9", 200, 2, 24, 9},
      {"weekday unknown", 9, 0, 11, NoTariff},
      {"weekday out of range", 9, 8, 11, NoTariff},
      {"hour 0", 9, 1, 0, NoTariff},
      {"hour 25", 9, 1, 25, NoTariff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tariffFor(table, c.count, c.weekday, c.hour), c.tariff);
  }
}

TEST(CallCharge, WholeStepsPlusOneForAStartedStep) {
  struct Case {
    const char* name;
    int seconds;
    double initial, frequency, stepPrice, toConnect, charge;
  };
  const std::vector<Case> cases = {
      {"47 / 30 = 1.57 steps", 40, 10, 30, 5, 7, 20},
      {"60 / 30 = 2 steps exactly", 40, 10, 30, 5, 20, 20},
      {"61 / 30", 54, 10, 30, 5, 7, 25},
      {"frequency 0: initial only", 3600, 225, 0, 5, 7, 225},
      {"no steps, no initial", 0, 0, 0, 5, 7, 0},
      {"fractional step price", 75, 2.61, 10, 1.15, 7.5, 2.61 + 9 * 1.15},
      {"negative frequency: never below 0", 60, 1, -30, 5, 7, 0},
      {"negative initial charge", 0, -50, 30, 5, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(callCharge(c.seconds, c.initial, c.frequency, c.stepPrice, c.toConnect), c.charge);
  }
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
    settings().english = true;
    settings().tariffCount = 2;
    settings().stepPrice = 5;
    settings().secondsToConnect = 7;
    // Tariff 1 all day on Monday to Saturday; tariff 2 from 20 to 23 (indexes 21..24) on Monday.
    for (int day = 1; day <= 6; ++day) settings().tariffs.at(1, day) = entry(0xFF, 0xFF, 0xFF);
    for (int h = 21; h <= 24; ++h) setTariffHour(settings().tariffs.at(2, 1), h, true);
    useDestinations(
        "%The_Big_BBS 10 30 15\r\n"
        "%Sur_Point 2.5 60 60\r\n"
        "%Flat_Rate 225 0 0\r\n");
    startScanRecords();
    resetScanTotals();
  }

  // Puts a finished call into the records.
  static void call(std::string_view weekday, std::string_view dateTime, std::string_view duration,
                   std::string_view name, std::string_view node = "2:341/14") {
    sessionState().weekdayText = weekday;
    callRecord().dateTime = dateTime;
    callRecord().duration = duration;
    callRecord().remoteName = name;
    callRecord().remoteNode = node;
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
    EXPECT_DOUBLE_EQ(costCall(), c.charge);
  }
  EXPECT_EQ(destinationTotals()[1].costedCalls, 6);
  EXPECT_DOUBLE_EQ(destinationTotals()[1].chargeTotal, 20 + 20 + 30 + 30 + 20 + 10);
  EXPECT_EQ(destinationTotals()[3].costedCalls, 1);
  EXPECT_DOUBLE_EQ(scanTotals().grandTotal, 130 + 225 + 12.5);
}

TEST_F(CostCallTest, ACallBeforeAnyDateHeaderIsChargedItsInitialChargeAlone) {
  call("", "", "10:00", "The Big BBS");
  EXPECT_DOUBLE_EQ(costCall(), 10);
  // A header whose weekday text is not a weekday keeps the previous call's weekday.
  call("Tue", "03 Jan 10:00:00", "00:40", "The Big BBS");
  EXPECT_DOUBLE_EQ(costCall(), 20);
  call("???", "04 Jan 10:00:00", "00:40", "The Big BBS");
  EXPECT_DOUBLE_EQ(costCall(), 20);
  EXPECT_EQ(sessionState().weekday, 2);
}

TEST_F(CostCallTest, WithoutTariffsInUseEveryCallCostsItsInitialCharge) {
  settings().tariffCount = 0;
  call("Mon", "02 Jan 10:00:05", "09:59", "Sur Point");
  EXPECT_DOUBLE_EQ(costCall(), 2.5);
  settings().tariffCount = 250;  // taken as 9: tariffs 3..9 are empty, tariff 1 applies
  call("Mon", "02 Jan 10:00:05", "00:40", "Sur Point");
  EXPECT_DOUBLE_EQ(costCall(), 7.5);
}

TEST_F(CostCallTest, UpdatesTheTotalsAndTheDestinationsFigures) {
  sessionState().sysopName = "Juan Perez, sysop of a very long named system";
  sessionState().mailerName = "FrontDoor 2.12";
  sessionState().sentSeen = true;
  sessionState().chargePending = true;
  sessionState().inBlock = true;
  callRecord().bytesSent = 12345;
  call("Mon", "2 Jan  10:00:05", "01:15", "The Big BBS", "2:341/14");
  EXPECT_DOUBLE_EQ(costCall(), 25);

  const DestinationTotals& slot = destinationTotals()[1];
  EXPECT_EQ(slot.node, "2:341/14");
  EXPECT_EQ(slot.sysop, "Juan Perez, sysop o");  // cut to 19
  EXPECT_EQ(slot.mailer, "FrontDoor 2.12");
  EXPECT_EQ(scanTotals().totalMinutes, 1u);
  EXPECT_EQ(scanTotals().totalSeconds, 15u);
  EXPECT_EQ(scanTotals().totalBytesSent, 12345);
  EXPECT_EQ(scanTotals().totalBytesReceived, 0);
  // The one-digit day got its leading zero.
  EXPECT_EQ(callRecord().dateTime, "02 Jan 10:00:05");
  // Cleared after the call.
  EXPECT_EQ(callRecord().bytesSent, 0);
  EXPECT_FALSE(sessionState().chargePending);
  EXPECT_FALSE(sessionState().inBlock);
  EXPECT_FALSE(sessionState().sentSeen);

  // The node is set only while it is still the default.
  call("Tue", "03 Jan 10:00:05", "00:40", "The Big BBS", "2:341/99");
  costCall();
  EXPECT_EQ(destinationTotals()[1].node, "2:341/14");
  EXPECT_EQ(scanTotals().totalMinutes, 1u);
  EXPECT_EQ(scanTotals().totalSeconds, 55u);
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
    runOptions().costsReportEnabled = false;
    sessionState().sentSeen = c.sentSeen;
    sessionState().receivedSeen = c.receivedSeen;
    callRecord().bytesSent = c.sent;
    callRecord().bytesReceived = c.received;
    call("Mon", "02 Jan 10:00:05", "00:40", "Sur Point");
    costCall();
    sentTotal += c.printedSent;
    receivedTotal += c.printedReceived;
    EXPECT_EQ(scanTotals().totalBytesSent, sentTotal);
    EXPECT_EQ(scanTotals().totalBytesReceived, receivedTotal);
  }
}

TEST_F(CostCallTest, PrintsTheCallsLineOnScreenAndInTheReport) {
  reportToFile();
  sessionState().receivedSeen = true;
  callRecord().bytesReceived = 20480;
  call("Mon", "02 Jan 10:00:05", "01:15", "The Big BBS", "2:341/14");
  costCall();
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

int recordingHandler(std::string_view name, int count, std::string_view node) {
  ++handlerCalls;
  handlerName = name;
  handlerNode = node;
  handlerCount = count;
  return handlerAnswer;
}

TEST_F(CostCallTest, AnUnknownSystemIsOfferedToTheHandlerAndChargedNothingWhenNotDefined) {
  handlerCalls = 0;
  handlerAnswer = 0;
  setUnknownDestinationHandler(recordingHandler);
  call("Mon", "02 Jan 10:00:05", "02:00", "Mystery BBS", "2:341/99");
  EXPECT_DOUBLE_EQ(costCall(), 0);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(handlerName, "Mystery BBS");
  EXPECT_EQ(handlerNode, "2:341/99");
  EXPECT_EQ(handlerCount, 3);
  // Its time counts, its charge does not; slot 0 counts the call, as the others count theirs.
  EXPECT_EQ(scanTotals().totalMinutes, 2u);
  EXPECT_DOUBLE_EQ(scanTotals().grandTotal, 0);
  EXPECT_EQ(destinationTotals()[0].costedCalls, 1);
  EXPECT_DOUBLE_EQ(destinationTotals()[0].chargeTotal, 0);

  // Numbers the tables cannot hold are taken as "not defined".
  for (int answer : {141, 255, -1, 1000}) {
    SCOPED_TRACE(answer);
    handlerAnswer = answer;
    call("Mon", "02 Jan 10:00:05", "02:00", "Mystery BBS");
    EXPECT_DOUBLE_EQ(costCall(), 0);
  }
  EXPECT_DOUBLE_EQ(scanTotals().grandTotal, 0);
}

TEST_F(CostCallTest, ADestinationDefinedByTheHandlerIsChargedAtOnce) {
  handlerAnswer = 4;
  setUnknownDestinationHandler([](std::string_view, int count, std::string_view) {
    // What the dialog does: fills the next slot and counts it.
    DestinationList& list = destinationList();
    list.names[count + 1] = "Mystery BBS";
    list.charges[0][count + 1] = 1;
    list.charges[1][count + 1] = 10;
    list.count = count + 1;
    return count + 1;
  });
  call("Mon", "02 Jan 10:00:05", "00:13", "Mystery BBS");
  EXPECT_DOUBLE_EQ(costCall(), 1 + 2 * 5);
  EXPECT_EQ(destinationTotals()[4].costedCalls, 1);
  // The next call finds it without asking.
  setUnknownDestinationHandler(nullptr);
  call("Mon", "02 Jan 11:00:05", "00:13", "MYSTERY BBS");
  EXPECT_DOUBLE_EQ(costCall(), 11);
}

TEST_F(CostCallTest, CountsStopAt255) {
  for (int i = 0; i < 300; ++i) {
    call("Mon", "02 Jan 10:00:05", "00:01", "Sur Point");
    costCall();
  }
  EXPECT_EQ(destinationTotals()[2].costedCalls, 255);
  EXPECT_DOUBLE_EQ(destinationTotals()[2].chargeTotal, 300 * 7.5);
  EXPECT_EQ(scanTotals().totalSeconds, 300u);
}

TEST(Tax, TaxOfTheGrandTotal) {
  resetSettings();
  settings().taxPercent = 16;
  EXPECT_DOUBLE_EQ(taxOf(250), 40);
  settings().taxPercent = 0;
  EXPECT_DOUBLE_EQ(taxOf(250), 0);
  resetSettings();
}

}  // namespace
}  // namespace kavix
