#include "records/text_writer.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "records/text_helpers.h"

namespace kavix {

namespace {

// The bytes a report takes as they are; the others become "?".
constexpr std::array<char, 256> makeReportBytes() {
  std::array<char, 256> table{};
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = b < 32 || b == 127 ? '?' : static_cast<char>(b);
  return table;
}
constexpr std::array<char, 256> reportBytes = makeReportBytes();

}  // namespace

void writeTextCut(TextWriter& out, std::string_view text) {
  std::size_t n = text.size();
  if (n > out.room()) {
    n = out.room();
    out.cut = true;
  }
  if (n == 0) return;
  std::memcpy(out.data + out.size, text.data(), n);
  out.size += n;
}

void writeRepeatedCut(TextWriter& out, char c, std::size_t count) {
  if (count > out.room()) {
    count = out.room();
    out.cut = true;
  }
  if (count == 0) return;
  std::memset(out.data + out.size, c, count);
  out.size += count;
}

void writeLeft(TextWriter& out, std::string_view text, std::size_t width) {
  writeText(out, text);
  if (text.size() < width) writeRepeated(out, ' ', width - text.size());
}

void writeRight(TextWriter& out, std::string_view text, std::size_t width) {
  if (text.size() < width) writeRepeated(out, ' ', width - text.size());
  writeText(out, text);
}

void writeDecimal(TextWriter& out, std::int64_t value) {
  // Straight into the buffer when the longest figure fits.
  if (out.room() >= 20) {
    out.size = static_cast<std::size_t>(std::to_chars(out.data + out.size, out.data + out.capacity, value).ptr - out.data);
    return;
  }
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  writeText(out, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void writeDecimalRight(TextWriter& out, std::int64_t value, std::size_t width) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  writeRight(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

void writeMoney(TextWriter& out, double value, std::uint8_t width) {
  double whole = 0;
  long cents = 0;
  moneyParts(value, whole, cents);
  // A whole part that fits 64 bits (any real charge) as that integer, which is what printf's
  // "%.0f" writes for it; a larger one through printf.
  if (whole < 1e18) {
    // At most 22 characters: with room for them and the padding, straight into the writer, its
    // length worked out first (a text made aside and copied was read back while its bytes were
    // still being written, and waited for them).
    const auto units = static_cast<std::uint64_t>(whole);
    std::size_t digits = 1;
    for (std::uint64_t power = 10; digits < 19 && units >= power; power *= 10) ++digits;
    const std::size_t length = digits + 3;
    const std::size_t pad = length < width ? width - length : 0;
    if (out.room() >= pad + length) {
      char* to = out.data + out.size;
      if (pad != 0) std::memset(to, ' ', pad);
      char* end = std::to_chars(to + pad, to + pad + digits, units).ptr;
      end[0] = '.';
      end[1] = static_cast<char>('0' + cents / 10);
      end[2] = static_cast<char>('0' + cents % 10);
      out.size += pad + length;
      return;
    }
  }
  char text[400];
  std::size_t length;
  if (whole < 1e18) {
    char* end = std::to_chars(text, text + 20, static_cast<long long>(whole)).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + cents / 10);
    *end++ = static_cast<char>('0' + cents % 10);
    length = static_cast<std::size_t>(end - text);
  } else {
    const int n = std::snprintf(text, sizeof text, "%.0f.%02ld", whole, cents);
    length = n < 0 ? 0 : static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1;
  }
  // Right-aligned in the width (at most 255), the whole field cut to 255 characters (as alignRight
  // cuts it).
  const std::size_t pad = length < width ? width - length : 0;
  writeRepeated(out, ' ', pad);
  writeText(out, std::string_view(text, length < MaxMoneyTextLength - pad ? length : MaxMoneyTextLength - pad));
}

void writeReportSafe(TextWriter& out, std::string_view text) {
  std::size_t n = text.size();
  if (n > out.room()) {
    n = out.room();
    out.cut = true;
  }
  char* to = out.data + out.size;
  for (std::size_t i = 0; i < n; ++i) to[i] = reportBytes[static_cast<unsigned char>(text[i])];
  out.size += n;
}

}  // namespace kavix
