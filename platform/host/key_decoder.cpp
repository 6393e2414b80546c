#include "platform/host/key_decoder.h"

#include <string>

#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"

namespace kavix {

namespace {

using bioskey::word;

constexpr char Esc = '\x1b';

// Scan codes of the letter keys a..z on the PC keyboard.
constexpr std::uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt+1 .. Alt+9, Alt+0: scan codes 78h..81h.
std::uint8_t altDigitScan(char digit) { return digit == '0' ? 0x81 : static_cast<std::uint8_t>(0x78 + (digit - '1')); }

struct EscapeSequence {
  std::string_view bytes;
  std::uint16_t key;
};

constexpr std::uint16_t F(int n) {
  return n <= 10 ? word(static_cast<std::uint8_t>(58 + n), 0) : word(static_cast<std::uint8_t>(0x85 + n - 11), 0);
}

// Every complete sequence the keyboard knows. A complete sequence that is not here gives no key.
constexpr EscapeSequence Sequences[] = {
    // Cursor keys, normal (xterm, VT) and application (ESC O) forms.
    {"\x1b[A", bioskey::Up}, {"\x1b[B", bioskey::Down}, {"\x1b[C", bioskey::Right},
    {"\x1b[D", bioskey::Left}, {"\x1bOA", bioskey::Up}, {"\x1bOB", bioskey::Down},
    {"\x1bOC", bioskey::Right}, {"\x1bOD", bioskey::Left},
    // Home and End: xterm (ESC [ H, ESC O H), VT220 and the Linux console (1~ 4~), rxvt (7~ 8~).
    {"\x1b[H", bioskey::Home}, {"\x1bOH", bioskey::Home}, {"\x1b[1~", bioskey::Home},
    {"\x1b[7~", bioskey::Home}, {"\x1b[F", bioskey::End}, {"\x1bOF", bioskey::End},
    {"\x1b[4~", bioskey::End}, {"\x1b[8~", bioskey::End},
    // The editing keypad.
    {"\x1b[2~", bioskey::Insert}, {"\x1b[3~", bioskey::Del}, {"\x1b[5~", bioskey::PageUp},
    {"\x1b[6~", bioskey::PageDown},
    // Shift+Tab: the BIOS gives scan code 0Fh without a character.
    {"\x1b[Z", word(0x0F, 0)},
    // Function keys: xterm's F1-F4, the VT220 numbers, the Linux console's ESC [ [ A..E.
    {"\x1bOP", F(1)}, {"\x1bOQ", F(2)}, {"\x1bOR", F(3)}, {"\x1bOS", F(4)},
    {"\x1b[11~", F(1)}, {"\x1b[12~", F(2)}, {"\x1b[13~", F(3)}, {"\x1b[14~", F(4)},
    {"\x1b[15~", F(5)}, {"\x1b[17~", F(6)}, {"\x1b[18~", F(7)}, {"\x1b[19~", F(8)},
    {"\x1b[20~", F(9)}, {"\x1b[21~", F(10)}, {"\x1b[23~", F(11)}, {"\x1b[24~", F(12)},
    {"\x1b[[A", F(1)}, {"\x1b[[B", F(2)}, {"\x1b[[C", F(3)}, {"\x1b[[D", F(4)}, {"\x1b[[E", F(5)},
    // Application keypad: Enter, operators and digits as the characters they stand for.
    {"\x1bOM", bioskey::Enter}, {"\x1bOj", '*'}, {"\x1bOk", '+'}, {"\x1bOm", '-'},
    {"\x1bOn", '.'}, {"\x1bOo", '/'}, {"\x1bOp", '0'}, {"\x1bOq", '1'}, {"\x1bOr", '2'},
    {"\x1bOs", '3'}, {"\x1bOt", '4'}, {"\x1bOu", '5'}, {"\x1bOv", '6'}, {"\x1bOw", '7'},
    {"\x1bOx", '8'}, {"\x1bOy", '9'},
};

// A control sequence longer than this is not one the keyboard sends: malformed, whether it came
// whole or in pieces (a cut one cannot be waited for without end).
constexpr std::size_t MaxSequence = 32;

// The BIOS words of the control bytes 0..31 and 127; 0 for a byte that gives no key.
std::uint16_t controlKey(std::uint8_t b) {
  switch (b) {
    case 0: return 0;  // Ctrl+@: not supported
    case 3: return CtrlBreakKey;
    case 8:
    case 127: return bioskey::Backspace;
    case 9: return bioskey::Tab;
    case 10:
    case 13: return bioskey::Enter;
    case 0x1C: return word(0x2B, 0x1C);  // Ctrl+Backslash
    case 0x1D: return word(0x1B, 0x1D);  // Ctrl+]
    case 0x1E: return word(0x07, 0x1E);  // Ctrl+6
    case 0x1F: return word(0x0C, 0x1F);  // Ctrl+-
    default: return word(LetterScan[b - 1], b);  // Ctrl+A .. Ctrl+Z
  }
}

DecodedKey key(std::uint16_t k, std::size_t length) { return {KeyDecodeStatus::Key, k, length}; }
DecodedKey skip(std::size_t length) { return {KeyDecodeStatus::Skip, 0, length}; }
DecodedKey needMore() { return {KeyDecodeStatus::NeedMore, 0, 0}; }
DecodedKey loneEsc() { return key(bioskey::Esc, 1); }

// Length of the control sequence at the start of `bytes` (which begins ESC [ or ESC O), 0 when it
// is cut short, or npos when it is malformed.
std::size_t sequenceLength(std::string_view bytes) {
  std::size_t i = 2;
  if (bytes[1] == '[' && bytes.size() > 2 && bytes[2] == '[') {
    // The Linux console's function keys: ESC [ [ and one letter.
    return bytes.size() > 3 ? 4 : 0;
  }
  if (bytes[1] == '[') {
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;  // parameters
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;  // intermediates
  } else {
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  }
  if (i >= bytes.size()) return i > MaxSequence ? std::string_view::npos : 0;
  const auto final = static_cast<unsigned char>(bytes[i]);
  if (final < 0x40 || final > 0x7E || i >= MaxSequence) return std::string_view::npos;
  return i + 1;
}

DecodedKey decodeEscape(std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? loneEsc() : needMore();
  const char next = bytes[1];
  if (next == '[' || next == 'O') {
    const std::size_t length = sequenceLength(bytes);
    if (length == 0) {
      if (!final) return needMore();
      // Cut short: ESC O alone is Alt+O; anything else is a lone Esc and then its bytes.
      if (next == 'O' && bytes.size() == 2) return key(word(letterScanCode('O'), 0), 2);
      return loneEsc();
    }
    if (length == std::string_view::npos) return next == 'O' ? key(word(letterScanCode('O'), 0), 2) : loneEsc();
    const std::string_view sequence = bytes.substr(0, length);
    for (const EscapeSequence& s : Sequences)
      if (s.bytes == sequence) return key(s.key, length);
    return skip(length);
  }
  if (const std::uint8_t scan = letterScanCode(next)) return key(word(scan, 0), 2);
  if (next >= '0' && next <= '9') return key(word(altDigitScan(next), 0), 2);
  return loneEsc();
}

// Expected length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
std::size_t utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

DecodedKey decodeUtf8(std::string_view bytes, bool final) {
  const std::size_t length = utf8Length(static_cast<std::uint8_t>(bytes[0]));
  if (length == 0) return skip(1);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return final ? skip(i) : needMore();
    if ((static_cast<std::uint8_t>(bytes[i]) & 0xC0) != 0x80) return skip(i);
  }
  const std::string converted = cp437(bytes.substr(0, length));
  // cp437() answers '?' for a character CP437 lacks (and for overlong or invalid forms).
  if (converted.size() != 1 || converted[0] == '?') return skip(length);
  return key(static_cast<std::uint8_t>(converted[0]), length);
}

}  // namespace

std::uint8_t letterScanCode(char letter) {
  if (letter >= 'a' && letter <= 'z') return LetterScan[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return LetterScan[letter - 'A'];
  return 0;
}

DecodedKey decodeKey(std::string_view bytes, bool final) {
  const auto b = static_cast<std::uint8_t>(bytes[0]);
  if (b == Esc) return decodeEscape(bytes, final);
  if (b == 13 && bytes.size() > 1 && bytes[1] == '\n') return key(bioskey::Enter, 2);
  if (b < 0x20 || b == 0x7F) {
    const std::uint16_t k = controlKey(b);
    return k ? key(k, 1) : skip(1);
  }
  if (b < 0x80) return key(b, 1);
  return decodeUtf8(bytes, final);
}

std::vector<std::uint16_t> decodeKeys(std::string_view bytes) {
  std::vector<std::uint16_t> keys;
  while (!bytes.empty()) {
    const DecodedKey d = decodeKey(bytes, true);
    if (d.status == KeyDecodeStatus::Key) keys.push_back(d.key);
    bytes.remove_prefix(d.length);
  }
  return keys;
}

}  // namespace kavix
