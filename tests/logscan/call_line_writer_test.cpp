// The costs report's call line written into a buffer against callLineText, which builds it as a
// string: both variants, with and without the report's safe form of the log's texts, and both from
// one writing, on a table of calls and on random ones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "logscan/call_line_writer.h"
#include "logscan/report_body.h"
#include "records/text_helpers.h"

namespace kavix {
namespace {

// The line written into a buffer of `room` bytes: with room for the longest line it goes in
// without a check per field, with less through the writer's checks.
std::string written(const CallRecord& call, double charge, bool report, bool safe, std::size_t room) {
  char buffer[CallLineCapacity];
  TextWriter out(buffer, room);
  writeCallLineText(out, call, charge, report, safe);
  EXPECT_FALSE(out.cut);
  return std::string(out.text());
}

// Both variants from one writing, into writers with room for the longest line and with less.
void expectSameVariants(const CallRecord& call, double charge) {
  CallLineFigures figures;
  makeCallLineFigures(figures, call.bytesSent, call.bytesReceived, charge);
  for (const std::size_t room : {CallLineCapacity, CallLineCapacity - 1}) {
    char screenBuffer[CallLineCapacity];
    char reportBuffer[CallLineCapacity];
    TextWriter screen(screenBuffer, room);
    TextWriter report(reportBuffer, CallLineCapacity);
    writeCallLineVariants(screen, report, call, figures);
    ASSERT_EQ(std::string(screen.text()), callLineText(call, charge, false)) << "room " << room << ", charge " << charge;
    ASSERT_EQ(std::string(report.text()), callLineText(call, charge, true)) << "room " << room << ", charge " << charge;
  }
}

void expectSameLines(const CallRecord& call, double charge) {
  expectSameVariants(call, charge);
  for (const bool report : {false, true}) {
    const std::string line = callLineText(call, charge, report);
    ASSERT_EQ(written(call, charge, report, false, CallLineCapacity), line) << "report " << report << ", charge " << charge;
    ASSERT_EQ(written(call, charge, report, true, CallLineCapacity), reportSafeText(line)) << "report " << report;
    if (line.size() + 4 >= CallLineCapacity) continue;  // the checked way needs room for the line before it is fitted
    ASSERT_EQ(written(call, charge, report, false, CallLineCapacity - 1), line) << "report " << report;
    ASSERT_EQ(written(call, charge, report, true, CallLineCapacity - 1), reportSafeText(line)) << "report " << report;
  }
}

CallRecord call(std::string dateTime, std::string node, std::int64_t sent, std::int64_t received,
                std::string duration) {
  CallRecord c;
  c.dateTime = std::move(dateTime);
  c.remoteNode = std::move(node);
  c.bytesSent = sent;
  c.bytesReceived = received;
  c.duration = std::move(duration);
  return c;
}

TEST(CallLineWriter, WritesTheLinesCallLineTextBuilds) {
  const std::vector<std::pair<CallRecord, double>> cases = {
      {call("02 Jan 10:00:05", "2:341/14", 12345, 20480, "01:15"), 25},
      {call("02 Jan 10:00:05", "2:341/14", 0, 0, " 0:40"), 0},
      {call("3 Jan  09:05:00", "2:341/14.1", 1992, 1992, "00:04"), 12.995},
      {call("", "", 0, 0, ""), -3},
      {call("02 Jan 10:00:05", std::string(25, 'N'), 2147483647, -2147483647 - 1, "99:59"), 1e17},
      {call("02\x01Jan\x7F" "10:00:05", "2:341/\x1D" "14", 5, 6, "1\x00:5"), 1e300},
      {call("02 Jan 10:00:05", "\xA4\xFF\x80", 123456789, 12, "12345"), std::numeric_limits<double>::quiet_NaN()},
      // Figures wider than their columns, each kept apart from the one before; the screen's line
      // fitted to its 76 characters.
      {call("02 Jan 10:00:05", "2:341/14", 12345678, 87654321, "01:15"), 25},
      {call("02 Jan 10:00:05", std::string(25, 'N'), 9223372036854775807, 4294967296, "1234:05"), 123456789},
      {call("02 Jan 10:00:05", "2:341/14", -9223372036854775807 - 1, 1, "123456789"), 1e15},
      {call("02 Jan 10:00:05", "2:341/14\x01", 99999999, 99999999, "\x01\x02\x03\x04\x05\x06\x07"), 99999.99},
  };
  for (const auto& [c, charge] : cases) expectSameLines(c, charge);
}

TEST(CallLineWriter, WritesTheLinesCallLineTextBuildsForRandomCalls) {
  std::mt19937 rng(1995);
  auto text = [&](std::size_t longest) {
    std::string t(rng() % (longest + 1), ' ');
    for (char& c : t) c = rng() % 8 == 0 ? static_cast<char>(rng() % 256) : static_cast<char>(' ' + rng() % 95);
    return t;
  };
  std::uniform_real_distribution<double> money(0, 1000);
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t wide = static_cast<std::int64_t>(std::uint64_t{rng()} << 32 | rng());
    const CallRecord c = call(text(DateTimeLength), text(RemoteNodeLength), static_cast<std::int32_t>(rng()),
                              i % 5 == 0 ? wide >> (rng() % 64) : static_cast<std::int32_t>(rng() >> (rng() % 32)),
                              text(DurationLength + 2));
    double charge = money(rng);
    if (i % 10 == 0) charge = std::round(charge * 1000) / 1000;
    if (i % 97 == 0) charge = std::ldexp(charge, static_cast<int>(rng() % 900));
    expectSameLines(c, charge);
  }
}

}  // namespace
}  // namespace kavix
