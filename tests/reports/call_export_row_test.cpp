// Rows of the export written into a buffer, against buildCallExportRow, which builds them as a
// string, on tables and random calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/text_helpers.h"
#include "records/text_writer.h"
#include "reports/call_export.h"
#include "reports/call_export_row.h"

namespace kavix {
namespace {

void expectSameRow(const CostedCall& call) {
  std::string row;
  buildCallExportRow(row, call);
  std::vector<char> buffer(callExportRowRoom(call));
  TextWriter out(buffer.data(), buffer.size());
  writeCallExportRow(out, call);
  ASSERT_FALSE(out.cut);
  ASSERT_EQ(std::string(out.text()), row);
  // The same call with the texts of its bytes and charge as the costs report prints them: the
  // row does not change (a charge too large for the export's cents is written as the export
  // writes it).
  const std::string sent = std::to_string(call.bytesSent);
  const std::string received = std::to_string(call.bytesReceived);
  const std::string charge = formatMoney(call.charge, 0);
  CostedCall printed = call;
  printed.sentText = sent;
  printed.receivedText = received;
  printed.chargeText = charge;
  TextWriter again(buffer.data(), buffer.size());
  writeCallExportRow(again, printed);
  ASSERT_FALSE(again.cut);
  ASSERT_EQ(std::string(again.text()), row) << "with the report's texts";
}

// In a buffer too small for it, the row is cut where the buffer ends, never written past it.
void expectRowCutToTheRoom(const CostedCall& call) {
  std::string row;
  buildCallExportRow(row, call);
  for (std::size_t room = 0; room <= row.size() + 1; ++room) {
    std::vector<char> buffer(room + 8, '#');
    TextWriter out(buffer.data(), room);
    writeCallExportRow(out, call);
    ASSERT_EQ(out.cut, room < row.size()) << "room " << room;
    ASSERT_EQ(std::string(out.text()), row.substr(0, room)) << "room " << room;
    ASSERT_EQ(std::string(buffer.data() + room, 8), "########") << "room " << room;
  }
}

TEST(CallExportRow, WritesTheRowsBuildCallExportRowBuilds) {
  CostedCall usual;
  usual.date.year = 1995, usual.date.month = 1, usual.date.day = 2, usual.hour = 10, usual.minute = 0, usual.second = 5;
  usual.node = "2:341/14", usual.name = "The Big BBS";
  usual.destination = 1, usual.bytesSent = 12345, usual.bytesReceived = 20480, usual.seconds = 75, usual.tariff = 1;
  usual.charge = 25;
  std::vector<CostedCall> cases(12, usual);
  cases[1].name = "=SUM(A1)";
  cases[2].name = "Say \"hi\", \"bye\"";
  cases[3].node = "+34", cases[3].name = "-x";
  cases[4].name = "\t@\r\n\x01\x7F\xFF\xA4\x80\xDB";
  cases[5].name = "", cases[5].node = "";
  cases[6].charge = 12.995;
  cases[7].charge = 1e300;
  cases.push_back(usual);
  cases.back().charge = 9999999999999999.5;  // the longest money text the export takes as it is
  cases.push_back(usual);
  cases.back().charge = 12345678901234567.0;  // one digit more: the export's own figure
  cases.push_back(usual);
  cases.back().charge = 95000000000000000.0;  // beyond the export's cents
  cases[8].charge = -5;
  cases[9].date.year = 2107, cases[9].date.month = 12, cases[9].date.day = 31, cases[9].hour = 23, cases[9].minute = 59;
  cases[10].bytesSent = std::numeric_limits<std::int32_t>::min();
  cases[10].seconds = std::numeric_limits<std::int64_t>::max();
  cases[11].date.month = -3, cases[11].date.day = 123, cases[11].hour = -1;  // what the row does with figures out of range
  // Figures of four digits or fewer are written digit by digit, longer and negative ones by the
  // general rule: both sides of each limit.
  for (const std::int64_t figure : {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 12345, -1, -10000}) {
    CostedCall c = usual;
    c.date.year = static_cast<int>(figure);
    c.destination = static_cast<int>(figure);
    c.tariff = static_cast<int>(figure);
    c.seconds = figure;
    cases.push_back(c);
  }
  for (const CostedCall& c : cases) {
    expectSameRow(c);
    expectRowCutToTheRoom(c);
  }
}

// A name of printable ASCII is copied as it is; one byte that needs its UTF-8 form or a doubled
// quote, at any place of the name (any byte of an eight-byte word, of the last short one, or of
// the last eight read again), sends the whole field the long way. Bytes on both sides of each
// limit, names of every length up to three words and two more.
TEST(CallExportRow, ANameIsCopiedAsItIsOnlyWhenNoByteNeedsEscaping) {
  CostedCall call;
  call.node = "2:341/14";
  const std::string plain = "The Big BBS of Calle Mayor";  // 26 characters: three words and two more
  const char edges[] = {'\x00', '\x1F', ' ', '!', '"', '#', '~', '\x7F', '\x80', '\xFE', '\xFF'};
  for (std::size_t at = 0; at < plain.size(); ++at) {
    for (const char c : edges) {
      std::string name = plain;
      name[at] = c;
      call.name = name;
      SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(c)) + " at " + std::to_string(at));
      expectSameRow(call);
      for (std::size_t length = 0; length <= plain.size(); ++length) {
        call.name = std::string_view(name).substr(0, length);
        expectSameRow(call);
      }
    }
  }
}

TEST(CallExportRow, WritesTheRowsBuildCallExportRowBuildsForRandomCalls) {
  std::mt19937 rng(2107);
  std::uniform_real_distribution<double> money(0, 1000);
  for (int i = 0; i < 20000; ++i) {
    std::string node(rng() % 26, ' '), name(rng() % 26, ' ');
    for (char& c : node) c = static_cast<char>(rng() % 256);
    for (char& c : name) c = rng() % 4 == 0 ? static_cast<char>(rng() % 256) : "=+-@\"ab ,;"[rng() % 10];
    CostedCall c;
    c.date.year = 1980 + static_cast<int>(rng() % 128), c.date.month = 1 + static_cast<int>(rng() % 12);
    c.date.day = 1 + static_cast<int>(rng() % 31), c.hour = static_cast<int>(rng() % 24);
    c.minute = static_cast<int>(rng() % 60), c.second = static_cast<int>(rng() % 60);
    c.node = node, c.name = name;
    c.destination = static_cast<int>(rng() % 141), c.tariff = static_cast<int>(rng() % 10);
    c.bytesSent = static_cast<std::int32_t>(rng()), c.bytesReceived = static_cast<std::int32_t>(rng() >> (rng() % 32));
    c.seconds = static_cast<std::int64_t>(rng() % 100000);
    c.charge = i % 5 == 0 ? std::round(money(rng) * 1000) / 1000 : money(rng);
    expectSameRow(c);
  }
}

}  // namespace
}  // namespace kavix
