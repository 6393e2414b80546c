#include "reports/call_export_row.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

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

// A first character that a spreadsheet would read as the start of a formula: the field gets an
// apostrophe before it.
bool startsFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

// Eight bytes of a text hold a byte that a field does not take as it is: a control byte (below
// 0x20), 0x7F and above, or a double quote. Each test is exact for "some byte is": the first
// borrow or carry that crosses a byte comes from a byte that meets it.
constexpr std::uint64_t EachByte = 0x0101010101010101u;
constexpr std::uint64_t HighBits = 0x8080808080808080u;
bool needsEscape(std::uint64_t word) {
  const std::uint64_t below20 = (word - EachByte * 0x20) & ~word & HighBits;
  const std::uint64_t above7E = ((word + EachByte * (127 - 0x7E)) | word) & HighBits;
  const std::uint64_t quotes = word ^ (EachByte * '"');
  const std::uint64_t quote = (quotes - EachByte) & ~quotes & HighBits;
  return (below20 | above7E | quote) != 0;
}

// Every byte of the text is printable ASCII and not a double quote: the field is the text itself.
bool plainText(std::string_view text) {
  const char* at = text.data();
  std::size_t left = text.size();
  std::uint64_t word;
  for (; left >= 8; at += 8, left -= 8) {
    std::memcpy(&word, at, 8);
    if (needsEscape(word)) return false;
  }
  if (left == 0) return true;
  // The last bytes, the rest of the word spaces (which need nothing).
  word = EachByte * ' ';
  std::memcpy(&word, at, left);
  return !needsEscape(word);
}

// A text of eight bytes or more copied to `to` eight bytes at a time, the last eight as the
// text's last, while every byte is printable ASCII and not a double quote: true when all of it
// was; false at the first word that holds another byte (some of the text written by then).
bool copyPlainText(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&word, from + i, 8);
    if (needsEscape(word)) return false;
    std::memcpy(to + i, &word, 8);
  }
  std::memcpy(&word, from + n - 8, 8);
  if (needsEscape(word)) return false;
  std::memcpy(to + n - 8, &word, 8);
  return true;
}

// The field straight into `to`, which has room for its longest form (4 + 3 x the text's
// length); returns its end.
[[gnu::always_inline]] inline char* writeFieldInPlace(char* to, std::string_view cp437Text) {
  *to++ = '"';
  if (startsFormula(cp437Text)) *to++ = '\'';
  // Most names are printable ASCII without a double quote: those go as they are.
  if (cp437Text.size() >= 8 ? copyPlainText(to, cp437Text) : plainText(cp437Text)) {
    if (cp437Text.size() < 8 && !cp437Text.empty()) std::memcpy(to, cp437Text.data(), cp437Text.size());
    to += cp437Text.size();
  } else {
    for (const char c : cp437Text) {
      const FieldBytes& f = FieldBytesTable[static_cast<unsigned char>(c)];
      // Three bytes copied whatever the length: the room is there.
      to[0] = f.bytes[0];
      to[1] = f.bytes[1];
      to[2] = f.bytes[2];
      to += f.length;
    }
  }
  *to++ = '"';
  return to;
}

// "00" to "99": the two digits of every figure below 100.
constexpr std::array<char, 200> makeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int v = 0; v < 100; ++v) {
    pairs[static_cast<std::size_t>(2 * v)] = static_cast<char>('0' + v / 10);
    pairs[static_cast<std::size_t>(2 * v + 1)] = static_cast<char>('0' + v % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> DigitPairTable = makeDigitPairs();
constexpr const char* DigitPairs = DigitPairTable.data();

// The row straight into a buffer that has room for the longest row of the call
// (callExportRowRoom): no check per field.
struct RowCursor {
  char* at;

  void byte(char c) { *at++ = c; }
  void pair(unsigned v) { std::memcpy(at, DigitPairs + 2 * v, 2); }
  void twoDigits(int value) {
    if (static_cast<unsigned>(value) < 100) {
      pair(static_cast<unsigned>(value));
    } else {
      at[0] = static_cast<char>('0' + value / 10 % 10);
      at[1] = static_cast<char>('0' + value % 10);
    }
    at += 2;
  }
  // A figure of four digits or fewer (the year, every destination and tariff, most durations)
  // by pairs of digits; any other by to_chars.
  void decimal(std::int64_t value) {
    if (static_cast<std::uint64_t>(value) >= 10000) {
      at = std::to_chars(at, at + 20, value).ptr;
      return;
    }
    const auto v = static_cast<unsigned>(value);
    if (v < 10) {
      *at++ = static_cast<char>('0' + v);
    } else if (v < 100) {
      pair(v);
      at += 2;
    } else if (v < 1000) {
      *at++ = static_cast<char>('0' + v / 100);
      pair(v % 100);
      at += 2;
    } else {
      pair(v / 100);
      at += 2;
      pair(v % 100);
      at += 2;
    }
  }
  // The figure's text as the caller made it, or the figure: a text longer than the longest
  // decimal figure is not taken (the row's room counts none longer).
  void decimal(std::string_view made, std::int64_t value) {
    if (made.empty() || made.size() > 20) return decimal(value);
    std::memcpy(at, made.data(), made.size());
    at += made.size();
  }
  void textField(std::string_view cp437Text) { at = writeFieldInPlace(at, cp437Text); }
};

void writeRowInPlace(TextWriter& out, const CostedCall& call) {
  RowCursor row{out.data + out.size};
  // 1995-01-02T10:00:05
  row.decimal(call.date.year);
  row.byte('-');
  row.twoDigits(call.date.month);
  row.byte('-');
  row.twoDigits(call.date.day);
  row.byte('T');
  row.twoDigits(call.hour);
  row.byte(':');
  row.twoDigits(call.minute);
  row.byte(':');
  row.twoDigits(call.second);
  row.byte(',');
  row.textField(call.node);
  row.byte(',');
  row.textField(call.name);
  row.byte(',');
  row.decimal(call.destination);
  row.byte(',');
  row.decimal(call.sentText, call.bytesSent);
  row.byte(',');
  row.decimal(call.receivedText, call.bytesReceived);
  row.byte(',');
  row.decimal(call.seconds);
  row.byte(',');
  row.decimal(call.tariff);
  row.byte(',');
  // The report's money text is the export's figure while its whole part has at most 16 digits
  // (the export keeps cents below 9 x 10^18, which a longer one may pass).
  if (call.chargeText.size() >= 4 && call.chargeText.size() <= 19) {
    std::memcpy(row.at, call.chargeText.data(), call.chargeText.size());
    row.at += call.chargeText.size();
  } else {
    const std::int64_t cents = moneyCents(call.charge);
    row.decimal(cents / 100);
    row.byte('.');
    row.twoDigits(static_cast<int>(cents % 100));
  }
  out.size = static_cast<std::size_t>(row.at - out.data);
}

}  // namespace

void writeCallExportRow(TextWriter& out, const CostedCall& call) {
  const std::size_t room = callExportRowRoom(call);
  if (out.room() >= room) return writeRowInPlace(out, call);
  // A buffer too small for the longest row: the row made aside, then cut where the buffer ends.
  std::vector<char> aside(room);
  TextWriter whole(aside.data(), room);
  writeRowInPlace(whole, call);
  writeText(out, whole.text());
}

}  // namespace kavix
