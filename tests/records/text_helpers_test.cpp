// Text and number helpers: padding, decimal texts, money and thousandths, case folding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/text_helpers.h"
#include "platform/pc/cp437.h"

namespace kavix {
namespace {

// Side 0 pads on the left and any other side on the right; a text longer than the width is kept
// whole.
TEST(TextHelpers, PadTextAlignsOnTheChosenSideAndNeverCuts) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    char pad;
    int side;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"zero-filled on the left", "7", 2, '0', 0, "07"},
      {"space on the right", "7", 2, ' ', 1, "7 "},
      {"too long stays", "123", 2, '0', 0, "123"},
      {"exact width", "12", 2, '0', 1, "12"},
      {"empty text", "", 3, '*', 0, "***"},
      {"any side other than 0 is the right", "ab", 4, '.', 7, "ab.."},
      {"width 255", "x", 255, '-', 1, "x" + std::string(254, '-')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The width passes as one byte, so 255 is the widest case.
    EXPECT_EQ(padText(c.text, static_cast<std::uint8_t>(c.width), c.pad, c.side), c.expected);
  }
}

TEST(TextHelpers, PadRightAndAlignRightFillUpToTheWidthOnly) {
  EXPECT_EQ(padRight("Net/Node", 25, ' '), "Net/Node" + std::string(17, ' '));
  EXPECT_EQ(padRight("abc", 2, ' '), "abc");
  EXPECT_EQ(padRight("", 3, '_'), "___");
  // A negative width leaves the text as it is.
  EXPECT_EQ(padRight("abc", -4, ' '), "abc");
  EXPECT_EQ(alignRight("123456789", 8), "123456789");
  EXPECT_EQ(alignRight("0", 8), "       0");
  EXPECT_EQ(alignRight("1:5", 7), "    1:5");
  EXPECT_EQ(alignRight("x", 0), "x");
  // Results are texts of at most 255 characters.
  EXPECT_EQ(padRight("ab", 400, '.').size(), 255u);
  EXPECT_EQ(alignRight(std::string(300, 'z'), 5).size(), 255u);
}

TEST(TextHelpers, DecimalTextHasNoPaddingAndASignOnlyWhenNegative) {
  EXPECT_EQ(decimalText(0), "0");
  EXPECT_EQ(decimalText(1992), "1992");
  EXPECT_EQ(decimalText(-12), "-12");
  EXPECT_EQ(decimalText(INT32_MAX), "2147483647");
  // The most negative value is written with its full magnitude.
  EXPECT_EQ(decimalText(INT32_MIN), "-2147483648");
}

TEST(TextHelpers, ParseDecimalTakesOnlyAWholeNumberAfterLeadingSpaces) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Only spaces are skipped, and only before the number; one sign is allowed. Trailing spaces,
  // tabs, inner spaces, other characters, an empty or all-space text, a lone sign, and any value
  // outside the 32-bit range all give 0.
  const std::vector<Case> cases = {
      {" 12345", 12345},       {"12345 ", 0},   {"#", 0},
      {"-12", -12},            {"+7", 7},       {"", 0},
      {"   ", 0},              {"-", 0},        {"12a", 0},
      {"1 2", 0},              {"007", 7},      {"2147483647", 2147483647},
      {"2147483648", 0},       {"-2147483648", INT32_MIN},
      {"-2147483649", 0},      {"99999999999999999999", 0},
      {"\t5", 0},              {"1.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(parseDecimal(c.text), c.value);
  }
}

