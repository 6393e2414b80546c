// Fields written into a caller's buffer against the text helpers that make the same texts as
// strings (padRight, alignRight, decimalText, formatMoney's plain form, reportSafeText), on tables
// and random values; and the cut at the buffer's end, which is how a transfer record keeps to its
// 45 characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/text_helpers.h"
#include "records/text_writer.h"

namespace kavix {
namespace {

// What `write` writes into an empty buffer of `capacity`.
template <typename Write>
std::string written(Write write, std::size_t capacity = 1024) {
  std::vector<char> buffer(capacity);
  TextWriter out(buffer.data(), capacity);
  write(out);
  EXPECT_LE(out.size, capacity);
  return std::string(out.text());
}

TEST(TextWriter, PadsAsPadRightAndAlignRight) {
  const std::vector<std::string> texts = {"", "7", "Net/Node", "2:341/14", std::string(25, 'x'), std::string(30, 'y'),
                                          std::string("a\0b", 3), "\xFF\x01;"};
  for (const std::string& text : texts) {
    for (int width : {0, 1, 2, 7, 8, 25, 26, 40, 200}) {
      SCOPED_TRACE(text + " / " + std::to_string(width));
      EXPECT_EQ(written([&](TextWriter& o) { writeLeft(o, text, static_cast<std::size_t>(width)); }),
                padRight(text, width, ' '));
      EXPECT_EQ(written([&](TextWriter& o) { writeRight(o, text, static_cast<std::size_t>(width)); }),
                alignRight(text, width));
    }
  }
}

TEST(TextWriter, WritesDecimalsAsDecimalText) {
  std::mt19937_64 rng(1992);
  std::vector<std::int64_t> values = {0,          1,      -1,   9,          10,
                                      99,         100,    12345, -12345,    1992,
                                      2147483647, -2147483647 - 1,          std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min()};
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<std::int64_t>(rng()) >> (rng() % 64));
  for (const std::int64_t v : values) {
    const std::string text = std::to_string(v);
    ASSERT_EQ(written([&](TextWriter& o) { writeDecimal(o, v); }), text);
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
      ASSERT_EQ(text, decimalText(static_cast<std::int32_t>(v)));
    }
    for (int width : {0, 8, 9, 12})
      ASSERT_EQ(written([&](TextWriter& o) { writeDecimalRight(o, v, static_cast<std::size_t>(width)); }),
                alignRight(text, width));
  }
}

TEST(TextWriter, WritesMoneyAsThePlainMoneyText) {
  std::mt19937_64 rng(424);
  std::vector<double> values = {0,      -0.0,   -1,     0.004, 0.005,    0.949, 0.95,  12.94,  12.945, 12.95,
                                12.995, 12.999, 99.995, 1e9,   1e15,     1e17 + 0.5, 9.99e17, 1e18, 1.5e18, 1e300,
                                -1e300, 5e-324, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::max()};
  std::uniform_real_distribution<double> charge(0, 100000);
  for (int i = 0; i < 20000; ++i) values.push_back(std::round(charge(rng) * 1000) / 1000);
  for (int i = 0; i < 20000; ++i) values.push_back(charge(rng));
  for (int i = 0; i < 2000; ++i) values.push_back(std::ldexp(charge(rng), static_cast<int>(rng() % 1000)));
  // Whole parts on both sides of every number of digits (the text's length is worked out first).
  for (double power = 1; power <= 1e18; power *= 10) {
    for (const double v : {power - 1, power - 0.5, power - 0.004, power, power + 0.25}) values.push_back(v);
  }
  for (const double v : values) {
    for (int width : {0, 4, 5, 8, 9, 13, 21, 22, 23, 30, 255}) {
      const auto w = static_cast<std::uint8_t>(width);
      ASSERT_EQ(written([&](TextWriter& o) { writeMoney(o, v, w); }), formatMoneyPlain(v, w))
          << "value " << v << ", width " << width;
      ASSERT_EQ(formatMoney(v, w), formatMoneyPlain(v, w)) << "value " << v << ", width " << width;
    }
  }
  // In a writer with less room, the text is cut where the room ends (also when it just fits).
  for (const double v : {0.0, 7.5, 12.995, 99999.99, 123456789.01, 1e17 + 0.5}) {
    for (int width : {0, 8, 13}) {
      const auto w = static_cast<std::uint8_t>(width);
      const std::string whole = formatMoneyPlain(v, w);
      for (std::size_t room = 0; room <= whole.size() + 2; ++room)
        ASSERT_EQ(written([&](TextWriter& o) { writeMoney(o, v, w); }, room), whole.substr(0, room))
            << "value " << v << ", width " << width << ", room " << room;
    }
  }
}

// A transfer record: fields appended right-aligned (or left-aligned) while the record never grows
// past its 45 characters: what is written is the whole text cut to the buffer, and the cut is told.
TEST(TextWriter, CutsAtTheEndOfItsBufferAsATransferRecordIs) {
  constexpr std::size_t RecordLength = 45;
  const std::vector<std::vector<std::pair<std::string, int>>> records = {
      {{"\x01>", 0}, {"00010002.MO0", 0}, {"02 Jan 10:00:05", 0}, {"12345", 8}, {"1234", 8}},
      {{"\x01<", 0}, {"  README", 0}, {"02 Jan 10:00:05", 0}, {"12345", 8}, {"1234", 8}},
      {{"\x01>", 0}, {"00010002.MO0", 0}, {"02 Jan 10:00:05", 0}, {"123456789012", 8}, {"1234", 8}},
      {{"\x01>", 0}, {"LONGNAME.EXTE", 0}, {"02 Jan 10:00:05", 0}, {"12345", 8}, {"1234", 8}, {"99", 8}},
      {{"", 0}, {std::string(50, 'z'), 0}, {"x", 8}},
  };
  for (const auto& fields : records) {
    std::string expected;
    for (const auto& [text, width] : fields) expected += alignRight(text, width);
    const bool cut = expected.size() > RecordLength;
    expected.resize(std::min(expected.size(), RecordLength));
    std::vector<char> buffer(RecordLength);
    TextWriter out(buffer.data(), RecordLength);
    for (const auto& [text, width] : fields) writeRight(out, text, static_cast<std::size_t>(width));
    EXPECT_EQ(std::string(out.text()), expected);
    EXPECT_EQ(out.cut, cut);
  }
  // Every kind of field stops at the end.
  EXPECT_EQ(written([](TextWriter& o) { writeLeft(o, "abc", 8); }, 5), "abc  ");
  EXPECT_EQ(written([](TextWriter& o) { writeDecimal(o, -123456); }, 4), "-123");
  EXPECT_EQ(written([](TextWriter& o) { writeMoney(o, 1234.5, 10); }, 6), "   123");
  EXPECT_EQ(written([](TextWriter& o) { writeReportSafe(o, "a\x01" "bc"); }, 3), "a?b");
  EXPECT_EQ(written([](TextWriter& o) { writeRepeated(o, '-', 9); }, 0), "");
}

TEST(TextWriter, WritesEveryByteAsReportSafeTextDoes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(written([&](TextWriter& o) { writeReportSafe(o, all); }), reportSafeText(all));
}

}  // namespace
}  // namespace kavix
