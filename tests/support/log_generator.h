// A small generator of realistic mailer logs for tests: seeded, so a failing seed can be run
// again. A log is a run of days; each day opens with a date header (a one-digit day written as
// the mailer writes it, "Fri 5 Mar 93"), now and then a second header for a restart of the
// mailer, and holds outbound calls (with transfers in both forms, or failing without a
// connection) and inbound sessions in time order, sometimes two within the same two seconds.
// Logs may cross New Year. Optionally a few headers are malformed: an unknown weekday, a weekday
// that does not fit the day, a garbled date, a header cut short.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "services/mailer_log_services.h"

namespace kavix::testsupport {

struct GeneratedLog {
  std::vector<std::string> lines;  // without line ends
  LocalMoment lastDay;             // the date of the last day in the log
  // The log's bytes, each line ended with CR LF.
  std::string bytes() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\r\n";
    return all;
  }
};

struct LogShape {
  int days = 6;
  int sessionsPerDay = 5;
  bool malformedHeaders = true;
  bool crossNewYear = false;
};

class LogGenerator {
 public:
  explicit LogGenerator(unsigned seed) : random_(seed) {}

  GeneratedLog generate(const LogShape& shape) {
    GeneratedLog log;
    int year = 1994, month = 1 + pick(12), day = 1 + pick(28);
    if (shape.crossNewYear) month = 12, day = 31 - pick(shape.days > 1 ? shape.days - 1 : 1);
    for (int d = 0; d < shape.days; ++d) {
      header(log.lines, year, month, day, shape.malformedHeaders);
      int seconds = 6 * 3600 + pick(3600);
      for (int s = 0; s < shape.sessionsPerDay; ++s) {
        if (pick(8) == 0) header(log.lines, year, month, day, shape.malformedHeaders);  // a restart
        const int end = session(log.lines, seconds);
        // Now and then the next session starts a second after the last line of this one (a
        // failed call's stamp is its failure line's time: the two may share a stamp).
        seconds = end + (pick(4) == 0 ? 1 : 60 + pick(40000 / shape.sessionsPerDay));
        if (seconds > 86000) break;
      }
      log.lastDay = LocalMoment{year, month, day, 12, 0, 0, 0};
      nextDay(year, month, day);
    }
    return log;
  }

 private:
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  static const char* weekdayName(int w) {
    static const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return names[(w + 6) % 7];
  }
  static const char* monthName(int m) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names[m - 1];
  }

  static void nextDay(int& year, int& month, int& day) {
    ++day;
    if (!isValidDate(year, month, day)) {
      day = 1;
      if (++month > 12) month = 1, ++year;
    }
  }

  void header(std::vector<std::string>& lines, int year, int month, int day, bool malformed) {
    char text[96];
    const int weekday = weekdayOf(year, month, day);
    std::snprintf(text, sizeof text, "----------  %s %d %s %02d, FrontDoor 2.12", weekdayName(weekday), day,
                  monthName(month), year % 100);
    std::string line = text;
    if (malformed && pick(5) == 0) {
      switch (pick(4)) {
        case 0: line.replace(12, 3, "Xyz"); break;                        // unknown weekday
        case 1: line.replace(12, 3, weekdayName(weekday + 1 + pick(5))); break;  // does not fit the day
        case 2: line.replace(16, 4, "?? M"); break;                       // garbled date
        default: line.resize(15); break;                                  // cut short
      }
    }
    lines.push_back(line);
  }

  struct Node {
    const char* address;
    const char* name;
  };
  const Node& node() {
    static const Node nodes[] = {{"2:341/14", "The Big BBS"}, {"2:341/27", "Sur Point"},
                                 {"2:341/30", "Caller BBS"},  {"2:341/33", "Norte BBS"},
                                 {"2:341/99", "Mystery BBS"}};
    return nodes[pick(5)];
  }

  static std::string clock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return text;
  }

  std::string fileName() {
    static const char* names[] = {"00010002.MO0", "0A1B2C3D.SU1", "NODELIST.A03", "NORTE.ZIP", "00020001.PKT",
                                  "NODEDIFF.A05", "README"};
    return names[pick(7)];
  }

  // Transfer lines of a block, in the CPS form or the plain form with its efficiency line.
  void transfers(std::vector<std::string>& lines, int& t) {
    for (int n = pick(4); n > 0; --n) {
      t += 5 + pick(30);
      const bool sent = pick(2) == 0;
      const std::string path = std::string(sent ? "C:\\FD\\OUT\\" : "C:\\FD\\IN\\") + fileName();
      const int bytes = 100 + pick(50000);
      const int cps = 10 + pick(3000);
      if (pick(3) != 0) {
        lines.push_back("* " + clock(t) + "  " + (sent ? "Sent " : "Rcvd ") + path + "; " + std::to_string(bytes) +
                        "b, " + std::to_string(cps) + " CPS");
      } else {
        lines.push_back("* " + clock(t) + "  " + (sent ? "Sent " : "Rcvd ") + path);
        lines.push_back("  " + clock(t) + "  Effic " + std::to_string(80 + pick(20)) + "% (" + std::to_string(bytes) +
                        " bytes), " + std::to_string(cps) + " Cps.");
      }
    }
  }

  // One session from `start`; returns the time of its last line.
  int session(std::vector<std::string>& lines, int start) {
    const Node& n = node();
    const std::string who = std::string(n.address) + ", " + n.name;
    int t = start;
    switch (pick(4)) {
      case 0: {  // inbound session, ended by a summary or by the end of the session
        lines.push_back("  " + clock(t) + "  Incoming call at 14400");
        lines.push_back("+ " + clock(t) + "  " + who);
        lines.push_back("~ " + clock(t) + "  SysOp: Somebody");
        lines.push_back("~ " + clock(t) + "  Using: FrontDoor 2.12");
        transfers(lines, t);
        t += 5;
        if (pick(2) == 0) lines.push_back("$ " + clock(t) + "  Summary From " + n.address + ", 00:40, 1 file");
        else lines.push_back("+ " + clock(t) + "  End of session");
        break;
      }
      case 1:  // a call without a connection
        lines.push_back("+ " + clock(t) + "  Calling " + who);
        t += 40;
        lines.push_back("! " + clock(t) + "  No response");
        break;
      default: {  // a call that connects and transfers
        lines.push_back("+ " + clock(t) + "  Calling " + who);
        lines.push_back("  " + clock(t + 20) + "  Connect 14400");
        t += 22;
        lines.push_back("+ " + clock(t) + "  " + who);
        lines.push_back("~ " + clock(t) + "  SysOp: Somebody");
        lines.push_back("~ " + clock(t) + "  Using: FrontDoor 2.12");
        transfers(lines, t);
        t += 10;
        lines.push_back("$ " + clock(t) + "  Summary To " + n.address + ", 01:15, 2 files");
        break;
      }
    }
    return t;
  }

  std::mt19937 random_;
};

}  // namespace kavix::testsupport