// parseDecimal8 reads eight bytes from a pointer; each case, NULs and bytes above 0x7F included,
// must give the same value as parseDecimal on those eight bytes.
TEST(TextHelpers, ParseDecimal8AnswersAsParseDecimalOnEveryFormOfAFigure) {
  const std::vector<std::string> cases = {
      "   12345", "12345678", "99999999", "00000000", "       0", "       7", "        ", "       #",
      "  -12345", "  +12345", "-1234567", "1234 567", "1234567 ", " 12 34  ", std::string(8, '\0'),
      "   1234/", "   1234:", "  \x80" "12345", "\xff       ", "  12a456", "\t1234567", "0      1",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE("\"" + c + "\"");
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(parseDecimal8(c.data()), parseDecimal(c));
  }
  // Random figures, and random bytes at random places of them.
  std::mt19937 random(20);
  const char bytes[] = " 0123456789+-#:/a\x80\xff";
  for (int i = 0; i < 200000; ++i) {
    char figure[9];
    // %8u right-aligns the number in eight places; shifting right by 0 to 26 bits yields figures
    // of every length down to 0. snprintf adds a NUL in the ninth byte, which the comparisons
    // leave out.
    std::snprintf(figure, sizeof figure, "%8u", static_cast<unsigned>(random() % 100000000u >> (random() % 27)));
    // On even rounds up to three bytes from the set overwrite random places of the figure; odd
    // rounds keep clean figures.
    for (int n = static_cast<int>(random() % 4); n > 0 && i % 2 == 0; --n)
      figure[random() % 8] = bytes[random() % (sizeof bytes - 1)];
    ASSERT_EQ(parseDecimal8(figure), parseDecimal(std::string_view(figure, 8))) << std::string(figure, 8);
  }
}

// moneyParts rounds without calling the library: its parts are those of trunc and lround by the
// same rule, at the edges of every range (a half cent a hair either side, whole parts about 2^52
// and 2^53, the largest doubles) and on random amounts.
TEST(TextHelpers, MoneyPartsAreTheWholePartAndTheRoundedCents) {
  // Non-finite and non-positive amounts give 0 and 0. Otherwise cents is the fraction times 100,
  // plus 1e-6, rounded, so a half cent stored a hair low still rounds up: 12.995 gives whole 12,
  // cents lround(99.5) = 100, carried to 13 and 0.
  auto reference = [](double value, double& whole, long& cents) {
    whole = 0;
    cents = 0;
    if (std::isfinite(value) && value > 0) {
      whole = std::trunc(value);
      cents = std::lround((value - whole) * 100.0 + 1e-6);
      if (cents >= 100) {
        whole += 1;
        cents = 0;
      }
    }
  };
  // Zero of both signs, negatives, subnormals, half cents either side, whole parts near 2^52 and
  // 2^53 where the fraction runs out, the largest double, infinity and NaN.
  std::vector<double> values = {0, -0.0, -1, -12.995, 1e-300, 5e-324, 0.005, 0.004999999, 0.995, 12.995,
                                12.96, 0.49999999999999994, 0.5, 99.995, 1e15 + 0.25, 4503599627370495.5,
                                4503599627370496.0, 4503599627370497.0, 9007199254740993.0, 1e18, 9.3e18, 1e300,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // Every thousandth from 0 to 100 and the doubles just below and just above each.
  for (int k = 0; k <= 100000; ++k) {
    const double v = k / 1000.0;
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::nextafter(v, 1e9));
  }
  std::mt19937_64 rng(1995);
  std::uniform_real_distribution<double> amounts(0, 1e6);
  for (int i = 0; i < 100000; ++i) values.push_back(amounts(rng));
  for (const double v : values) {
    // The two outputs start at different values, so leaving an output untouched cannot pass.
    double whole = -1, expectedWhole = -2;
    long cents = -1, expectedCents = -2;
    moneyParts(v, whole, cents);
    reference(v, expectedWhole, expectedCents);
    ASSERT_EQ(whole, expectedWhole) << "value " << v;
    ASSERT_EQ(cents, expectedCents) << "value " << v;
  }
}

