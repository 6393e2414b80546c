// The monthly bill (MONTHLY.KVX), the monthly page (MONTHLY.HTM) and the spreadsheet export
// (.CSV) that a scan writes beside a costs report file: a hand-worked log across a month end and
// a year end in both languages, byte for byte; generated logs whose bill, page and export must
// agree with the costs report to the cent; the files replaced only by a complete scan; nothing
// written beside a device or over a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "logscan/report_body.h"
#include "reports/call_lists.h"
#include "logscan/call_exports.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program_exit.h"
#include "records/text_helpers.h"
#include "reports/call_export.h"
#include "reports/monthly_bill.h"
#include "scan_test_support.h"
#include "support/text_compare.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using scantest::readFile;
using scantest::ScanTest;
using scantest::writeFile;
using testsupport::firstDifferentLine;
using testsupport::splitLines;
namespace fs = std::filesystem;

using scantest::sourceRoot;

fs::path exportFixture(const char* name) { return sourceRoot() / "tests" / "logscan" / "export_fixtures" / name; }

// The scan of a node as an automatic run does it, in the test's directory.
class CallExportsTest : public ScanTest {
 protected:
  // Settings and list already in the directory; the costs report to COSTS.KVX.
  void scanNode(bool english) {
    testRun().options.automaticMode = true;  // unattended: nothing is asked
    scriptKeys({});
    scantest::readNode(testRun());
    testRun().settings.english = english;
    testRun().options.costsReportEnabled = true;
    testRun().options.callListsEnabled = true;
    createReportOutput(costsReportOutput());
    openScanHistory(history_, testRun().options);
    scanMailerLog(testRun(), history_, totals_);
  }
};

// ---- The hand-worked fixture ----
//
// export_fixtures/month_and_year_end: step price 0.35, 7 s to connect, tax 16 %; tariff 1 covers
// weekdays 10:00-21:59, tariff 2 weekends. Hub Barcelona 0.25 + 60 s / 30 s steps, Norte BBS
// 0.10 + 45 s / 90 s steps; the system =Año "Zoo" BBS is not in the list (its name in the export:
// an apostrophe before the "=", the quotes doubled, ñ as UTF-8).
//   Fri 30 Dec 94 10:00:00 Hub   01:15 tariff 1: 82/60 -> 2 steps: 0.25 + 0.70 = 0.95
//   Fri 30 Dec 94 23:30:00 Norte 02:00 no tariff at 23 on a weekday: 0.10
//   Sat 31 Dec 94 23:58:00 Hub   03:00 tariff 2: 187/30 -> 7 steps: 0.25 + 2.45 = 2.70
//   Sun 01 Jan 95 00:05:00 Zoo   00:45 not listed: 0.00, destination 0, tariff 0
//   Sun 01 Jan 95 12:00:00 Norte 04:10 tariff 2: 257/90 -> 3 steps: 0.10 + 1.05 = 1.15
//   (an inbound session from Norte BBS at 14:10 is not costed)
//   Tue 31 Jan 95 21:59:30 Hub   01:00 tariff 1 (its hour 21 is the last): 67/60 -> 2 steps: 0.95
//   Wed 1 Feb 95 (one-digit day) a call with no response, then 10:16:00 Norte 00:30 tariff 1:
//     37/45 -> 1 step: 0.45
// Months: Dec 1994 3 calls, 6:15, 3.75, tax 0.60, 4.35; Jan 1995 3 calls, 5:55, 2.10, tax 0.336
// -> 0.34, 2.436 -> 2.44; Feb 1995 1 call, 0:30, 0.45, 0.072 -> 0.07, 0.522 -> 0.52. Totals 7
// calls, 12:40, 6.30, 1.008 -> 1.01, 7.308 -> 7.31 (the costs report's). Bars against 4.35: 50,
// 2.436/4.35 = 0.56 -> 56 half cells = 28 cells, 0.522/4.35 = 0.12 -> 12 half cells = 6 cells.
class ExportFixtureTest : public CallExportsTest, public testing::WithParamInterface<bool> {};

TEST_P(ExportFixtureTest, WritesTheHandWorkedBillAndExport) {
  const bool english = GetParam();
  const fs::path source = exportFixture("month_and_year_end");
  for (const char* file : {"FD.LOG", "KAVIX.SYS", "KAVIX.CFG"}) fs::copy_file(source / file, dir_ / file);
  try {
    scanNode(english);
  } catch (const ProgramExit& e) {
    FAIL() << "the scan ended the program with status " << e.status << ": " << e.message;
  }
  const fs::path expected = source / "expected" / (english ? "english" : "spanish");
  for (const char* name : {"MONTHLY.KVX", "COSTS.CSV"}) {
    SCOPED_TRACE(name);
    const std::string want = readFile(expected / name);
    ASSERT_FALSE(want.empty()) << expected / name;
    ASSERT_TRUE(fs::exists(dir_ / name));
    if (const std::string diff = firstDifferentLine(want, readFile(dir_ / name)); !diff.empty()) ADD_FAILURE() << diff;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ExportFixtureTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "English" : "Spanish"; });

