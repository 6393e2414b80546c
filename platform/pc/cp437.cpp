/*
 * Wraps the compile-time converters of the header into string results. UTF-8 becomes CP437 bytes
 * through cp437Into, and CP437 becomes UTF-8 by looking each byte up in cp437ToUnicode and
 * encoding that code point.
 */
#include "platform/pc/cp437.h"

namespace kavix {

std::string cp437(std::string_view utf8) {
  // Each UTF-8 sequence yields at most one byte, so utf8.size() bytes always suffice. The resize
  // then cuts to what was written: "é" (2 bytes) leaves 1.
  std::string out(utf8.size(), '\0');
  out.resize(cp437Into(utf8, out.data()));
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  // Picks 1 to 4 bytes by range. For example, U+00E9 gives 0xC3 (0xC0 | 3) and then 0xA9 (0x80 |
  // 0x29).
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf8FromCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) appendUtf8(out, cp437ToUnicode[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace kavix
