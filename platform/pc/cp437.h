// CP437 texts.
//
// Every text the program shows or stores is a std::string of CP437 bytes. Source files are
// UTF-8; `cp437()` (or the `_cp` literal) turns a readable literal such as "¡KAVIX.SYS corrupto!"
// or "╔═╗" into those bytes, and the `_cpv` literal does the same while compiling, for the
// constant tables of texts. Conversion back to Unicode happens only where a text leaves the
// program for a person: the terminal renderer and the plain-text screen dump.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavix {

// The Unicode code point shown for each CP437 byte. Every byte has a visible glyph: 0x00 shows as
// a space, 0x01..0x1F and 0x7F as the IBM PC's pictures (0x01 is ☺), so no byte of a log file
// ever reaches a terminal as a control character.
inline constexpr char32_t cp437ToUnicode[256] = {
    // 0x00 shows as a space; 0x01..0x1F are the PC's pictures.
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' ',
};

// The CP437 byte that shows a code point: ASCII as itself, the few characters the PC draws with
// another's glyph, else the byte whose glyph it is (the lowest, where two bytes share one); '?'
// where CP437 has none.
constexpr char cp437Byte(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  switch (cp) {
    case U'\u00A0': return static_cast<char>(0xFF);  // no-break space
    case U'β': return static_cast<char>(0xE1);       // the PC's 0xE1 serves as both sharp s and beta
    case U'Ø':
    case U'∅': return static_cast<char>(0xED);
    case U'∈': return static_cast<char>(0xEE);
    default: break;
  }
  for (int b = 1; b < 256; ++b)
    if (cp437ToUnicode[b] == cp) return static_cast<char>(b);
  return '?';
}

// UTF-8 to CP437 into out (room for utf8.size() bytes); returns the number of bytes written. A
// character CP437 lacks becomes '?'; malformed UTF-8 bytes become '?'.
constexpr std::size_t cp437Into(std::string_view utf8, char* out) {
  std::size_t written = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      out[written++] = '?';
      ++i;
      continue;
    }
    if (i + len > utf8.size()) {
      out[written++] = '?';
      break;
    }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out[written++] = '?';
      ++i;
      continue;
    }
    i += len;
    out[written++] = cp437Byte(cp);
  }
  return written;
}

// UTF-8 to CP437. A character CP437 lacks becomes '?'; malformed UTF-8 bytes become '?'.
std::string cp437(std::string_view utf8);

// CP437 to UTF-8, every byte through cp437ToUnicode.
std::string utf8FromCp437(std::string_view text);

// One code point as UTF-8 (appended to out).
void appendUtf8(std::string& out, char32_t cp);

inline std::string operator""_cp(const char* s, std::size_t n) { return cp437(std::string_view(s, n)); }

// A UTF-8 literal's CP437 bytes, made while compiling. A literal with a character CP437 lacks
// does not compile (where `_cp` would write '?').
template <std::size_t N>
struct Cp437Literal {
  char bytes[N]{};
  std::size_t size = 0;
  consteval Cp437Literal(const char (&utf8)[N]) {
    size = cp437Into(std::string_view(utf8, N - 1), bytes);
    std::size_t asked = 0;
    std::size_t made = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) asked += utf8[i] == '?';
    for (std::size_t i = 0; i < size; ++i) made += bytes[i] == '?';
    if (made != asked) throw "a character CP437 lacks";
  }
};

// "Dirección"_cpv: a view of the literal's CP437 bytes, which live as long as the program.
template <Cp437Literal Text>
constexpr std::string_view operator""_cpv() {
  return std::string_view(Text.bytes, Text.size);
}

}  // namespace kavix