// ---- The year of a call comes from the log ----
//
// Logs scanned on 13 December 2026, far from the years their date headers hold, so that a year
// worked out from the weekday and the day of the scan would be another (January 1995 became
// January 2023 that way). Each call takes day, month and year from the header it belongs to.
// The settings and list of month_and_year_end (above); tariff 1 weekdays 10:00-21:59, tariff 2
// weekends all day, none on weekday nights.
//
// new_year_1995 (Sat 30 Dec 95 to "Tue 2 Jan 96", a one-digit day with its year):
//   Sat 30 Dec 95 11:00:00 Hub   01:15 tariff 2: 82/30 -> 3 steps: 0.25 + 1.05 = 1.30
//   Sun 31 Dec 95 23:58:00 Norte 01:50 tariff 2: 117/90 -> 2 steps: 0.10 + 0.70 = 0.80
//   Mon 01 Jan 96 00:30:00 Hub   03:00 hour 00 (index 24) of a weekday: no tariff, 0.25
//   Mon 01 Jan 96 10:30:00 Norte 04:10 tariff 1: 257/45 -> 6 steps: 0.10 + 2.10 = 2.20
//   Tue  2 Jan 96 21:59:00 Hub   00:40 tariff 1: 47/60 -> 1 step: 0.25 + 0.35 = 0.60
//   Dec 1995: 2 calls, 3:05, 2.10, tax 0.336 -> 0.34, 2.436 -> 2.44; Jan 1996: 3 calls, 7:50,
//   3.05, tax 0.488 -> 0.49, 3.538 -> 3.54; totals 5 calls, 10:55, 5.15, 0.824 -> 0.82, 5.974 ->
//   5.97. Bars against 3.538: 2.436/3.538 = 0.689 -> 69 half cells (34 and a half).
// new_year_1999 (Thu 30 Dec 99 to "Mon 3 Jan 00"):
//   Thu 30 Dec 99 12:00:00 Hub   01:00 tariff 1: 67/60 -> 2 steps: 0.95
//   Fri 31 Dec 99 23:50:00 Norte 02:00 no tariff at 23 on a weekday: 0.10
//   Sat 01 Jan 00 00:10:00 Hub   01:30 tariff 2 (index 24): 97/30 -> 4 steps: 0.25 + 1.40 = 1.65
//   Sat 01 Jan 00 15:00:00 Norte 03:00 tariff 2: 187/90 -> 3 steps: 0.10 + 1.05 = 1.15
//   Mon  3 Jan 00 10:00:00 Hub   00:20 tariff 1: 27/60 -> 1 step: 0.60
//   Dec 1999: 2 calls, 3:00, 1.05, tax 0.168 -> 0.17, 1.218 -> 1.22; Jan 2000: 3 calls, 4:50,
//   3.40, 0.544 -> 0.54, 3.944 -> 3.94; totals 5 calls, 7:50, 4.45, 0.712 -> 0.71, 5.162 -> 5.16.
//   Bars against 3.944: 1.218/3.944 = 0.309 -> 31 half cells (15 and a half).
// costed_after_next_header (Tue 05 Nov 96, Wed 06 Nov 96): the call to Norte BBS begins at
// 23:58:00 under "Tue 05 Nov 96"; its block ends at the empty line before "Wed 06 Nov 96" and its
// summary after that header costs it. It keeps 05 Nov 1996 (its time 23:58 on a weekday has no
// tariff under either header's weekday: 0.10).
//   Tue 05 Nov 96 21:00:00 Hub   01:00 tariff 1: 67/60 -> 2 steps: 0.95
//   Tue 05 Nov 96 23:58:00 Norte 02:03 no tariff: 0.10
//   Wed 06 Nov 96 10:15:00 Hub   00:30 tariff 1: 37/60 -> 1 step: 0.60
//   Nov 1996: 3 calls, 3:33, 1.65, tax 0.264 -> 0.26, 1.914 -> 1.91.
// example_node_1995: the example node of examples/ (its log, settings and list), January 1995:
// the charges worked out by hand in tests/e2e/example_node.sh (7 calls, 12:06, 116.20, tax
// 18.59, 134.79), every call dated 5 to 8 January 1995.
struct YearFixture {
  const char* name;
  const char* shows;
  bool exampleNode;  // the node files come from examples/
};

class YearFixtureTest : public CallExportsTest, public testing::WithParamInterface<YearFixture> {};

