// Text and number helpers used throughout the program to build fixed-width report and screen
// lines, to read numbers out of texts and to compare names without regard to case.
//
// Texts are CP437 byte strings of at most 255 characters (the program's length-prefixed texts);
// a result that would be longer is cut to 255. Reals (money, percentages, step lengths) are
// doubles. Every function here is pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavix {

inline constexpr std::size_t MaxTextLength = 255;

// The 34 small letters of the case tables and, position by position, their capitals (CP437):
// "abcdefghijklmnñopqrstuvwxyzáéíóúüç" and "ABCDEFGHIJKLMNÑOPQRSTUVWXYZAEIOUUÇ". Accented vowels
// lose their accent when upper-cased; ñ becomes Ñ and ç becomes Ç.
extern const std::string_view lowerCaseLetters;
extern const std::string_view upperCaseLetters;

// The text with every byte below 32, and 127, as "?": the form in which a text read from a file
// (a log, the settings, the destination list) goes into a report, a netmail message or a log
// line, where a control byte must not drive a terminal or a printer.
[[nodiscard]] std::string reportSafeText(std::string_view text);

// The text cut to `maxLength` characters (255 by default).
[[nodiscard]] std::string cutText(std::string_view text, std::size_t maxLength = MaxTextLength);

// n = width - length of the text, or 0 when negative. side 0: n pad characters, then the text
// (right alignment); side 1 (any other value): the text, then n pad characters.
[[nodiscard]] std::string padText(std::string_view text, std::uint8_t width, char pad, int side);

// The text followed by pad characters up to `width`; a text as long as the width or longer is
// returned unchanged.
[[nodiscard]] std::string padRight(std::string_view text, int width, char pad = ' ');

// Spaces followed by the text, up to `width`; a text as long as the width or longer is returned
// unchanged.
[[nodiscard]] std::string alignRight(std::string_view text, int width);

// Decimal text: "-" for a negative value, no leading spaces or zeros.
[[nodiscard]] std::string decimalText(std::int32_t value);

// The signed 32-bit value of a decimal text: leading spaces skipped, an optional "+" or "-",
// then digits up to the end of the text. 0 when the text is empty, has anything after the digits
// (trailing spaces included), has no digits, or does not fit in 32 bits.
// (Inline: the byte and speed figures of every transfer are a few digits and nothing else, read
// here; any other text goes to parseDecimalText, which reads every form.)
[[nodiscard]] std::int32_t parseDecimalText(std::string_view text);
[[nodiscard]] inline std::int32_t parseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return parseDecimalText(text);
  std::int32_t value = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    if (digit > 9) return parseDecimalText(text);
    value = value * 10 + static_cast<std::int32_t>(digit);
  }
  return value;
}

// parseDecimal of the 8 characters at `eight` (a figure of a transfer record, right-aligned in 8),
// read 8 bytes at a time when they are spaces followed by digits.
[[nodiscard]] std::int32_t parseDecimal8(const char* eight);

// Money: two decimals, right-aligned with spaces in `width` (a longer text is not cut).
// v <= 0 prints 0.00. Otherwise the hundredths are the fraction x 100 rounded half away from
// zero (a half cent as written in decimal rounds up), and they carry into the integer part only
// when they round to 100: 12.94 stays 12.94, 12.96 stays 12.96, 12.995 and 0.995 print 13.00 and
// 1.00, 12.999 prints 13.00. A value that is not finite prints as 0.00.
[[nodiscard]] std::string formatMoney(double value, std::uint8_t width);
// The whole part and the hundredths (0..99) that formatMoney prints: 0 and 0 for a value not
// above 0 or not finite.
void moneyParts(double value, double& whole, long& cents);
// The plain form of formatMoney (printf of the whole part), kept as the reference that the
// faster one above is tested against.
[[nodiscard]] std::string formatMoneyPlain(double value, std::uint8_t width);

// Three decimals: the integer part (truncated) cut to its first 5 digits, ".", the fraction x 1000
// truncated as three digits. A value above 3e10 gives "0.000"; a negative value is the same text
// as its absolute value with "-" in front. 7.5 gives 7.500, 2.0625 gives 2.062.
[[nodiscard]] std::string formatThousandths(double value);

// a..z upper-cased; every other character, accented letters included, unchanged.
[[nodiscard]] std::string upperAscii(std::string_view text);

// Every character found in lowerCaseLetters replaced by the character at the same position of
// upperCaseLetters (so "añejo" gives "AÑEJO" and "útil" gives "UTIL").
[[nodiscard]] std::string upperSpanish(std::string_view text);

// 255 minus the value.
constexpr std::uint8_t invertByte(std::uint8_t value) { return static_cast<std::uint8_t>(255 - value); }

}  // namespace kavix
