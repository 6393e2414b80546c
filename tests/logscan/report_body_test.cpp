// Report body: the column heading, the call line and the totals section, on the screen (text and
// colours) and in the costs report (exact bytes), in both languages, with and without tax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logscan/report_body.h"
#include "scan_test_support.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using scantest::ScanTest;
using scantest::screenRows;

// Adds nothing of its own: totals_, dir_ and the screen and report helpers used below all come
// from ScanTest.
class ReportBodyTest : public ScanTest {};

// The report is one character wider than the screen, for the headings and for their rules alike,
// in both languages.
TEST_F(ReportBodyTest, HeadingIsSeventySixCharactersOnScreenAndSeventySevenInTheReport) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    EXPECT_EQ(std::string(screenHeading(english)).size(), 76u);
    EXPECT_EQ(std::string(reportHeading(english)).size(), 77u);
  }
  EXPECT_EQ(std::string(ScreenHeadingRule).size(), 76u);
  EXPECT_EQ(std::string(ReportHeadingRule).size(), 77u);
}

TEST_F(ReportBodyTest, HeadingGoesToTheScreenInHighlightAndToTheReport) {
  struct Case {
    bool english;
    const char* report;
  };
  // Each report case is the heading and its rule, both ended with CR LF; the rule is the same in
  // both languages.
  const std::vector<Case> cases = {
      {true,
       "   Date/Time          System                 Sent    Received  Time    Charge\r\n"
       "---------------  -------------------        -------  --------  ------ -------\r\n"},
      {false,
       "   Fecha/Hora        Sistema                Enviado  Recibido Tiempo  Importe\r\n"
       "---------------  -------------------        -------  --------  ------ -------\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english ? "English" : "Spanish");
    // Resets the screen, settings and report output, so that the first language's bytes and cells
    // do not leak into the second case.
    scantest::resetEverything();
    testRun().settings.english = c.english;
    // Sends the report into a file that reportBytes() reads back, so the exact bytes, line ends
    // included, can be compared.
    reportToFile();
    writeColumnHeading(testRun().settings, testRun().options);
    EXPECT_EQ(reportBytes(), c.report);
    // The third row stays empty: the heading is followed by a blank line, and the cursor ends at
    // the start of row 3.
    EXPECT_EQ(screenRows(1, 3), std::string(screenHeading(c.english)) + "\n" + ScreenHeadingRule + "\n\n");
    // The attribute byte holds the background in its high nibble and the text colour in its low
    // one, so 0x0E is colour 14 on background 0; the first and last cells check the whole heading.
    EXPECT_EQ(cellAttr(1, 1), 0x0E);  // highlight 14 on the start-up black
    EXPECT_EQ(cellAttr(76, 2), 0x0E);
    // The call lines that follow use text colour 2 on the report background 1.
    EXPECT_EQ(console().textAttr, 0x12);
  }
}

// The report is disabled even though it has been given a name: no file may be opened or created,
// yet every part still reaches the screen.
TEST_F(ReportBodyTest, WithoutTheReportOnlyTheScreenIsWritten) {
  testRun().options.costsReportEnabled = false;
  nameReportOutput(costsReportOutput(), "COSTS.TXT");
  CallRecord call;
  call.dateTime = "02 Jan 10:00:05";
  call.remoteNode = "2:341/14";
  call.duration = "00:28";
  writeColumnHeading(testRun().settings, testRun().options);
  writeCallLine(call, 7.5, testRun().options);
  writeTotals(totals_, testRun().settings, testRun().options);
  EXPECT_FALSE(costsReportOutput().open);
  EXPECT_FALSE(scantest::fs::exists(dir_ / "COSTS.TXT"));
  // The call line lands on row 3, after the heading's two rows; the charge 7.5 is shown with two
  // decimals as 7.50.
  EXPECT_NE(screenRows(3, 3).find("00:28     7.50"), std::string::npos);
}

// Both lines begin with the 15-character date, two spaces and the node padded to 25 characters, 42
// in all. In the 25-character-node case the screen's four figures then take 9, 8, 8 and 9
// characters, giving 76. The report's received column is 9 wide, giving 77.
TEST_F(ReportBodyTest, CallLineColumns) {
  struct Case {
    const char* name;
    CallRecord call;
    double charge;
    const char* screen;
    const char* report;
  };
  // Builds a record with only the fields the call line shows; the charge is passed to callLineText
  // separately.
  auto record = [](const char* dateTime, const char* node, std::int64_t sent, std::int64_t received,
                   const char* duration) {
    CallRecord c;
    c.dateTime = dateTime;
    c.remoteNode = node;
    c.bytesSent = sent;
    c.bytesReceived = received;
    c.duration = duration;
    return c;
  };
  const std::vector<Case> cases = {
      {"usual", record("02 Jan 10:00:05", "2:341/14", 12345, 20480, "01:15"), 25,
       "02 Jan 10:00:05  2:341/14                     12345   20480   01:15    25.00",
       "02 Jan 10:00:05  2:341/14                     12345    20480   01:15    25.00"},
      {"node of exactly 25 characters, failure duration",
       record("05 Jan 11:31:40", "2:341/14.1234@fidonet.org", 0, 0, " 0:40"), 12.96,
       "05 Jan 11:31:40  2:341/14.1234@fidonet.org        0       0    0:40    12.96",
       "05 Jan 11:31:40  2:341/14.1234@fidonet.org        0        0    0:40    12.96"},
      // Figures too wide widen the report's line; the screen's gives up spaces of its widest gap
      // to stay within its 76 characters, each figure still apart from the next.
      {"figures too wide widen the line", record("02 Jan 10:00:05", "2", 123456789, -5, "123:4"), 123456.5,
       "02 Jan 10:00:05  2                       123456789      -5   123:4 123456.50",
       "02 Jan 10:00:05  2                         123456789       -5   123:4 123456.50"},
      // The screen has no space between the two byte columns: a received figure that fills its
      // column gets one before it, so that the two figures stay apart.
      {"a full byte column on the screen", record("02 Jan 10:00:05", "2:341/14", 12345678, 87654321, "01:15"), 25,
       "02 Jan 10:00:05  2:341/14                 12345678 87654321   01:15    25.00",
       "02 Jan 10:00:05  2:341/14                  12345678 87654321   01:15    25.00"},
      {"figures past 32 bits", record("02 Jan 10:00:05", "2:341/14", 5000000000LL, 6000000000LL, "59:59"), 1234567.5,
       "02 Jan 10:00:05  2:341/14           5000000000 6000000000   59:59 1234567.50",
       "02 Jan 10:00:05  2:341/14                  5000000000 6000000000   59:59 1234567.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(callLineText(c.call, c.charge, false), c.screen);
    EXPECT_EQ(callLineText(c.call, c.charge, true), c.report);
    // Checked on every case, even where figures overflow their columns, because the screen line
    // must never wrap.
    EXPECT_LE(callLineText(c.call, c.charge, false).size(), 76u);
  }
  // With the usual figures, every column fits exactly, so both lines reach their full widths.
  EXPECT_EQ(callLineText(cases[0].call, 25, false).size(), 76u);
  EXPECT_EQ(callLineText(cases[0].call, 25, true).size(), 77u);
}

// Seconds beyond 59 are carried into minutes. For example, 240 minutes and 331 seconds become
// 245:31, and 59000 seconds are 983 minutes and 20 seconds, giving 70983:20.
TEST_F(ReportBodyTest, TotalTimeBringsSecondsIntoMinutes) {
  struct Case {
    const char* name;
    std::uint64_t minutes, seconds;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"nothing", 0, 0, "0:00"},
      {"0:50 and 0:40", 0, 90, "1:30"},
      {"1:05 and 2:02", 3, 7, "3:07"},
      {"twelve minutes five seconds", 12, 5, "12:05"},
      {"hours", 240, 331, "245:31"},
      {"beyond 16 bits", 70000, 59 * 1000, "70983:20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scantest::resetEverything();
    totals_ = ScanTotals{};
    totals_.totalMinutes = c.minutes;
    totals_.totalSeconds = c.seconds;
    // The text is worked out from the fields after writeTotals has run, so the check holds whether
    // or not writeTotals leaves them as they were set.
    writeTotals(totals_, testRun().settings, testRun().options);
    EXPECT_EQ(totalTimeText(totals_.totalMinutes, totals_.totalSeconds), c.text);
  }
}

TEST_F(ReportBodyTest, TotalsSectionInTheReport) {
  const std::string rule(77, '-');
  struct Case {
    const char* name;
    bool english;
    double taxPercent;
    bool taxApplies;
    std::int64_t sent, received;
    std::uint64_t minutes, seconds;
    double grandTotal;
    std::string report;
  };
  // Without tax, a blank line stands in for each tax line, so the section has the same number of
  // lines either way. Every section ends with CR LF, a form feed and CR LF.
  const std::vector<Case> cases = {
      {"no calls", true, 0, false, 0, 0, 0, 0, 0,
       rule + "\r\n" + "                 Total                            0        0    0:00     0.00\r\n" +
           "\r\n" + "\r\n\f\r\n"},
      {"tax 16 on 250", true, 16, true, 12345, 0, 1, 41, 250,
       rule + "\r\n" + "                 Total                        12345        0    1:41   250.00\r\n" +
           "                 +16.00% TAX                                            40.00\r\n" +
           "                 Total Charge                                          290.00" + "\r\n\f\r\n"},
      {"Spanish, tax 25 on 32.50", false, 25, true, 12345, 20480, 1, 43, 32.5,
       rule + "\r\n" + "                 Totales                      12345    20480    1:43    32.50\r\n" +
           "                 +25.00% IVA                                             8.13\r\n" +
           "                 Total Factura                                          40.63" + "\r\n\f\r\n"},
      {"tax 0 with taxApplies set: no tax lines", true, 0, true, 0, 0, 245, 31, 12,
       rule + "\r\n" + "                 Total                            0        0  245:31    12.00\r\n" +
           "\r\n" + "\r\n\f\r\n"},
      // Figures wider than their columns (the Total line of a year-sized log): each one still
      // stands apart from the one before it.
      {"sums past 32 bits", true, 0, false, 2147483647LL + 2147483647LL, 3000000000LL, 520381, 30, 158177.7,
       rule + "\r\n" + "                 Total                    4294967294 3000000000 520381:30 158177.70\r\n" +
           "\r\n" + "\r\n\f\r\n"},
      // Figures that fill their columns exactly are still kept apart.
      {"full columns", true, 0, false, 123456789, 987654321, 99999, 59, 123456.78,
       rule + "\r\n" + "                 Total                    123456789 987654321 99999:59 123456.78\r\n" +
           "\r\n" + "\r\n\f\r\n"},
      {"taxApplies clear: no tax lines", true, 16, false, 0, 0, 0, 0, 0,
       rule + "\r\n" + "                 Total                            0        0    0:00     0.00\r\n" +
           "\r\n" + "\r\n\f\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scantest::resetEverything();
    totals_ = ScanTotals{};
    testRun().settings.english = c.english;
    testRun().settings.taxPercent = c.taxPercent;
    testRun().settings.taxApplies = c.taxApplies;
    ScanTotals& t = totals_;
    t.totalBytesSent = c.sent;
    t.totalBytesReceived = c.received;
    t.totalMinutes = c.minutes;
    t.totalSeconds = c.seconds;
    t.grandTotal = c.grandTotal;
    reportToFile();
    const bool taxLines = writeTotals(totals_, testRun().settings, testRun().options);
    EXPECT_EQ(reportBytes(), c.report);
    // Only zero rates have their return value checked; the case with taxApplies clear leaves it
    // unchecked.
    if (c.taxPercent <= 0) {
      EXPECT_FALSE(taxLines);
    }
  }
}

// The screen's totals use a 76-dash rule and the screen's narrower columns. The time shows 3
// minutes and 7 seconds as 3:07, and the tax lines are the same sums as in the report.
TEST_F(ReportBodyTest, TotalsSectionOnTheScreen) {
  testRun().settings.english = true;
  testRun().settings.taxPercent = 16;
  testRun().settings.taxApplies = true;
  totals_.totalBytesSent = 12345;
  totals_.totalMinutes = 3;
  totals_.totalSeconds = 7;
  totals_.grandTotal = 250;
  writeTotals(totals_, testRun().settings, testRun().options);
  EXPECT_EQ(screenRows(1, 4), std::string(76, '-') + "\n" +
                                  "                 Total                        12345        0   3:07   250.00\n" +
                                  "                 +16.00% TAX                                           40.00\n" +
                                  "                 Total Charge                                         290.00\n");
  // Row 2 must hold at least 76 characters: the Total line fills the screen's width.
  EXPECT_EQ(screenRowText(2).substr(0, 76).size(), 76u);
  EXPECT_EQ(cellAttr(1, 1), 0x0E);
  EXPECT_EQ(cellAttr(76, 4), 0x0E);
  // The last line is not ended: the cursor stays after it.
  EXPECT_EQ(whereY(), 4);

  // Sums past 32 bits: the screen's line keeps to its 76 characters, every figure apart.
  scantest::resetEverything();
  totals_ = ScanTotals{};
  testRun().settings.english = true;
  totals_.totalBytesSent = 7999999920LL;
  totals_.totalBytesReceived = 2400000000LL;
  totals_.totalMinutes = 2399;
  totals_.totalSeconds = 20;
  totals_.grandTotal = 24600;
  writeTotals(totals_, testRun().settings, testRun().options);
  // Only the Total line is compared; its figures overflow their columns, so the gaps before them
  // shrink to stay within 76 characters.
  EXPECT_EQ(screenRows(2, 2), "                 Total                7999999920 2400000000 2399:20 24600.00\n");

  scantest::resetEverything();
  totals_ = ScanTotals{};
  testRun().settings.english = false;
  writeTotals(totals_, testRun().settings, testRun().options);
  // Without tax, row 3 is left blank and the cursor again ends on row 4, just as after the two tax
  // lines.
  EXPECT_EQ(screenRows(1, 3), std::string(76, '-') + "\n" +
                                  "                 Totales                          0        0   0:00     0.00\n\n");
  EXPECT_EQ(whereY(), 4);
}

}  // namespace
}  // namespace kavix