TEST_P(YearFixtureTest, BillsEachCallInTheYearOfItsDateHeader) {
  const YearFixture& f = GetParam();
  SCOPED_TRACE(std::string(f.name) + ": " + f.shows);
  const fs::path source = exportFixture(f.name);
  const fs::path nodeFiles = f.exampleNode ? sourceRoot() / "examples" : source;
  for (const char* file : {"FD.LOG", "KAVIX.SYS", "KAVIX.CFG"}) fs::copy_file(nodeFiles / file, dir_ / file);
  setFixedNow(LocalMoment{2026, 12, 13, 13, 30, 0, 0});
  try {
    scanNode(true);
  } catch (const ProgramExit& e) {
    FAIL() << "the scan ended the program with status " << e.status << ": " << e.message;
  }
  const fs::path expected = source / "expected" / "english";
  for (const std::string& name : {std::string(MonthlyBillFileName), callExportName(testRun().settings.costsReportName)}) {
    SCOPED_TRACE(name);
    const std::string want = readFile(expected / name);
    ASSERT_FALSE(want.empty()) << expected / name;
    ASSERT_TRUE(fs::exists(dir_ / name));
    if (const std::string diff = firstDifferentLine(want, readFile(dir_ / name)); !diff.empty()) ADD_FAILURE() << diff;
  }
}

const YearFixture yearFixtures[] = {
    {"example_node_1995", "the example log is billed in January 1995", true},
    {"new_year_1995", "a log across New Year 1995/1996, in order", false},
    {"new_year_1999", "a log across New Year 1999/2000, in order", false},
    {"costed_after_next_header", "a call costed after the next day's header keeps its own date and year", false},
};

INSTANTIATE_TEST_SUITE_P(Years, YearFixtureTest, testing::ValuesIn(yearFixtures),
                         [](const testing::TestParamInfo<YearFixture>& info) { return std::string(info.param.name); });

// ---- Generated logs ----

const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const DayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

struct System {
  const char* node;
  const char* name;  // as the log writes it
};

// Five systems of the destination list and two that are not in it.
const System Systems[] = {
    {"2:343/0", "Hub Barcelona"}, {"2:341/5", "Norte BBS"},   {"2:346/5", "Valencia Sur"},
    {"2:344/3", "Archivo Libre"}, {"2:341/27", "La Taberna"}, {"2:345/9", "Stranger BBS"},
    {"2:347/1", "-=Ghost=- BBS"},
};

// The destination list: every price in whole cents.
const char* const GeneratedList =
    "%Hub_Barcelona   0.25  60  30\r\n"
    "%Norte_BBS       0.10  45  90\r\n"
    "%Valencia_Sur    1.35  30  60\r\n"
    "%Archivo_Libre   0.00  20  20\r\n"
    "%La_Taberna      0.85  120 0\r\n";

struct GeneratedLog {
  std::string bytes;
  // The ISO date and time of every call that is costed, in the log's order.
  std::vector<std::string> costedCalls;
};

struct Day {
  int year, month, day;
};

Day nextDay(Day d) {
  if (isValidDate(d.year, d.month, d.day + 1)) return {d.year, d.month, d.day + 1};
  if (d.month < 12) return {d.year, d.month + 1, 1};
  return {d.year + 1, 1, 1};
}

