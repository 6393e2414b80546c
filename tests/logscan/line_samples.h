// Log lines to check the scan's fast forms against their reference forms with: the lines of the
// two log generators (the benchmark's, tests/support's), and randomly mutated copies of them.
// Everything is seeded, so a failing case can be run again.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "support/busy_node_log.h"
#include "records/version.h"
#include "support/log_generator.h"

namespace kavix::linesamples {

// A few days of the benchmark's log: every course of a session, unknown systems, noise.
inline std::string benchLog(unsigned seed, int days) {
  bench::Generator g(seed);
  g.makeSystems(20, 4);
  int weekday = 1, day = 1, month = 1, year = 1995;
  for (int i = 0; i < days; ++i) {
    g.day(weekday, day, month, year);
    weekday = weekday % 7 + 1;
    if (++day > bench::daysIn(month, year)) day = 1, month = month % 12 + 1;
  }
  return g.text;
}

// The lines of a log whose lines end in CR LF.
inline std::vector<std::string> splitLines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < log.size()) {
    std::size_t end = log.find("\r\n", from);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// The lines of both generators: the benchmark's for `days` days, and tests/support's with its
// malformed date headers; and now and then the empty line and the date header that this program
// appends to the log at every scan.
inline std::vector<std::string> generatedLines(unsigned seed, int days) {
  std::vector<std::string> lines;
  testsupport::LogShape shape;
  shape.days = days;
  shape.sessionsPerDay = 40;
  const std::vector<std::string> bench = splitLines(benchLog(seed, days));
  const std::vector<std::string> tests = testsupport::LogGenerator(seed).generate(shape).lines;
  for (const std::vector<std::string>* log : {&bench, &tests}) {
    for (std::size_t i = 0; i < log->size(); ++i) {
      if (i % 97 == 96) {
        lines.emplace_back();
        lines.push_back(std::string("----------  Thu 05 Jan 95, Kavix v") + KavixVersion + " processing log file.");
      }
      lines.push_back((*log)[i]);
    }
  }
  return lines;
}

// Pieces that push a line towards or just past a keyword, a delimiter or a line end: the keywords
// of the grammar whole and cut, the delimiters of its fields, line-end and control bytes.
inline const std::vector<std::string>& pieces() {
  static const std::vector<std::string> all = {
      "! ", "!", "Fail", "Fai", "ail", "Fatal timeout", "Fatal timeou", "Carrier lost", "Carrier los",
      "No response", "No respons", "Too much garbage", "Unable", "Unabl", "Seek error", "Seek erro",
      "Session handshake fail", "Session handshake Fail", "Session handshake fai", "S", "F", "U", "T",
      "\r", "\n", "\r\n", std::string(1, '\0'), "\x1A", "\xFF", "\xA4", "\x87", std::string(300, 'x'), "Calling",
      "Callin", ", ", ",", " ", "  ", ";", "; ", "b, ", "b,", " CPS", "CPS", " Cps.", " Cps", "% (", "%(",
      " bytes)", " bytes),", " bytes", "bytes),", "Effic", "Effi", "To ", " To", "To", " From", "From", "Sent",
      "Rcvd", "Sen", "AKA", "SysOp", "Using", "errorlevel", "errorleve", "rrorlevel", "-----", "----", "~", "? ",
      "?", "+", "+ ", "$", "$ ", "*", "=", "----------  ", ", Kavix v", " processing log file.", "\\", ":", ".",
      "0", "12", "345", "01:15", "\t", "\x7F",
  };
  return all;
}

// A randomly changed copy of `line`: bytes flipped or replaced, pieces, spaces, digits, ";" and
// control bytes inserted, cut short, a range removed, or doubled.
inline std::string mutate(std::string line, std::mt19937& rng) {
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int c = 0; c < changes; ++c) {
    const std::size_t at = line.empty() ? 0 : rng() % (line.size() + 1);
    switch (rng() % 9) {
      case 0:
        if (!line.empty()) line[rng() % line.size()] = static_cast<char>(rng() % 256);
        break;
      case 1:
        if (!line.empty()) line[rng() % line.size()] ^= static_cast<char>(1u << (rng() % 8));
        break;
      case 2:
      case 3:
        line.insert(at, pieces()[rng() % pieces().size()]);
        break;
      case 4: {
        static const char inserted[] = {' ', ' ', ';', ',', '0', '5', '9', '\0', '\x01', '\x1A', '\r', '\x1B'};
        line.insert(at, 1 + rng() % 3, inserted[rng() % sizeof inserted]);
        break;
      }
      case 5:
        line.resize(at);
        break;
      case 6:
        line += line;
        break;
      case 7:
        if (at < line.size()) line.erase(at, 1 + rng() % 3);
        break;
      default:
        // The first character, which decides several kinds, replaced by another status character.
        if (!line.empty()) line[0] = "+!$*~=> ?-"[rng() % 10];
        break;
    }
  }
  return line;
}

}  // namespace kavix::linesamples
