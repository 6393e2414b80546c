// Text written field by field into a caller's buffer, without a std::string per field: the
// report, bill and export lines of every costed call, and the transfer records, are formatted
// straight into the buffer they go out from.
//
// The fields are the texts of text_helpers.h: writeLeft and writeRight give what padRight and
// alignRight give (but whole, where those cut their result to 255 characters), writeDecimal what
// decimalText gives, writeMoney what formatMoney gives. A writer never writes past its capacity:
// what does not fit is cut, as a transfer record is cut to its 45 characters, and `cut` tells
// that it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kavix {

struct TextWriter {
  TextWriter(char* buffer, std::size_t capacity) : data(buffer), capacity(capacity) {}

  char* data;
  std::size_t capacity;
  std::size_t size = 0;
  bool cut = false;  // something did not fit

  std::string_view text() const { return std::string_view(data, size); }
  std::size_t room() const { return capacity - size; }
};

// The longest text writeMoney gives (formatMoney's, cut to 255 characters like it).
inline constexpr std::size_t MaxMoneyTextLength = 255;

// The text, cut at the writer's end (the way writeText takes when it does not fit).
void writeTextCut(TextWriter& out, std::string_view text);
void writeRepeatedCut(TextWriter& out, char c, std::size_t count);

// (Inline: a call line and an export row are many short fields.)
inline void writeText(TextWriter& out, std::string_view text) {
  if (text.size() > out.room()) return writeTextCut(out, text);
  if (!text.empty()) std::memcpy(out.data + out.size, text.data(), text.size());
  out.size += text.size();
}
// `count` times the character.
inline void writeRepeated(TextWriter& out, char c, std::size_t count) {
  if (count > out.room()) return writeRepeatedCut(out, c, count);
  if (count != 0) std::memset(out.data + out.size, c, count);
  out.size += count;
}
// The text, then spaces up to `width`.
void writeLeft(TextWriter& out, std::string_view text, std::size_t width);
// Spaces up to `width`, then the text.
void writeRight(TextWriter& out, std::string_view text, std::size_t width);
// The decimal text: "-" for a negative value, no leading spaces or zeros.
void writeDecimal(TextWriter& out, std::int64_t value);
// The decimal text right-aligned in `width`.
void writeDecimalRight(TextWriter& out, std::int64_t value, std::size_t width);
// formatMoney(value, width).
void writeMoney(TextWriter& out, double value, std::uint8_t width);
// reportSafeText(text): every byte below 32, and 127, as "?".
void writeReportSafe(TextWriter& out, std::string_view text);

}  // namespace kavix