// A mailer log of `days` days from `first`: date headers (one-digit days in both forms),
// outbound calls costed at their summary, calls without a connection, inbound sessions, noise.
GeneratedLog generateLog(std::mt19937& rng, Day first, int days) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  GeneratedLog log;
  char line[160];
  auto add = [&](const char* text) { log.bytes += std::string(text) + "\r\n"; };
  auto clock = [](int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return std::string(text);
  };
  Day d = first;
  for (int n = 0; n < days; ++n, d = nextDay(d)) {
    const char* weekday = DayNames[weekdayOf(d.year, d.month, d.day) - 1];
    const bool oneDigitForm = d.day < 10 && pick(0, 1) == 0;
    std::snprintf(line, sizeof line, oneDigitForm ? "----------  %s %d %s %02d, FrontDoor 2.12" : "----------  %s %02d %s %02d, FrontDoor 2.12",
                  weekday, d.day, MonthNames[d.month - 1], d.year % 100);
    add("");
    add(line);
    int t = pick(0, 3600);
    const int events = pick(0, 5);
    for (int e = 0; e < events && t < 22 * 3600; ++e) {
      const System& s = Systems[pick(0, 6)];
      const int kind = pick(0, 9);
      const std::string at = clock(t);
      if (kind < 6) {
        const int duration = pick(0, 1500);
        std::snprintf(line, sizeof line, "+ %s  Calling %s, %s", at.c_str(), s.node, s.name);
        add(line);
        std::snprintf(line, sizeof line, "  %s  Connect 14400/ARQ", clock(t + 15).c_str());
        add(line);
        std::snprintf(line, sizeof line, "+ %s  %s, %s", clock(t + 17).c_str(), s.node, s.name);
        add(line);
        std::snprintf(line, sizeof line, "~ %s  SysOp: Some Body", clock(t + 17).c_str());
        add(line);
        std::snprintf(line, sizeof line, "~ %s  Using: FrontDoor 2.12", clock(t + 17).c_str());
        add(line);
        std::snprintf(line, sizeof line, "* %s  Sent C:\\FD\\OUT\\%08X.PKT; %db, %d CPS", clock(t + 20).c_str(),
                      pick(0, 0xFFFFFF), pick(1, 400000), pick(100, 1700));
        add(line);
        if (pick(0, 1)) {
          std::snprintf(line, sizeof line, "* %s  Rcvd C:\\FD\\IN\\%08X.MO1; %db, %d CPS", clock(t + 30).c_str(),
                        pick(0, 0xFFFFFF), pick(1, 400000), pick(100, 1700));
          add(line);
        }
        std::snprintf(line, sizeof line, "$ %s  Summary To %s, %02d:%02d, 1 file", clock(t + 17 + duration).c_str(), s.node,
                      duration / 60, duration % 60);
        add(line);
        add(("  " + clock(t + 18 + duration) + "  Hangup").c_str());
        char iso[32];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%s", d.year, d.month, d.day, at.c_str());
        log.costedCalls.push_back(iso);
        t += 18 + duration;
      } else if (kind < 8) {
        std::snprintf(line, sizeof line, "+ %s  Calling %s, %s", at.c_str(), s.node, s.name);
        add(line);
        std::snprintf(line, sizeof line, "! %s  No response", clock(t + 45).c_str());
        add(line);
        t += 45;
      } else {
        add(("  " + at + "  Ring").c_str());
        std::snprintf(line, sizeof line, "+ %s  %s, %s", clock(t + 4).c_str(), s.node, s.name);
        add(line);
        std::snprintf(line, sizeof line, "~ %s  SysOp: Some Body", clock(t + 4).c_str());
        add(line);
        std::snprintf(line, sizeof line, "* %s  Rcvd C:\\FD\\IN\\%08X.PKT; %db, %d CPS", clock(t + 10).c_str(),
                      pick(0, 0xFFFFFF), pick(1, 90000), pick(100, 1700));
        add(line);
        std::snprintf(line, sizeof line, "$ %s  Summary From %s, 00:46, 1 file", clock(t + 50).c_str(), s.node);
        add(line);
        t += 50;
      }
      t += pick(60, 4 * 3600);
      if (pick(0, 3) == 0) add(("= " + clock(t) + "  Noise that no recogniser takes").c_str());
    }
  }
  return log;
}

// A field of a fixed-width line, without the spaces around it.
std::string field(const std::string& line, std::size_t from, std::size_t length) {
  std::string text = line.substr(from, length);
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// Cents of a money text "1234.56".
std::int64_t centsOfText(const std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot + 3 != text.size()) {
    ADD_FAILURE() << "not a money text: \"" << text << "\"";
    return -1;
  }
  return std::stoll(text.substr(0, dot)) * 100 + std::stoll(text.substr(dot + 1));
}

// Seconds of a time text "m:s" or "m:ss".
std::int64_t secondsOfText(const std::string& text) {
  const std::size_t colon = text.find(':');
  return std::stoll(text.substr(0, colon)) * 60 + std::stoll(text.substr(colon + 1));
}

// A CSV text's records, read by the rules of RFC 4180 (quoted fields, doubled quotes, CR LF).
std::vector<std::vector<std::string>> csvRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') records.back().back() += '"', ++i;
      else if (c == '"') quoted = false;
      else records.back().back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      records.emplace_back(1);
    } else {
      records.back().back() += c;
    }
  }
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

struct CostsReport {
  std::vector<std::string> callLines;  // 77 characters each
  std::string totalCharge, totalTime, tax, totalWithTax;
};

CostsReport readCostsReport(const std::string& bytes) {
  CostsReport r;
  const std::vector<std::string> lines = splitLines(bytes);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind("---------------  ", 0) != 0) ++i;
  for (++i; i < lines.size() && lines[i].rfind(std::string(77, '-'), 0) != 0; ++i) r.callLines.push_back(lines[i].substr(0, 77));
  if (i + 3 >= lines.size()) {
    ADD_FAILURE() << "the costs report has no totals section";
    return r;
  }
  r.totalTime = field(lines[i + 1], 60, 8);
  r.totalCharge = field(lines[i + 1], 68, 9);
  r.tax = field(lines[i + 2], 30, 47);
  r.totalWithTax = field(lines[i + 3], 34, 43);
  return r;
}

struct BillRow {
  std::string month, calls, time, charge, tax, total;
};

