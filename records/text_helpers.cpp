#include "records/text_helpers.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "records/text_writer.h"

namespace kavix {

namespace {

// CP437: ñ A4, á A0, é 82, í A1, ó A2, ú A3, ü 81, ç 87; Ñ A5, Ç 80.
constexpr char lowerBytes[] =
    "abcdefghijklmn\xA4opqrstuvwxyz\xA0\x82\xA1\xA2\xA3\x81\x87";
constexpr char upperBytes[] =
    "ABCDEFGHIJKLMN\xA5OPQRSTUVWXYZAEIOUU\x80";
static_assert(sizeof(lowerBytes) == 35 && sizeof(upperBytes) == 35);

// Byte -> its capital through the two tables; the first occurrence in the small letters wins.
constexpr std::array<unsigned char, 256> spanishUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int i = 33; i >= 0; --i)
    table[static_cast<unsigned char>(lowerBytes[i])] = static_cast<unsigned char>(upperBytes[i]);
  return table;
}
constexpr std::array<unsigned char, 256> spanishUpper = spanishUpperTable();

}  // namespace

const std::string_view lowerCaseLetters(lowerBytes, 34);
const std::string_view upperCaseLetters(upperBytes, 34);

std::string reportSafeText(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return safe;
}

std::string cutText(std::string_view text, std::size_t maxLength) {
  return std::string(text.substr(0, maxLength));
}

std::string padText(std::string_view text, std::uint8_t width, char pad, int side) {
  const std::size_t n = text.size() < width ? width - text.size() : 0;
  std::string result;
  result.reserve(text.size() + n);
  if (side == 0) {
    result.append(n, pad);
    result.append(text);
  } else {
    result.append(text);
    result.append(n, pad);
  }
  if (result.size() > MaxTextLength) result.resize(MaxTextLength);
  return result;
}

std::string padRight(std::string_view text, int width, char pad) {
  std::string result(text);
  if (width > 0 && result.size() < static_cast<std::size_t>(width)) result.append(width - result.size(), pad);
  if (result.size() > MaxTextLength) result.resize(MaxTextLength);
  return result;
}

std::string alignRight(std::string_view text, int width) {
  std::string result;
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) result.assign(width - text.size(), ' ');
  result.append(text);
  if (result.size() > MaxTextLength) result.resize(MaxTextLength);
  return result;
}

std::string decimalText(std::int32_t value) { return std::to_string(value); }

std::int32_t parseDecimalText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return 0;
  if (text.size() - i <= 9) {
    // Nine digits or fewer always fit: no test of the range per digit (the byte and speed
    // figures of every transfer).
    std::int32_t value = 0;
    for (; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
      if (digit > 9) return 0;
      value = value * 10 + static_cast<std::int32_t>(digit);
    }
    return negative ? -value : value;
  }
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return 0;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > std::int64_t{1} << 31) return 0;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(value);
}

std::int32_t parseDecimal8(const char* eight) {
  // The bytes in the order of the text, the first in the lowest byte.
  std::uint64_t bytes = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bytes, eight, 8);
  } else {
    for (int i = 7; i >= 0; --i) bytes = bytes << 8 | static_cast<unsigned char>(eight[i]);
  }
  constexpr std::uint64_t Ones = 0x0101010101010101;
  constexpr std::uint64_t Highs = 0x8080808080808080;
  // The high bit of each byte that is a space (exact: no carry runs from one byte to the next).
  const std::uint64_t notSpace = bytes ^ (Ones * ' ');
  const std::uint64_t spaces = ~(((notSpace & ~Highs) + ~Highs) | notSpace) & Highs;
  // The leading spaces stand as "0" digits; the rest must be digits, at least one of them.
  const std::uint64_t others = ~spaces & Highs;
  if (others == 0) return 0;  // all spaces: no number
  const int leading = std::countr_zero(others) / 8;
  const std::uint64_t leadingBytes = leading == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * leading);
  const std::uint64_t digits = (bytes & ~leadingBytes) | (Ones * '0' & leadingBytes);
  // Every byte 0x30..0x39: adding 0x46 sets no high bit and subtracting 0x30 borrows none.
  if (((digits + Ones * 0x46) | (digits - Ones * '0')) & Highs) return parseDecimal(std::string_view(eight, 8));
  // Pairs, fours, then all eight digits together (at most 99999999: it fits).
  std::uint64_t value = digits & (Ones * 0x0F);
  value = (value * 10 + (value >> 8)) & 0x00FF00FF00FF00FF;
  value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFF;
  value = (value * 10000 + (value >> 32)) & 0xFFFFFFFF;
  return static_cast<std::int32_t>(value);
}

void moneyParts(double value, double& whole, long& cents) {
  whole = 0;
  cents = 0;
  if (std::isfinite(value) && value > 0) {
    // The cents as rounded, halves away from zero; the whole part takes one more only when they
    // round to 100 (0.995 prints 1.00, 12.96 prints 12.96).
    // A millionth of a cent is added so that an amount that is a half cent in decimal but was
    // stored a hair below it (12.995 is 12.99499999...) rounds up as written.
    // (trunc and lround without a call to the library: below 2^52 a double's whole part is its
    // 64-bit integer part, from 2^52 on every double is whole; the scaled fraction, 0 to
    // 100.000001, is rounded by its whole part and the exact fraction left of it.)
    whole = value < 4503599627370496.0 ? static_cast<double>(static_cast<std::int64_t>(value)) : value;
    const double scaled = (value - whole) * 100.0 + 1e-6;
    const auto lower = static_cast<long>(scaled);
    cents = lower + (scaled - static_cast<double>(lower) >= 0.5 ? 1 : 0);
    if (cents >= 100) {
      whole += 1;
      cents = 0;
    }
  }
}

std::string formatMoneyPlain(double value, std::uint8_t width) {
  double whole = 0;
  long cents = 0;
  moneyParts(value, whole, cents);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f.%02ld", whole, cents);
  return alignRight(buffer, width);
}

std::string formatMoney(double value, std::uint8_t width) {
  // Every costed call prints its charge: the text is written without a string per piece.
  char text[MaxMoneyTextLength];
  TextWriter out(text, sizeof text);
  writeMoney(out, value, width);
  return std::string(out.text());
}

std::string formatThousandths(double value) {
  if (!std::isfinite(value) || value > 3e10) return "0.000";
  std::string sign;
  if (value < 0) {
    sign = "-";
    value = -value;
  }
  const double whole = std::trunc(value);
  // Truncated, but with a margin far below a thousandth, so that a value the user typed with
  // three decimals (2.3, stored as 2.29999...) shows as typed and not one thousandth less.
  long thousandths = static_cast<long>(std::trunc((value - whole) * 1000.0 + 1e-6));
  if (thousandths > 999) thousandths = 999;
  char wholeText[64];
  std::snprintf(wholeText, sizeof wholeText, "%.0f", whole);
  char fraction[24];
  std::snprintf(fraction, sizeof fraction, "%03ld", thousandths);
  return cutText(sign + std::string(wholeText).substr(0, 5) + "." + fraction);
}

std::string upperAscii(std::string_view text) {
  std::string result(text.substr(0, MaxTextLength));
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string upperSpanish(std::string_view text) {
  std::string result(text.substr(0, MaxTextLength));
  for (char& c : result) c = static_cast<char>(spanishUpper[static_cast<unsigned char>(c)]);
  return result;
}

}  // namespace kavix
