#include "reports/call_export_row.h"

#include <array>
#include <string>
#include <utility>

#include "platform/pc/cp437.h"

namespace kavix {

namespace {

// The UTF-8 bytes of each CP437 byte in a text field: printable ASCII as it is (a double quote
// doubled), the no-break space 0xFF as U+00A0, every other byte as the glyph the screen shows.
struct FieldBytes {
  std::uint8_t length = 0;
  char bytes[3] = {};
};

// The UTF-8 form of a code point of the basic plane (every CP437 glyph is one), at compile time.
constexpr FieldBytes utf8FieldBytes(char32_t cp) {
  FieldBytes f;
  if (cp < 0x80) {
    f.bytes[f.length++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    f.bytes[f.length++] = static_cast<char>(0xC0 | (cp >> 6));
    f.bytes[f.length++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    f.bytes[f.length++] = static_cast<char>(0xE0 | (cp >> 12));
    f.bytes[f.length++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    f.bytes[f.length++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return f;
}

constexpr std::array<FieldBytes, 256> makeFieldBytes() {
  std::array<FieldBytes, 256> table{};
  for (int b = 0; b < 256; ++b) {
    FieldBytes& f = table[static_cast<std::size_t>(b)];
    if (b >= 0x20 && b < 0x80 && b != 0x7F) {
      f.bytes[f.length++] = static_cast<char>(b);
      if (b == '"') f.bytes[f.length++] = '"';
      continue;
    }
    f = utf8FieldBytes(b == 0xFF ? U'\u00A0' : cp437ToUnicode[b]);
  }
  return table;
}

// Made once, by the compiler: read-only data.
constexpr std::array<FieldBytes, 256> FieldBytesTable = makeFieldBytes();
static_assert(FieldBytesTable[0xFF].length == 2 && FieldBytesTable['"'].length == 2);

void writeTwoDigits(TextWriter& out, int value) {
  const char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  writeText(out, std::string_view(digits, 2));
}

// A first character that a spreadsheet would read as the start of a formula: the field gets an
// apostrophe before it.
bool startsFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

void writeTextField(TextWriter& out, std::string_view cp437Text) {
  const std::array<FieldBytes, 256>& table = FieldBytesTable;
  // With room for the longest field the text can give, its bytes go in without a check each.
  if (out.room() < 4 + 3 * cp437Text.size()) {
    writeText(out, "\"");
    if (startsFormula(cp437Text)) writeText(out, "'");
    for (const char c : cp437Text) {
      const FieldBytes& f = table[static_cast<unsigned char>(c)];
      writeText(out, std::string_view(f.bytes, f.length));
    }
    writeText(out, "\"");
    return;
  }
  char* to = out.data + out.size;
  *to++ = '"';
  if (startsFormula(cp437Text)) *to++ = '\'';
  for (const char c : cp437Text) {
    const FieldBytes& f = table[static_cast<unsigned char>(c)];
    // Three bytes copied whatever the length: the room is there.
    to[0] = f.bytes[0];
    to[1] = f.bytes[1];
    to[2] = f.bytes[2];
    to += f.length;
  }
  *to++ = '"';
  out.size = static_cast<std::size_t>(to - out.data);
}

}  // namespace

void writeCallExportRow(TextWriter& out, const CostedCall& call) {
  // 1995-01-02T10:00:05
  writeDecimal(out, call.date.year);
  const std::pair<char, int> moment[] = {
      {'-', call.date.month}, {'-', call.date.day}, {'T', call.hour}, {':', call.minute}, {':', call.second}};
  for (const auto& [separator, figure] : moment) {
    writeText(out, std::string_view(&separator, 1));
    writeTwoDigits(out, figure);
  }
  writeText(out, ",");
  writeTextField(out, call.node);
  writeText(out, ",");
  writeTextField(out, call.name);
  for (const std::int64_t figure : {std::int64_t{call.destination}, std::int64_t{call.bytesSent},
                                    std::int64_t{call.bytesReceived}, call.seconds, std::int64_t{call.tariff}}) {
    writeText(out, ",");
    writeDecimal(out, figure);
  }
  writeText(out, ",");
  const std::int64_t cents = moneyCents(call.charge);
  writeDecimal(out, cents / 100);
  writeText(out, ".");
  writeTwoDigits(out, static_cast<int>(cents % 100));
}

}  // namespace kavix