BillRow billRow(const std::string& line) {
  return {field(line, 0, 8), field(line, 10, 8), field(line, 20, 8), field(line, 30, 13), field(line, 45, 13), field(line, 60, 13)};
}

class GeneratedLogTest : public CallExportsTest {};

TEST_F(GeneratedLogTest, BillPageAndExportAgreeWithTheCostsReportToTheCent) {
  // Money shows its cents only when no amount carries into the whole part from 95 cents; the
  // check of the printed monthly charges against the printed total needs that rule.
  const bool moneyShowsItsCents = formatMoney(12.96, 0) == "12.96";
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    restart();
    std::mt19937 rng(seed);
    testRun().settings.english = true;
    testRun().settings.stepPrice = 0.07;
    testRun().settings.secondsToConnect = 7;
    testRun().settings.taxPercent = 16;
    testRun().settings.tariffCount = 2;
    // Tariff 1 every hour of the weekdays, tariff 2 the weekend's 08:00-20:59; weekend nights
    // under none.
    for (int day = 1; day <= 7; ++day) {
      TariffDayEntry& e = testRun().settings.tariffs.at(day <= 5 ? 1 : 2, day);
      if (day <= 5) e.hourMask[0] = e.hourMask[1] = e.hourMask[2] = 0xFF;
      else e.hourMask[0] = 0x01, e.hourMask[1] = 0xFF, e.hourMask[2] = 0xF0;
      e.marker = MarkerUsed;
    }
    testRun().settings.costsReportName = "COSTS.KVX";
    writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
    writeFile(dir_ / "KAVIX.CFG", GeneratedList);
    // From late summer 1994 into spring 1995: months of two years, New Year in between.
    const Day first{1994, 8 + static_cast<int>(seed % 3), 1 + static_cast<int>(seed * 7 % 28)};
    const GeneratedLog log = generateLog(rng, first, 150 + static_cast<int>(seed) * 5);
    writeFile(dir_ / "FD.LOG", log.bytes);
    scanNode(true);

    const CostsReport costs = readCostsReport(readFile(dir_ / "COSTS.KVX"));
    ASSERT_EQ(costs.callLines.size(), log.costedCalls.size());
    const auto rows = csvRecords(readFile(dir_ / "COSTS.CSV"));
    ASSERT_EQ(rows.size(), costs.callLines.size() + 1);
    EXPECT_EQ(rows[0].size(), 9u);

    // Each row is its costs report line; its month's sums are gathered from the rows.
    struct MonthFigures {
      std::int64_t calls = 0, cents = 0, seconds = 0;
    };
    std::int64_t cents = 0, seconds = 0;
    std::vector<std::string> months;  // "1994-12", in the order of the rows
    std::map<std::string, MonthFigures> monthSums;
    for (std::size_t i = 0; i < costs.callLines.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      const std::vector<std::string>& row = rows[i + 1];
      const std::string& line = costs.callLines[i];
      ASSERT_EQ(row.size(), 9u);
      EXPECT_EQ(row[0], log.costedCalls[i]);
      const std::string& iso = row[0];
      const int month = std::stoi(iso.substr(5, 2));
      EXPECT_EQ(iso.substr(8, 2) + " " + MonthNames[month - 1] + " " + iso.substr(11, 8), line.substr(0, 15));
      EXPECT_EQ(row[1], field(line, 17, 25));
      EXPECT_EQ(row[4], field(line, 43, 8));
      EXPECT_EQ(row[5], field(line, 52, 8));
      EXPECT_EQ(std::stoll(row[6]), secondsOfText(field(line, 61, 7)));
      EXPECT_EQ(formatMoney(centsOfText(row[8]) / 100.0, 8), line.substr(69, 8));
      const bool listed = row[3] != "0";
      EXPECT_EQ(listed, row[2] != "Stranger BBS" && row[2] != "'-=Ghost=- BBS") << row[2];
      if (!listed) {
        EXPECT_EQ(row[8], "0.00");
        EXPECT_EQ(row[7], "0");
      }
      cents += centsOfText(row[8]);
      seconds += std::stoll(row[6]);
      const std::string key = iso.substr(0, 7);
      if (months.empty() || months.back() != key) months.push_back(key);
      MonthFigures& figures = monthSums[key];
      figures.calls += 1;
      figures.cents += centsOfText(row[8]);
      figures.seconds += std::stoll(row[6]);
    }
    EXPECT_EQ(formatMoney(cents / 100.0, 0), costs.totalCharge);
    EXPECT_EQ(seconds, secondsOfText(costs.totalTime));
    EXPECT_GE(months.size(), 5u);
    EXPECT_EQ(months.size(), monthSums.size()) << "the export's dates are not in order";

    // The bill: one row per month in order, each the sum of its calls; its totals the costs
    // report's.
    const std::vector<std::string> bill = splitLines(readFile(dir_ / "MONTHLY.KVX"));
    std::size_t at = 0;
    while (at < bill.size() && bill[at].rfind("--------  ", 0) != 0) ++at;
    ASSERT_LT(at + months.size() + 2, bill.size());
    std::int64_t printedCents = 0;
    for (std::size_t m = 0; m < months.size(); ++m) {
      const BillRow row = billRow(bill[at + 1 + m]);
      const std::string& key = months[m];
      SCOPED_TRACE(key);
      EXPECT_EQ(row.month, std::string(MonthNames[std::stoi(key.substr(5)) - 1]) + " " + key.substr(0, 4));
      EXPECT_EQ(row.calls, std::to_string(monthSums[key].calls));
      EXPECT_EQ(secondsOfText(row.time), monthSums[key].seconds);
      const double charge = monthSums[key].cents / 100.0;
      EXPECT_EQ(row.charge, formatMoney(charge, 0));
      EXPECT_EQ(row.tax, formatMoney(charge * 16 / 100, 0));
      EXPECT_EQ(row.total, formatMoney(charge + charge * 16 / 100, 0));
      printedCents += centsOfText(row.charge);
    }
    ASSERT_EQ(bill[at + 1 + months.size()], std::string(73, '-') + "\r\n");
    const BillRow total = billRow(bill[at + 2 + months.size()]);
    EXPECT_EQ(total.month, "Total");
    EXPECT_EQ(total.calls, std::to_string(costs.callLines.size()));
    EXPECT_EQ(secondsOfText(total.time), secondsOfText(costs.totalTime));
    EXPECT_EQ(total.charge, costs.totalCharge);
    EXPECT_EQ(total.tax, costs.tax);
    EXPECT_EQ(total.total, costs.totalWithTax);
    if (moneyShowsItsCents) {
      EXPECT_EQ(printedCents, centsOfText(costs.totalCharge));
    }

    // The page: its totals the costs report's, its table of the months the bill's rows, and one
    // bar for every month with a charge.
    const std::string page = readFile(dir_ / "MONTHLY.HTM");
    auto pageTotal = [&](const std::string& id) {
      std::smatch m;
      const std::regex tile("<dd id=\"" + id + "\">([^<]*)</dd>");
      return std::regex_search(page, m, tile) ? m[1].str() : "(no " + id + ")";
    };
    EXPECT_EQ(pageTotal("total-calls"), std::to_string(costs.callLines.size()));
    EXPECT_EQ(secondsOfText(pageTotal("total-time")), secondsOfText(costs.totalTime));
    EXPECT_EQ(pageTotal("total-charge"), costs.totalCharge);
    EXPECT_EQ(pageTotal("total-tax"), costs.tax);
    EXPECT_EQ(pageTotal("total-with-tax"), costs.totalWithTax);
    const std::size_t tableStart = page.find("<table id=\"months-table\">");
    ASSERT_NE(tableStart, std::string::npos);
    const std::string table = page.substr(tableStart, page.find("</table>", tableStart) - tableStart);
    const std::regex cells("<tr><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>");
    std::size_t m = 0;
    std::size_t charged = 0;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), cells); it != std::sregex_iterator(); ++it, ++m) {
      ASSERT_LT(m, months.size());
      const BillRow row = billRow(bill[at + 1 + m]);
      EXPECT_EQ((*it)[1].str(), row.month);
      EXPECT_EQ((*it)[2].str(), row.calls);
      EXPECT_EQ((*it)[3].str(), row.time);
      EXPECT_EQ((*it)[4].str(), row.charge);
      EXPECT_EQ((*it)[5].str(), row.tax);
      EXPECT_EQ((*it)[6].str(), row.total);
      if (monthSums[months[m]].cents > 0) ++charged;
    }
    EXPECT_EQ(m, months.size());
    const std::size_t chartStart = page.find("<svg id=\"months-chart\"");
    ASSERT_NE(chartStart, std::string::npos);
    const std::string chart = page.substr(chartStart, page.find("</svg>", chartStart) - chartStart);
    std::size_t bars = 0;
    for (std::size_t p = chart.find("<rect class=\"bar\""); p != std::string::npos; p = chart.find("<rect class=\"bar\"", p + 1))
      ++bars;
    EXPECT_EQ(bars, charged);
  }
}

