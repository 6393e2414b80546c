// A small generator of realistic mailer logs for tests: seeded, so a failing seed can be run
// again. A log is a run of days of any years from 1980 to 2079; each day opens with a date header
// that holds the year in two digits, as FrontDoor writes it (a one-digit day written as the
// mailer writes it, "Fri 5 Mar 93"), now and then a second header for a restart of the mailer,
// and holds outbound calls (with transfers in both forms, or failing without a connection) and
// inbound sessions in time order, sometimes two within the same two seconds. Files are named in
// 8.3 form or without an extension or with a short one (README, NODELIST.Z, FILE.GZ); now and
// then a transfer has no readable CPS figure (one digit, or none). Logs may cross New Year (1999
// into 2000 among them). Optionally a few headers are malformed: an unknown weekday, a weekday
// that does not fit the date, a garbled date, a header cut short.
//
// The generator also tells the date each costed call must be billed under: that of the last
// header above its "Calling" line that counts (a malformed one does not), or, for a call before
// any header that counts, that of the first one in the log. The costed calls are those that
// connect (costed at their summary) and those that fail without a connection while an inbound
// session's "+ " line has left a charge pending (the scan's rule; their time is the failure's).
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
  // Every call that is costed (a call that connects, ended by its summary), in the log's order:
  // the date it is billed under and the time of its "Calling" line. The year is 0 for calls
  // before the first header that counts when no header of the log counts (then: today's date).
  std::vector<LocalMoment> costedCalls;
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
  // The year of the first day, 1980..2079 (a log that crosses New Year ends before 2080, the
  // first year two digits cannot tell from 1980).
  int firstYear = 1994;
  // Names without an extension or with a short one, and transfers without a readable CPS
  // figure, among the others.
  bool oddTransfers = true;
};

class LogGenerator {
 public:
  explicit LogGenerator(unsigned seed) : random_(seed) {}

  GeneratedLog generate(const LogShape& shape) {
    GeneratedLog log;
    oddTransfers_ = shape.oddTransfers;
    counted_ = LocalMoment{0, 0, 0, 0, 0, 0, 0};
    first_ = counted_;
    chargePending_ = false;
    failedCall_ = nullptr;
    int year = shape.firstYear, month = 1 + pick(12), day = 1 + pick(28);
    if (shape.crossNewYear) month = 12, day = 31 - pick(shape.days > 1 ? shape.days - 1 : 1);
    for (int d = 0; d < shape.days; ++d) {
      header(log.lines, year, month, day, shape.malformedHeaders);
      int seconds = 6 * 3600 + pick(3600);
      for (int s = 0; s < shape.sessionsPerDay; ++s) {
        if (pick(8) == 0) header(log.lines, year, month, day, shape.malformedHeaders);  // a restart
        const int end = session(log.lines, seconds, log.costedCalls);
        // Now and then the next session starts a second after the last line of this one (a
        // failed call's stamp is its failure line's time: the two may share a stamp).
        seconds = end + (pick(4) == 0 ? 1 : 60 + pick(40000 / shape.sessionsPerDay));
        if (seconds > 86000) break;
      }
      log.lastDay = LocalMoment{year, month, day, 12, 0, 0, 0};
      nextDay(year, month, day);
    }
    // The calls before the first header that counts are billed under its date.
    for (LocalMoment& call : log.costedCalls) {
      if (call.year != 0) continue;
      call.year = first_.year;
      call.month = first_.month;
      call.day = first_.day;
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
    } else {
      // A header that counts: the calls after it are billed under its date.
      counted_ = LocalMoment{year, month, day, 0, 0, 0, 0};
      if (first_.year == 0) first_ = counted_;
    }
    failedCall_ = nullptr;  // a date header ends the call in progress
    lines.push_back(line);
  }

  struct Node {
    const char* address;
    const char* name;
  };
  static const Node* nodes() {
    static const Node all[] = {{"2:341/14", "The Big BBS"}, {"2:341/27", "Sur Point"},
                               {"2:341/30", "Caller BBS"},  {"2:341/33", "Norte BBS"},
                               {"2:341/99", "Mystery BBS"}};
    return all;
  }
  const Node& node() { return nodes()[pick(5)]; }

