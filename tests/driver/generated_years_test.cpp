// Generated logs of any year from 1980 to 2079 (tests/support/log_generator.h: New Year, 1999
// into 2000, malformed date headers, files without an extension or with a short one, transfers
// without a readable CPS figure), each costed by one whole automatic run (`kavix /A`) with the
// costs report, the monthly bill, the export and the call lists, "today" either long after the
// log or on its last day:
// - every costed call is billed under the date of the date header it belongs to: the export's
//   rows carry the generator's dates, in the order of the log, and the bill's months follow each
//   other in time;
// - every transferred file is in the history: the byte totals of the outbound call list equal
//   those of the costs report's Total line, which equal the sums of the export's columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/log_generator.h"
#include "support/text_compare.h"

namespace kavix {
namespace {

using drivertest::DriverTest;
using testsupport::splitLines;

// The words of a line (split at spaces, line end removed).
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The first line that begins with `prefix`; empty when none.
std::string lineStartingWith(const std::string& text, const std::string& prefix) {
  for (const std::string& line : splitLines(text))
    if (line.rfind(prefix, 0) == 0) return line;
  return {};
}

// The export's rows (RFC 4180 as the export writes it: no line break inside a field).
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (std::string line : splitLines(text)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted) {
        if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
        else if (c == '"') quoted = false;
        else fields.back() += c;
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    rows.push_back(fields);
  }
  return rows;
}

std::string isoDate(const LocalMoment& m) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", m.year, m.month, m.day, m.hour, m.minute, m.second);
  return text;
}

class GeneratedYearsTest : public DriverTest {};

TEST_F(GeneratedYearsTest, CallsAreBilledInTheirHeadersYearsAndEveryFileIsInTheCallLists) {
  const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int crossedCentury = 0;
  long records = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    testsupport::LogShape shape;
    shape.days = 3 + static_cast<int>(seed % 5);
    shape.sessionsPerDay = 4 + static_cast<int>(seed % 4);
    shape.crossNewYear = seed % 3 == 0;
    shape.malformedHeaders = seed % 4 != 0;
    shape.firstYear = 1980 + static_cast<int>((seed * 53) % 99);
    if (seed % 10 == 3) shape.firstYear = 1999;  // 1999 into 2000
    testsupport::LogGenerator generator(seed);
    const testsupport::GeneratedLog log = generator.generate(shape);

    // A fresh node: English, one tariff every hour, the reports COSTS.KVX, FILEO.KVX, FILEI.KVX.
    drivertest::resetProgramState();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry.path());
    LocalMoment now = log.lastDay;
    now.hour = 23;
    if (seed % 2 == 0) now = LocalMoment{2026, 12, 13, 12, 0, 0, 0};
    setFixedNow(now);
    dir.write("KAVIX.SYS", drivertest::nodeSettings());
    dir.write("KAVIX.CFG", "%The_Big_BBS 10 30\r\n%Sur_Point 2.5 60\r\n%Caller_BBS 0 60\r\n%Norte_BBS 0 60\r\n");
    dir.write("FD.LOG", log.bytes());
    ASSERT_EQ(runWith({"/A"}), 0);

    // The export: one row per costed call, dated as the generator says.
    const auto rows = csvRows(file("COSTS.CSV"));
    ASSERT_EQ(rows.size(), log.costedCalls.size() + 1);
    long long exportSent = 0, exportReceived = 0;
    std::string lastDate;
    std::vector<std::string> months;
    for (std::size_t i = 0; i < log.costedCalls.size(); ++i) {
      LocalMoment expected = log.costedCalls[i];
      if (expected.year == 0) expected.year = now.year, expected.month = now.month, expected.day = now.day;
      const std::vector<std::string>& row = rows[i + 1];
      ASSERT_EQ(row.size(), 9u);
      EXPECT_EQ(row[0], isoDate(expected)) << "call " << i + 1;
      EXPECT_GE(row[0].substr(0, 10), lastDate) << "call " << i + 1 << " is dated before the one above it";
      lastDate = row[0].substr(0, 10);
      const std::string month = std::string(monthNames[expected.month - 1]) + " " + std::to_string(expected.year);
      if (months.empty() || months.back() != month) months.push_back(month);
      if (expected.year == 2000 && expected.month == 1) ++crossedCentury;
      exportSent += std::stoll(row[4]);
      exportReceived += std::stoll(row[5]);
    }

    // The bill: the months in that order.
    const std::vector<std::string> bill = splitLines(file("MONTHLY.KVX"));
    std::size_t at = 0;
    while (at < bill.size() && bill[at].rfind("--------  ", 0) != 0) ++at;
    ASSERT_LT(at + months.size(), bill.size());
    for (std::size_t m = 0; m < months.size(); ++m) EXPECT_EQ(bill[at + 1 + m].substr(0, 8), months[m]);

    // The byte totals: costs report, export and outbound call list agree.
    const std::vector<std::string> total = words(lineStartingWith(file("COSTS.KVX"), "                 Total"));
    ASSERT_EQ(total.size(), 5u);
    EXPECT_EQ(std::stoll(total[1]), exportSent);
    EXPECT_EQ(std::stoll(total[2]), exportReceived);
    const std::string lists = file("FILEO.KVX");
    const std::vector<std::string> listTotal = words(lineStartingWith(lists, "Total "));
    ASSERT_EQ(listTotal.size(), 7u) << lists;
    EXPECT_EQ(listTotal[4], total[1]) << "bytes sent: call list and costs report";
    EXPECT_EQ(listTotal[5], total[2]) << "bytes received: call list and costs report";
    const std::vector<std::string> files = words(lineStartingWith(lists, "Files: "));
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(std::stoll(files[3]), std::stoll(total[1]) + std::stoll(total[2]));
    records += std::stol(files[1]);
    if (HasFailure()) break;
  }
  EXPECT_GT(crossedCentury, 0) << "no log ran into January 2000";
  EXPECT_GT(records, 1000);
}

}  // namespace
}  // namespace kavix