// ---- Replaced only when complete; never over a report or beside a device ----

class CallExportsFilesTest : public CallExportsTest {
 protected:
  void SetUp() override {
    CallExportsTest::SetUp();
    prepareNode();
  }

  // English, one tariff all day, step price 5, 7 seconds to connect; one listed system called
  // and one that is not.
  void prepareNode() {
    testRun().settings.english = true;
    testRun().settings.secondsToConnect = 7;
    testRun().settings.tariffCount = 1;
    testRun().settings.stepPrice = 5;
    tariffAllDay(1);
    writeFile(dir_ / "KAVIX.CFG", "%The_Big_BBS 10 30\r\n");
    writeFile(dir_ / "FD.LOG",
              "----------  Mon 02 Jan 95, FrontDoor 2.12\r\n"
              "+ 10:00:05  Calling 2:341/14, The Big BBS\r\n"
              "+ 10:00:30  2:341/14, The Big BBS\r\n"
              "~ 10:00:30  SysOp: Juan Perez\r\n"
              "~ 10:00:30  Using: FrontDoor 2.12\r\n"
              "$ 10:01:20  Summary To 2:341/14, 01:15, 1 file\r\n"
              "+ 11:00:05  Calling 2:341/99, Unknown BBS\r\n"
              "+ 11:00:30  2:341/99, Unknown BBS\r\n"
              "~ 11:00:30  SysOp: Somebody\r\n"
              "~ 11:00:30  Using: Opus 1.10\r\n"
              "$ 11:01:20  Summary To 2:341/99, 00:40, 1 file\r\n");
  }