// Two decimals, right-aligned in the width and never cut; a negative amount shows as 0.00, and
// 0.955 rounds up to " 0.96" in width 5.
TEST(TextHelpers, FormatMoneyRoundsToHundredthsAndCarriesOnlyAtAHundred) {
  struct Case {
    double value;
    int width;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {12.50, 0, "12.50"},     {12.94, 0, "12.94"},     {12.95, 0, "12.95"},
      {12.96, 0, "12.96"},     {12.999, 0, "13.00"},    {0.949, 0, "0.95"},
      {0.995, 0, "1.00"},      {0.994, 0, "0.99"},      {12.995, 0, "13.00"},
      {16.95, 0, "16.95"},     {99.999, 0, "100.00"},   {0.99, 0, "0.99"},
      {0, 0, "0.00"},          {-3, 0, "0.00"},         {1234.5, 8, " 1234.50"},
      {0.955, 5, " 0.96"},     {250, 9, "   250.00"}, {40, 47, "                                          40.00"},
      {0.004, 4, "0.00"},      {0.005, 4, "0.01"},      {7.5, 4, "7.50"},
      {123456.78, 4, "123456.78"},
      {3e9, 0, "3000000000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.width);
    EXPECT_EQ(formatMoney(c.value, static_cast<std::uint8_t>(c.width)), c.expected);
  }
}

// Digits past the third decimal are dropped, not rounded: 2.0625 gives 2.062 and 2.9995 gives
// 2.999. Negative values keep their sign.
TEST(TextHelpers, FormatThousandthsTruncatesToThreeDecimals) {
  struct Case {
    double value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {7.5, "7.500"},       {12.25, "12.250"},       {2.0625, "2.062"},
      {0, "0.000"},         {30, "30.000"},          {123456.5, "12345.500"},
      {3e10 + 1, "0.000"},  {-1.5, "-1.500"},
      // A value typed with three decimals or fewer shows as typed, although its binary
      // fraction lies a hair below (2.3 is 2.29999...).
      {2.3, "2.300"},       {4.35, "4.350"},         {0.001, "0.001"},
      {2.9995, "2.999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_EQ(formatThousandths(c.value), c.expected);
  }
}

// Only a to z change; ñ and the characters next to the letters in ASCII, ` { and ~, stay as they
// are.
TEST(TextHelpers, UpperAsciiTouchesOnlyAToZ) {
  EXPECT_EQ(upperAscii("2:341/14"), "2:341/14");
  EXPECT_EQ(upperAscii("fido"), "FIDO");
  EXPECT_EQ(upperAscii("Some BBS"), "SOME BBS");
  EXPECT_EQ(upperAscii("añejo"_cp), "AñEJO"_cp);
  EXPECT_EQ(upperAscii("{`az~}"), "{`AZ~}");
}

// Small letters go to capitals through the two tables, position by position, so accented vowels
// lose their accents while ñ and ç keep theirs.
TEST(TextHelpers, UpperSpanishUsesTheCaseTables) {
  EXPECT_EQ(upperSpanish("añejo"_cp), "AÑEJO"_cp);
  EXPECT_EQ(upperSpanish("útil"_cp), "UTIL"_cp);
  EXPECT_EQ(upperSpanish("áéíóúüç"_cp), "AEIOUUÇ"_cp);
  EXPECT_EQ(upperSpanish("Ñ 1/2 ÁÉ"_cp), "Ñ 1/2 ÁÉ"_cp);  // capitals and digits stay
  EXPECT_EQ(lowerCaseLetters, "abcdefghijklmnñopqrstuvwxyzáéíóúüç"_cp);
  EXPECT_EQ(upperCaseLetters, "ABCDEFGHIJKLMNÑOPQRSTUVWXYZAEIOUUÇ"_cp);
  // Every small letter of the table goes to its capital, position by position.
  for (std::size_t i = 0; i < lowerCaseLetters.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(upperSpanish(lowerCaseLetters.substr(i, 1)), upperCaseLetters.substr(i, 1));
  }
}

TEST(TextHelpers, InvertByteIsTwoHundredFiftyFiveMinusTheValue) {
  EXPECT_EQ(invertByte(0), 255);
  EXPECT_EQ(invertByte(255), 0);
  // 0x1E is 30, and 255 - 30 = 225 = 0xE1.
  EXPECT_EQ(invertByte(0x1E), 0xE1);
}

}  // namespace
}  // namespace kavix
