// The BIOS keyboard: a keystroke is one 16-bit word, scan code in the high byte and the CP437
// character in the low byte (0 for keys without one: arrows, Home, End, Del, F-keys, Alt+letter).
//
// Keys come from a key source: the terminal, standard input read as a byte stream (when it is not
// a terminal), or a script (tests). When the source runs dry while the program waits for a key,
// the program ends with a clear message and a non-zero status instead of waiting forever.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kavix {

// Exit status when the keyboard input ends while the program waits for a key.
// 66 is "no input" in the BSD exit codes, apart from the DOS numbers of the fatal I/O errors.
constexpr int InputEndedStatus = 66;

// BIOS key words the program and its tests use (scan code << 8 | character).
namespace bioskey {
constexpr std::uint16_t word(std::uint8_t scan, std::uint8_t ch) { return static_cast<std::uint16_t>(scan << 8 | ch); }
constexpr std::uint16_t Enter = word(0x1C, 13);
constexpr std::uint16_t Esc = word(0x01, 27);
constexpr std::uint16_t Backspace = word(0x0E, 8);
constexpr std::uint16_t Tab = word(0x0F, 9);
constexpr std::uint16_t Home = word(71, 0);
constexpr std::uint16_t Up = word(72, 0);
constexpr std::uint16_t PageUp = word(73, 0);
constexpr std::uint16_t Left = word(75, 0);
constexpr std::uint16_t Right = word(77, 0);
constexpr std::uint16_t End = word(79, 0);
constexpr std::uint16_t Down = word(80, 0);
constexpr std::uint16_t PageDown = word(81, 0);
constexpr std::uint16_t Insert = word(82, 0);
constexpr std::uint16_t Del = word(83, 0);
constexpr std::uint16_t F1 = word(59, 0);
constexpr std::uint16_t AltX = word(45, 0);
// A printable character as the keyboard gives it (scan code left 0: nothing reads it).
constexpr std::uint16_t ch(char c) { return static_cast<std::uint8_t>(c); }
}  // namespace bioskey

struct KeySource {
  // A key is waiting.
  bool (*available)() = nullptr;
  // Waits for the next key; returns false when the input has ended.
  bool (*read)(std::uint16_t& key) = nullptr;
};

void setKeySource(const KeySource* source);

// Keyboard service 00h: waits for a key and returns its word. Ends the program (status
// InputEndedStatus, "keyboard input ended") when the source has no more keys.
std::uint16_t biosReadKey();

// Keyboard service 01h: a key is waiting (never blocks; draws the screen only as output does).
bool biosKeyAvailable();

// Script for tests: the given words are the next keys, then the input ends.
void scriptKeys(std::initializer_list<std::uint16_t> keys);
void scriptKeys(const std::vector<std::uint16_t>& keys);
// Script from text: each byte is one key (its character, scan code 0).
void scriptTextKeys(const char* text);
// Keys of the script not read yet.
std::size_t scriptedKeysLeft();

}  // namespace kavix