  void scanWithReports(const std::string& costs, const std::string& outbound = "FILEO.KVX",
                       const std::string& inbound = "FILEI.KVX") {
    testRun().settings.costsReportName = costs;
    testRun().settings.outboundReportName = outbound;
    testRun().settings.inboundReportName = inbound;
    writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
    scanNode(true);
  }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CallExportsFilesTest, AScanThatEndsEarlyLeavesTheLastBillAndExportWhole) {
  writeFile(dir_ / "MONTHLY.KVX", "last month's bill\r\n");
  writeFile(dir_ / "MONTHLY.HTM", "last month's page\r\n");
  writeFile(dir_ / "COSTS.CSV", "last export\r\n");
  // The program ends while the second call is being costed (a fatal error, Ctrl-Break).
  testRun().unknownDestination = [](const SystemSettings&, const RunOptions&, DestinationList&,
                                                  std::string_view, std::string_view) -> int { endProgram(3); };
  testRun().settings.costsReportName = "COSTS.KVX";
  writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
  scantest::readNode(testRun());
  testRun().options.costsReportEnabled = true;
  createReportOutput(costsReportOutput());
  openScanHistory(history_, testRun().options);
  EXPECT_THROW(scanMailerLog(testRun(), history_, totals_), ProgramExit);
  // What the end of the program does with files still being written (the scan's own files went
  // with the scan when the program's end unwound it).
  resetReportOutputs();
  EXPECT_EQ(readFile(dir_ / "MONTHLY.KVX"), "last month's bill\r\n");
  EXPECT_EQ(readFile(dir_ / "MONTHLY.HTM"), "last month's page\r\n");
  EXPECT_EQ(readFile(dir_ / "COSTS.CSV"), "last export\r\n");
  for (const std::string& name : files()) EXPECT_EQ(name.find(".KVX."), std::string::npos) << name << " was left behind";
  for (const std::string& name : files()) EXPECT_EQ(name.find(".HTM."), std::string::npos) << name << " was left behind";
  for (const std::string& name : files()) EXPECT_EQ(name.find(".CSV."), std::string::npos) << name << " was left behind";
}

TEST_F(CallExportsFilesTest, ACompleteScanReplacesAllThree) {
  writeFile(dir_ / "MONTHLY.KVX", "last month's bill\r\n");
  writeFile(dir_ / "MONTHLY.HTM", "last month's page\r\n");
  writeFile(dir_ / "Costs.CSV", "last export\r\n");
  scanWithReports("Costs.KVX");
  EXPECT_NE(readFile(dir_ / "MONTHLY.KVX").find("Jan 1995         2      1:55"), std::string::npos)
      << readFile(dir_ / "MONTHLY.KVX");
  EXPECT_EQ(readFile(dir_ / "Costs.CSV"),
            "Date/Time,Net/Node,System,Destination,Sent,Received,Seconds,Tariff,Charge\r\n"
            "1995-01-02T10:00:05,\"2:341/14\",\"The Big BBS\",1,0,0,75,1,25.00\r\n"
            "1995-01-02T11:00:05,\"2:341/99\",\"Unknown BBS\",0,0,0,40,0,0.00\r\n");
  // The page: the costs report's totals (two calls, 1:55, 25.00), The Big BBS in the systems.
  const std::string page = readFile(dir_ / "MONTHLY.HTM");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n<html lang=\"en\">", 0), 0u) << page.substr(0, 80);
  for (const char* figure : {"<dd id=\"total-calls\">2</dd>", "<dd id=\"total-time\">1:55</dd>",
                             "<dd id=\"total-charge\">25.00</dd>", "<td class=\"name\">The Big BBS</td>"})
    EXPECT_NE(page.find(figure), std::string::npos) << figure;
}

