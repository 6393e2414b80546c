// Terminal bytes to BIOS key words (scan code << 8 | CP437 character).
//
// One pure, table-driven function serves every byte source: the terminal in raw mode and standard
// input read as a byte stream. What it understands:
// - printable ASCII, and UTF-8 characters that CP437 has (ñ gives A4h); scan code 0;
// - Enter: CR or LF (CR LF arriving together is one Enter); Tab; Backspace: 8 and 127;
//   Ctrl+letter as the BIOS gives it (Ctrl+A is 1E01h); Ctrl+C (2E03h, `CtrlBreakKey`), which
//   the key sources turn into a Ctrl-Break;
// - Esc: a lone ESC, when nothing follows it in time (`final`);
// - cursor keys in the xterm, VT and Linux console forms: ESC [ A and ESC O A (arrows),
//   ESC [ H / ESC O H / ESC [ 1 ~ / ESC [ 7 ~ (Home), ESC [ F / ESC O F / ESC [ 4 ~ / ESC [ 8 ~
//   (End), ESC [ 2 ~ (Ins), ESC [ 3 ~ (Del), ESC [ 5 ~ / ESC [ 6 ~ (PgUp / PgDn), ESC [ Z
//   (Shift+Tab); the application keypad (ESC O M is Enter, ESC O p..y the digits ...);
// - F1-F12: ESC O P..S, ESC [ 11~..15~, 17~..21~, 23~, 24~, and the Linux console's
//   ESC [ [ A..E (F1-F10 are scan codes 59-68, F11 and F12 85 and 86, character 0);
// - Alt+letter and Alt+digit: ESC followed by the letter or digit (Alt+X is 2D00h, Alt+1 7800h).
//
// Not supported (the sequence is consumed and no key results, or the ESC stands alone):
// - cursor and function keys with Shift, Ctrl or Alt in the xterm form (ESC [ 1 ; 5 A ...) and
//   every other complete control sequence the tables lack, mouse reports and bracketed paste
//   markers: consumed, no key;
// - a control sequence longer than 32 bytes: malformed, a lone Esc and then its bytes as keys of
//   their own, the same whether it arrives whole or in pieces;
// - Alt with anything but a letter or a digit (Alt+Enter, Alt+Backspace, Alt+punctuation, ESC
//   ESC [ A as some terminals send Alt+Up): a lone Esc, then the rest as keys of their own;
// - Ctrl+@ (byte 0), 8-bit control sequences (9Bh as CSI), input in a legacy 8-bit charset, and
//   characters CP437 lacks: dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kavix {

// Ctrl+C as the keyboard gives it. The key sources never hand it to the program: it is a
// Ctrl-Break request (see platform/pc/ctrl_break.h).
constexpr std::uint16_t CtrlBreakKey = 0x2E03;

enum class KeyDecodeStatus {
  Key,       // `key` decoded from the first `length` bytes
  Skip,      // the first `length` bytes give no key (unsupported or malformed); drop them
  NeedMore,  // the bytes begin a sequence that is not complete yet (only when !final)
};

struct DecodedKey {
  KeyDecodeStatus status = KeyDecodeStatus::Skip;
  std::uint16_t key = 0;
  std::size_t length = 0;
};

// Decodes the first key of `bytes`. `final` says no more bytes will follow soon (the input ended,
// or nothing came within the wait for the rest of a sequence): an incomplete sequence is then
// resolved (a lone ESC is Esc, ESC O is Alt+O, any other cut sequence is a lone Esc followed by
// its bytes as keys of their own), and NeedMore is never returned.
// Pre: bytes is not empty.
DecodedKey decodeKey(std::string_view bytes, bool final);

// Every key of a complete byte string (as if the input ended after it), Ctrl+C included.
std::vector<std::uint16_t> decodeKeys(std::string_view bytes);

// The scan code of a letter key (a-z, either case); 0 for anything else.
std::uint8_t letterScanCode(char letter);

}  // namespace kavix
