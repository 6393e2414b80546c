// The pieces of the monthly bill and the spreadsheet export: their names beside the costs report,
// the money's cents, the text fields of the export, a row, the bars and the time text.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/pc/cp437.h"
#include "records/text_helpers.h"
#include "reports/call_export.h"
#include "reports/costed_call.h"
#include "reports/monthly_bill.h"

namespace kavix {
namespace {

TEST(CallExportNames, SitBesideTheCostsReport) {
  struct Case {
    const char* costs;
    const char* bill;
    const char* csv;
  };
  const Case cases[] = {
      {"Costs.KVX", "MONTHLY.KVX", "Costs.CSV"},
      {"C:\\FD\\REPORTS\\COSTS.KVX", "C:\\FD\\REPORTS\\MONTHLY.KVX", "C:\\FD\\REPORTS\\COSTS.CSV"},
      {"C:COSTS.TXT", "C:MONTHLY.KVX", "C:COSTS.CSV"},
      {"reports/costs", "reports/MONTHLY.KVX", "reports/costs.CSV"},
      // A dot in a directory's name is not the report's extension.
      {"C:\\FD.DIR\\COSTS", "C:\\FD.DIR\\MONTHLY.KVX", "C:\\FD.DIR\\COSTS.CSV"},
      {"COSTS.OLD.KVX", "MONTHLY.KVX", "COSTS.OLD.CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.costs);
    EXPECT_EQ(monthlyBillName(c.costs), c.bill);
    EXPECT_EQ(callExportName(c.costs), c.csv);
  }
}

TEST(MoneyCents, RoundHalvesAwayFromZeroAndCarryOnlyAtAHundred) {
  struct Case {
    double amount;
    std::int64_t cents;
  };
  const Case cases[] = {
      {12.96, 1296}, {12.95, 1295}, {12.94, 1294}, {12.999, 1300}, {0.995, 100}, {0.949, 95},
      {0.005, 1},    {0.004, 0},    {0.25 + 0.35 * 2, 95},         {1234.5, 123450},
      {0, 0},        {-3, 0},       {1e300, 9000000000000000000LL},
      // Half cents written in decimal but stored a hair below: the costs report prints them
      // rounded up, and so must the export.
      {12.995, 1300}, {8.395 + 4.60, 1300}, {1.005, 101}, {2.675, 268},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(moneyCents(c.amount), c.cents);
  }
  // Every amount in cents is the amount the money text prints.
  for (long cents = 0; cents < 200000; cents += 7) {
    for (double amount : {cents / 100.0, cents / 100.0 + 0.005, cents / 100.0 + 0.0049, cents / 1000.0}) {
      const std::int64_t got = moneyCents(amount);
      const std::string text = std::to_string(got / 100) + "." + (got % 100 < 10 ? "0" : "") + std::to_string(got % 100);
      ASSERT_EQ(text, formatMoney(amount, 0)) << amount;
    }
  }
  EXPECT_EQ(moneyCents(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(moneyCents(std::numeric_limits<double>::infinity()), 0);
}

TEST(CallExportFields, AreQuotedGuardedAndUtf8) {
  struct Case {
    std::string cp437Text;
    const char* field;
  };
  const Case cases[] = {
      {"The Big BBS", "\"The Big BBS\""},
      {"Hub, \"North\"", "\"Hub, \"\"North\"\"\""},
      // A text a spreadsheet would take for a formula gets an apostrophe in front.
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "\"'+1\""},
      {"-=Ghost=-", "\"'-=Ghost=-\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tTab", "\"'\xE2\x97\x8BTab\""},  // the tab itself shows as its CP437 picture
      {"\rCR", "\"'\xE2\x99\xAA" "CR\""},
      {"A=B-C", "\"A=B-C\""},
      // CP437 letters and boxes as UTF-8; controls as their pictures.
      {"Espa\xA4" "a \x82\xB0", "\"España é░\""},
      {std::string("a\0b", 3), "\"a b\""},
      {"\x01\x7F", "\"☺⌂\""},
      {"no\xFF" "break", "\"no\u00A0break\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(csvTextField(c.cp437Text), c.field);
  }
}

TEST(CallExportRow, HoldsTheCallsFiguresInOrder) {
  CostedCall call;
  call.date = CalendarDate{1995, 1, 2};
  call.hour = 0;
  call.minute = 5;
  call.second = 9;
  call.node = "2:341/14";
  call.name = "The Big BBS";
  call.destination = 140;
  call.bytesSent = 2147483647;
  call.bytesReceived = 1992;
  call.seconds = 3599;
  call.tariff = 9;
  call.charge = 12.956;
  std::string row = "left over";
  buildCallExportRow(row, call);
  EXPECT_EQ(row, "1995-01-02T00:05:09,\"2:341/14\",\"The Big BBS\",140,2147483647,1992,3599,9,12.96");

  call.charge = 1234567.006;
  call.date = CalendarDate{2107, 12, 31};
  buildCallExportRow(row, call);
  EXPECT_EQ(row.substr(0, 11), "2107-12-31T");
  EXPECT_EQ(row.substr(row.rfind(',') + 1), "1234567.01");
}

TEST(CallExportHeader, NamesTheNineColumnsInEitherLanguage) {
  EXPECT_EQ(callExportHeader(true), "Date/Time,Net/Node,System,Destination,Sent,Received,Seconds,Tariff,Charge");
  EXPECT_EQ(callExportHeader(false), "Fecha/Hora,Net/Nodo,Sistema,Destino,Enviado,Recibido,Segundos,Tarifa,Importe");
}

// A bar made readable: "#" for a full cell, "|" for a half, "." for a space.
std::string shownBar(const std::string& bar) {
  std::string out;
  for (char c : bar) out += c == static_cast<char>(219) ? '#' : c == static_cast<char>(221) ? '|' : c == ' ' ? '.' : '?';
  return out;
}

TEST(MonthlyBar, IsScaledToTheLargestMonthInHalfCells) {
  struct Case {
    double amount, largest;
    int full;
    bool half;
  };
  const Case cases[] = {
      {100, 100, 50, false}, {50, 100, 25, false}, {51, 100, 25, true},  {2, 100, 1, false}, {1, 100, 0, true},
      // Too small for half a cell still shows half a cell; nothing charged shows nothing.
      {0.001, 100, 0, true}, {0, 100, 0, false},   {5, 0, 0, false},     {-1, 100, 0, false},
      // Never longer than the field.
      {200, 100, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " of " + std::to_string(c.largest));
    const std::string bar = monthlyBar(c.amount, c.largest);
    ASSERT_EQ(bar.size(), 50u);
    std::string want = std::string(c.full, '#') + (c.half ? "|" : "");
    want += std::string(50 - want.size(), '.');
    EXPECT_EQ(shownBar(bar), want);
  }
}

TEST(BillTime, IsMinutesAndTwoDigitSeconds) {
  EXPECT_EQ(billTimeText(0), "0:00");
  EXPECT_EQ(billTimeText(7), "0:07");
  EXPECT_EQ(billTimeText(187), "3:07");
  EXPECT_EQ(billTimeText(245 * 60 + 31), "245:31");
  EXPECT_EQ(billTimeText(6000000000ULL * 60 + 59), "6000000000:59");
}

}  // namespace
}  // namespace kavix