TEST_F(CallExportsFilesTest, NoReportIsOverwrittenAndNothingIsWrittenBesideADevice) {
  struct Case {
    const char* costs;
    const char* outbound;
    const char* inbound;
    std::vector<std::string> written;  // the files of the directory after the scan, sorted
  };
  const Case cases[] = {
      // The costs report under the bill's name keeps it; the export and the page are still written.
      {"monthly.kvx", "FILEO.KVX", "FILEI.KVX", {"FILEI.KVX", "FILEO.KVX", "MONTHLY.HTM", "monthly.CSV", "monthly.kvx"}},
      // A costs report with the extension .CSV: no export over it.
      {"REPORT.CSV", "FILEO.KVX", "FILEI.KVX", {"FILEI.KVX", "FILEO.KVX", "MONTHLY.HTM", "MONTHLY.KVX", "REPORT.CSV"}},
      // A calls report under either name.
      {"COSTS.KVX", "Monthly.Kvx", "COSTS.csv", {"COSTS.KVX", "COSTS.csv", "MONTHLY.HTM", "Monthly.Kvx"}},
      // A report under the page's name, in any case: no page over it.
      {"Monthly.htm", "FILEO.KVX", "FILEI.KVX", {"FILEI.KVX", "FILEO.KVX", "MONTHLY.KVX", "Monthly.CSV", "Monthly.htm"}},
      {"COSTS.KVX", "FILEO.KVX", "monthly.HTM", {"COSTS.CSV", "COSTS.KVX", "FILEO.KVX", "MONTHLY.KVX", "monthly.HTM"}},
      // A costs report without an extension gets one for the export.
      {"COSTS", "FILEO.KVX", "FILEI.KVX", {"COSTS", "COSTS.CSV", "FILEI.KVX", "FILEO.KVX", "MONTHLY.HTM", "MONTHLY.KVX"}},
      // A device: nothing beside it.
      {"/dev/null", "FILEO.KVX", "FILEI.KVX", {"FILEI.KVX", "FILEO.KVX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.costs);
    restart();
    prepareNode();
    scanWithReports(c.costs, c.outbound, c.inbound);
    // The call lists are written after the scan, as the driver does.
    writeCallLists({.cursorRow = 1, .taxPercent = testRun().settings.taxPercent, .chargeTotal = totals_.grandTotal}, sources());
    std::vector<std::string> names;
    for (const std::string& name : files())
      if (name != "FD.LOG" && name != "KAVIX.SYS" && name != "KAVIX.CFG" && name.rfind("KAVIX", 0) != 0)
        names.push_back(name);
    EXPECT_EQ(names, c.written);
    // Each report is what its name says.
    if (c.costs[0] != '/') {
      EXPECT_NE(readFile(dir_ / c.costs).find("   Date/Time"), std::string::npos);
    }
    EXPECT_NE(readFile(dir_ / c.outbound).find("Outbound calls"), std::string::npos);
    EXPECT_NE(readFile(dir_ / c.inbound).find("Inbound calls"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists("/dev/MONTHLY.KVX"));
  EXPECT_FALSE(fs::exists("/dev/MONTHLY.HTM"));
  EXPECT_FALSE(fs::exists("/dev/null.CSV"));
}

TEST_F(CallExportsFilesTest, NothingIsWrittenWhenTheReportGoesToTheScreen) {
  testRun().settings.costsReportName = "COSTS.KVX";
  writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
  scantest::readNode(testRun());
  testRun().options.costsReportEnabled = false;
  openScanHistory(history_, testRun().options);
  scanMailerLog(testRun(), history_, totals_);
  EXPECT_FALSE(fs::exists(dir_ / "MONTHLY.KVX"));
  EXPECT_FALSE(fs::exists(dir_ / "MONTHLY.HTM"));
  EXPECT_FALSE(fs::exists(dir_ / "COSTS.CSV"));
}

TEST_F(CallExportsFilesTest, ALogWithoutCostedCallsGivesAnEmptyBillAndAHeaderRow) {
  writeFile(dir_ / "FD.LOG", "----------  Mon 02 Jan 95, FrontDoor 2.12\r\n= 10:00:00  nothing happened\r\n");
  scanWithReports("COSTS.KVX");
  EXPECT_EQ(readFile(dir_ / "COSTS.CSV"), std::string(callExportHeader(true)) + "\r\n");
  const std::string bill = readFile(dir_ / "MONTHLY.KVX");
  const std::string rule = "--------  --------  --------  -------------  -------------  -------------\r\n";
  EXPECT_NE(bill.find(rule + std::string(73, '-') + "\r\n" +
                      "Total            0      0:00           0.00           0.00           0.00\r\n\r\n" +
                      "Charge with tax per month\r\n\r\n\f\r\n"),
            std::string::npos)
      << bill;
}

}  // namespace
}  // namespace kavix
