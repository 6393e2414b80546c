// Comparing a written text file with its expected bytes, line by line, so that a failure shows
// the first line that differs with every byte visible (a missing CR or an extra blank shows).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kavix::testsupport {

// A byte string made readable: printable ASCII as it is, the rest as escapes.
inline std::string visible(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\f') out += "\\f";
    else if (c >= 32 && c < 127 && c != '\\') out += static_cast<char>(c);
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Splits after each LF (a line keeps its CR LF), so a missing or extra line end shows.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Empty when equal; otherwise the first differing line of the two texts.
inline std::string firstDifferentLine(const std::string& expected, const std::string& written) {
  if (expected == written) return {};
  const auto e = splitLines(expected), w = splitLines(written);
  for (std::size_t i = 0; i < std::max(e.size(), w.size()); ++i) {
    const std::string el = i < e.size() ? e[i] : "<no line>";
    const std::string wl = i < w.size() ? w[i] : "<no line>";
    if (el != wl) {
      return "first difference at line " + std::to_string(i + 1) + " of " + std::to_string(e.size()) +
             " expected / " + std::to_string(w.size()) + " written\n  expected: \"" + visible(el) +
             "\"\n  written:  \"" + visible(wl) + "\"";
    }
  }
  return "texts differ";  // not reached
}

}  // namespace kavix::testsupport
