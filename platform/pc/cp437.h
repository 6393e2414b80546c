// CP437 texts.
//
// Every text the program shows or stores is a std::string of CP437 bytes. Source files are
// UTF-8; `cp437()` (or the `_cp` literal) turns a readable literal such as "¡KAVIX.SYS corrupto!"
// or "╔═╗" into those bytes. Conversion back to Unicode happens only where a text leaves the
// program for a person: the terminal renderer and the plain-text screen dump.
#pragma once

#include <string>
#include <string_view>

namespace kavix {

// The Unicode code point shown for each CP437 byte. Every byte has a visible glyph: 0x00 shows as
// a space, 0x01..0x1F and 0x7F as the IBM PC's pictures (0x01 is ☺), so no byte of a log file
// ever reaches a terminal as a control character.
extern const char32_t cp437ToUnicode[256];

// UTF-8 to CP437. A character CP437 lacks becomes '?'; malformed UTF-8 bytes become '?'.
std::string cp437(std::string_view utf8);

// CP437 to UTF-8, every byte through cp437ToUnicode.
std::string utf8FromCp437(std::string_view text);

// One code point as UTF-8 (appended to out).
void appendUtf8(std::string& out, char32_t cp);

inline std::string operator""_cp(const char* s, std::size_t n) { return cp437(std::string_view(s, n)); }

}  // namespace kavix