  static std::string clock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return text;
  }

  std::string fileName() {
    static const char* names[] = {"00010002.MO0", "0A1B2C3D.SU1", "NODELIST.A03", "NORTE.ZIP", "00020001.PKT",
                                  "NODEDIFF.A05", "README",       "NODELIST.Z",   "FILE.GZ"};
    return names[pick(oddTransfers_ ? 9 : 6)];
  }

  // A CPS figure: mostly readable, now and then one the log does not give readably (one digit,
  // which the scan does not read, or none at all).
  std::string cpsText(int cps) {
    if (oddTransfers_) {
      switch (pick(8)) {
        case 0: return std::to_string(cps % 10) + " ";
        case 1: return "";
        default: break;
      }
    }
    return std::to_string(cps) + " ";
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
                        "b, " + cpsText(cps) + "CPS");
      } else {
        lines.push_back("* " + clock(t) + "  " + (sent ? "Sent " : "Rcvd ") + path);
        lines.push_back("  " + clock(t) + "  Effic " + std::to_string(80 + pick(20)) + "% (" + std::to_string(bytes) +
                        " bytes), " + cpsText(cps) + "Cps.");
      }
    }
  }

  // One session from `start`; returns the time of its last line. A call that is costed is
  // added to `costed` with the date it is billed under.
  int session(std::vector<std::string>& lines, int start, std::vector<LocalMoment>& costed) {
    const Node* picked = &node();
    const int kind = pick(4);
    // A system that calls in right after a call to it failed would identify itself as the called
    // system does (the scan books its transfers as the failed call's, which is never costed):
    // the session comes from another system.
    if (kind == 0 && picked->name == failedCall_) picked = &nodes()[(picked - nodes() + 1) % 5];
    failedCall_ = kind == 1 ? picked->name : nullptr;
    const Node& n = *picked;
    const std::string who = std::string(n.address) + ", " + n.name;
    int t = start;
    switch (kind) {
      case 0: {  // inbound session, ended by a summary or by the end of the session
        lines.push_back("  " + clock(t) + "  Incoming call at 14400");
        lines.push_back("+ " + clock(t) + "  " + who);
        lines.push_back("~ " + clock(t) + "  SysOp: Somebody");
        lines.push_back("~ " + clock(t) + "  Using: FrontDoor 2.12");
        transfers(lines, t);
        t += 5;
        chargePending_ = false;  // the block's "~" lines
        if (pick(2) == 0) {
          lines.push_back("$ " + clock(t) + "  Summary From " + n.address + ", 00:40, 1 file");
        } else {
          // A "+ " line in a block takes a duration and leaves a charge pending.
          lines.push_back("+ " + clock(t) + "  End of session");
          chargePending_ = true;
        }
        break;
      }
      case 1:  // a call without a connection
        lines.push_back("+ " + clock(t) + "  Calling " + who);
        t += 40;
        lines.push_back("! " + clock(t) + "  No response");
        // With a charge left pending by an inbound session's "+ " line, the failure costs the
        // call, stamped with its own time.
        if (chargePending_) costed.push_back(costedAt(t));
        chargePending_ = false;
        break;
      default: {  // a call that connects and transfers
        costed.push_back(costedAt(t));
        chargePending_ = false;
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

  // A costed call at `t` seconds of the day, under the date of the last header that counts.
  LocalMoment costedAt(int t) const {
    LocalMoment when = counted_;
    when.hour = t / 3600 % 24;
    when.minute = t / 60 % 60;
    when.second = t % 60;
    return when;
  }

  std::mt19937 random_;
  bool oddTransfers_ = true;
  bool chargePending_ = false;
  const char* failedCall_ = nullptr;  // the system of a call that failed just before
  LocalMoment counted_{0, 0, 0, 0, 0, 0, 0};  // the date of the last header that counts
  LocalMoment first_{0, 0, 0, 0, 0, 0, 0};    // the date of the first header that counts
};

}  // namespace kavix::testsupport
