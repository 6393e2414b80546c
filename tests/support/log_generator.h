// The generator of FrontDoor mailer logs for the tests and the benchmark: one random source, one
// writer of each kind of line, and two front ends.
//
// - `BusyNodeLog`, the busy node's log: the benchmark's logs (bench/log_generator.cpp writes them
//   and says what they hold; the same seed gives the same bytes, so the benchmark's figures
//   compare across runs), and the lines of the tests that check the scan's fast forms against
//   their plain references.
// - `LogGenerator`, realistic logs for the property tests. A log is a run of days of any years
//   from 1980 to 2079; each day opens with a date header that holds the year in two digits, as
//   FrontDoor writes it (a one-digit day written as the mailer writes it, "Fri 5 Mar 93"), now
//   and then a second header for a restart of the mailer, and holds outbound calls (with
//   transfers in both forms, or failing without a connection) and inbound sessions in time
//   order, sometimes two within the same two seconds. Files are named in 8.3 form or without an
//   extension or with a short one (README, NODELIST.Z, FILE.GZ); now and then a transfer has no
//   readable CPS figure (one digit, or none). Logs may cross New Year (1999 into 2000 among
//   them). Optionally a few headers are malformed: an unknown weekday, a weekday that does not
//   fit the date, a garbled date, a header cut short.
//
//   It also tells the date each costed call must be billed under: that of the last header above
//   its "Calling" line that counts (a malformed one does not), or, for a call before any header
//   that counts, that of the first one in the log. The costed calls are those that connect
//   (costed at their summary) and those that fail without a connection while an inbound
//   session's "+ " line has left a charge pending (the scan's rule; their time is the failure's).
//
// Both are seeded, so a failing seed can be run again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "services/mailer_log_services.h"

namespace kavix::testsupport {

// The one random source of both front ends.
class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  unsigned next() { return engine_(); }
  // 0 .. n - 1.
  int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
  template <std::size_t N>
  const char* pick(const char* const (&list)[N]) {
    return list[below(static_cast<int>(N))];
  }

 private:
  std::mt19937 engine_;
};

// Weekday 0 or 7 is Sunday, 1 Monday (as weekdayOf gives it).
inline const char* weekdayName(int weekday) {
  static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return names[(weekday + 6) % 7];
}

inline const char* monthName(int month) {
  static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return names[month - 1];
}

inline void nextDay(int& year, int& month, int& day) {
  ++day;
  if (!isValidDate(year, month, day)) {
    day = 1;
    if (++month > 12) month = 1, ++year;
  }
}

// The lines of a log whose lines end in CR LF, without their line ends.
inline std::vector<std::string> logLines(const std::string& log) {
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

// The writer of every kind of line, each ended with CR LF: a line is its status character, a
// space, the clock (HH:MM:SS), two spaces and its text.
class LogWriter {
 public:
  std::string text;            // the log written so far and not yet taken
  std::uint64_t written = 0;   // bytes written in all
  int clock = 0;               // seconds since midnight

  // The date header's text, with the day in two digits or, as some mailer versions write it, a
  // one-digit day without the leading zero.
  static std::string dateHeader(int weekday, int day, int month, int year, bool twoDigitDay) {
    char header[96];
    std::snprintf(header, sizeof header, twoDigitDay ? "----------  %s %02d %s %02d, FrontDoor 2.12"
                                                     : "----------  %s %d %s %02d, FrontDoor 2.12",
                  weekdayName(weekday), day, monthName(month), year % 100);
    return header;
  }

  // A file's path in the mailer's outbound or inbound folder.
  static std::string filePath(bool outbound, const std::string& name) {
    return std::string(outbound ? "C:\\FD\\OUT\\" : "C:\\FD\\IN\\") + name;
  }

  void line(const std::string& line) {
    written += line.size() + 2;
    text += line;
    text += "\r\n";
  }
  void blank() { line(""); }
  void tick(int seconds) { clock += seconds; }

  void event(char status, const std::string& eventText) {
    if (clock > 86399) clock = 86399;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%c %02d:%02d:%02d  ", status, clock / 3600, clock / 60 % 60, clock % 60);
    line_.assign(stamp);
    line_ += eventText;
    line(line_);
  }

  void calling(const std::string& node, const std::string& name) { event('+', "Calling " + node + ", " + name); }
  void dialing(const std::string& phone) { event(' ', "Dialing " + phone); }
  void connect(const std::string& speed) { event(' ', "Connect " + speed); }
  void incomingCall(const std::string& speed) { event(' ', "Incoming call at " + speed); }
  // The first line of a session's detail block: the system on the other side.
  void remote(const std::string& node, const std::string& name) { event('+', node + ", " + name); }
  void aka(const std::string& node) { event('~', "AKA " + node + ".0@fidonet"); }
  void sysop(const std::string& name) { event('~', "SysOp: " + name); }
  void mailer(const std::string& name) { event('~', "Using: " + name); }

  // A transfer in the CPS form; `cps` is the figure as written (empty: none).
  void transfer(bool sent, const std::string& path, int bytes, const std::string& cps) {
    event('*', transferText(sent, path) + "; " + std::to_string(bytes) + "b, " + figure(cps) + "CPS");
  }
  // A transfer in the plain form, which the efficiency line after it completes.
  void plainTransfer(bool sent, const std::string& path) { event('*', transferText(sent, path)); }
  void efficiency(int percent, int bytes, const std::string& cps) {
    event(' ', "Effic " + std::to_string(percent) + "% (" + std::to_string(bytes) + " bytes), " + figure(cps) +
                   "Cps.");
  }

  void summaryTo(const std::string& node, int seconds, int files) { summary("To ", node, seconds, files); }
  void summaryFrom(const std::string& node, int seconds, int files) { summary("From ", node, seconds, files); }
  void endOfSession() { event('+', "End of session"); }
  void noResponse() { event('!', "No response"); }

 private:
  std::string line_;

  static std::string transferText(bool sent, const std::string& path) {
    return std::string(sent ? "Sent " : "Rcvd ") + path;
  }
  static std::string figure(const std::string& cps) { return cps.empty() ? cps : cps + " "; }
  void summary(const char* direction, const std::string& node, int seconds, int files) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", seconds / 60 % 100, seconds % 60);
    event('$', std::string("Summary ") + direction + node + ", " + time + ", " + std::to_string(files) + " files");
  }
};

// ---------------------------------------------------------------------------------------------
// The busy node's log.

struct System {
  std::string node;
  std::string name;
  std::string sysop;
  std::string mailer;
  std::string phone;
  bool listed = true;
};

class BusyNodeLog {
 public:
  explicit BusyNodeLog(unsigned seed) : random_(seed) {}

  LogWriter log;
  std::vector<System> systems;

  void makeSystems(int listed, int unlisted) {
    static const char* const firstNames[] = {"Juan", "Ana",   "Pedro", "Pilar",  "Jordi", "Elena", "Carlos", "Vicent",
                                             "Quim", "Marta", "Luis",  "Rosa",   "Xavier", "Nuria", "Andres", "Lola"};
    static const char* const lastNames[] = {"Perez", "Gil",   "Ruiz",   "Ortega", "Puig",  "Ramos",  "Vidal", "Ferrer",
                                            "Serra", "Lopez", "Garcia", "Moreno", "Soler", "Castro", "Navarro"};
    static const char* const namePrefixes[] = {"The",   "La",     "El",     "Hub",   "Nueva", "Punto", "Archivo", "Valle",
                                               "Costa", "Sierra", "Puerto", "Torre", "Radio", "Club",  "Casa"};
    static const char* const nameWords[] = {"Taberna", "Frontera", "Libre", "Lejano",  "Azul",    "Norte", "Sur",
                                            "Barcelona", "Valencia", "Madrid", "Sevilla", "Bilbao", "Digital",
                                            "Modem",   "Byte",     "Fido",  "Echo",    "Nodo",    "Red",   "Central"};
    static const char* const nameSuffixes[] = {"BBS", "BBS", "BBS", "Node", "Hub", "Point", "Online", "Line"};
    static const char* const mailers[] = {"FrontDoor 2.12", "FrontDoor 2.11", "FrontDoor 2.02", "BinkleyTerm 2.60",
                                          "D'Bridge 1.58",  "Terminate 4.00", "InterMail 2.29", "McMail 1.0"};
    for (int i = 0; i < listed + unlisted; ++i) {
      System s;
      s.node = "2:" + std::to_string(340 + i % 9) + "/" + std::to_string(1 + (i * 37) % 300);
      if (i % 11 == 5) {
        s.node += '.';
        s.node += std::to_string(1 + i % 9);
      }
      s.name = std::string(random_.pick(namePrefixes)) + " " + random_.pick(nameWords);
      if (random_.below(3) != 0) s.name += std::string(" ") + random_.pick(nameSuffixes);
      s.name += ' ';
      s.name += std::to_string(i + 1);  // names stay unique
      if (i % 17 == 3) s.name += " de la Costa Mediterranea";  // longer than the 25 kept
      s.sysop = std::string(random_.pick(firstNames)) + " " + random_.pick(lastNames);
      s.mailer = random_.pick(mailers);
      s.phone = std::to_string(91 + i % 9) + "-555-" + std::to_string(1000 + (i * 7919) % 9000);
      s.listed = i < listed;
      systems.push_back(s);
    }
  }

  // One day of the log (weekday 1 Monday .. 7 Sunday), appended to `log.text`.
  void day(int weekday, int dayOfMonth, int month, int year) {
    // Some mailer versions write a one-digit day without the leading zero.
    const bool oneDigit = dayOfMonth < 10 && random_.below(4) == 0;
    log.blank();
    log.line(LogWriter::dateHeader(weekday, dayOfMonth, month, year, !oneDigit));
    log.clock = 60 + random_.below(600);
    log.event('=', "FrontDoor 2.12 started on task 1");
    while (log.clock < 86000 - 600) {
      const int r = random_.below(100);
      if (r < 38) outboundCall(false);
      else if (r < 46) outboundCall(true);
      else if (r < 56) noConnection();
      else if (r < 60) carrierLost();
      else if (r < 80) inboundSession(false);
      else if (r < 85) inboundSession(true);
      else if (r < 87) callInsideInboundBlock();
      else noise();
      log.tick(30 + random_.below(900));
    }
    log.event('=', "FrontDoor 2.12 ended");
  }

 private:
  static constexpr const char* speeds[] = {"2400",           "9600/ARQ",      "14400/ARQ/V42BIS",
                                           "14400/ARQ/V32b", "28800/ARQ/V34", "19200/ARQ/V32t"};
  Random random_;

  const System& anySystem() {
    // About one call in twelve names a system missing from the list.
    const int unlisted = static_cast<int>(systems.size()) - listedCount();
    if (unlisted > 0 && random_.below(12) == 0) return systems[listedCount() + random_.below(unlisted)];
    // Some systems are called far more often than others (a hub, a few neighbours).
    const int n = listedCount();
    const int a = random_.below(n), b = random_.below(n);
    return systems[a < b ? a : b];
  }
  int listedCount() const {
    int n = 0;
    for (const System& s : systems) n += s.listed ? 1 : 0;
    return n;
  }

  std::string fileName(bool outbound) {
    static const char* const extensions[] = {".PKT", ".MO0", ".TU1", ".WE2", ".TH3", ".FR4", ".SA5",
                                             ".SU6", ".ZIP", ".A05", ".Z07", ".ARJ", ""};
    char name[16];
    if (random_.below(5) == 0) {
      static const char* const words[] = {"NODEDIFF", "NODELIST", "README", "FILES", "ARCHIVO", "NEWS", "LETTER"};
      std::snprintf(name, sizeof name, "%s", random_.pick(words));
    } else {
      std::snprintf(name, sizeof name, "%08X", random_.next());
    }
    return LogWriter::filePath(outbound, std::string(name) + random_.pick(extensions));
  }

  // Transfers of one session: some in the CPS form, some in the plain form that an efficiency
  // line completes.
  void transfers(int files) {
    for (int f = 0; f < files; ++f) {
      const bool sent = random_.below(2) == 0;
      const int bytes = 256 + random_.below(random_.below(8) == 0 ? 400000 : 40000);
      const int cps = 180 + random_.below(3200);
      log.tick(1 + bytes / cps);
      const std::string path = fileName(sent);
      if (random_.below(4) != 0) {
        log.transfer(sent, path, bytes, std::to_string(cps));
      } else {
        log.plainTransfer(sent, path);
        log.efficiency(80 + random_.below(19), bytes, std::to_string(cps));
      }
    }
  }

  void detailOpening(const System& s) {
    if (random_.below(3) == 0) log.aka(s.node);
    log.sysop(s.sysop);
    log.mailer(s.mailer);
  }

  void dial(const System& s) {
    log.calling(s.node, s.name);
    log.tick(1);
    log.dialing(s.phone);
  }
  void connectAfterDialing() {
    log.tick(15 + random_.below(20));
    log.connect(random_.pick(speeds));
  }

  void outboundCall(bool summaryAfterBlock) {
    const System& s = anySystem();
    dial(s);
    connectAfterDialing();
    log.tick(2);
    const int start = log.clock;
    log.remote(s.node, s.name);
    detailOpening(s);
    const int files = random_.below(4);
    transfers(files);
    log.tick(2 + random_.below(10));
    const int seconds = log.clock - start;
    if (summaryAfterBlock) {
      log.endOfSession();
      log.tick(1);
    }
    log.summaryTo(s.node, seconds, files);
    log.tick(1);
    log.event(' ', "Hangup");
  }

  void noConnection() {
    const System& s = anySystem();
    dial(s);
    log.tick(20 + random_.below(40));
    switch (random_.below(3)) {
      case 0: log.noResponse(); break;
      case 1: log.event(' ', "Busy"); break;
      default: log.event(' ', "No carrier"); break;
    }
  }

  void carrierLost() {
    const System& s = anySystem();
    dial(s);
    connectAfterDialing();
    log.tick(3 + random_.below(30));
    log.event(' ', random_.below(2) ? "Carrier lost" : "Session handshake failed");
  }

  void inboundSession(bool endsWithProgress) {
    const System& s = anySystem();
    log.event(' ', "Ring");
    log.tick(2);
    log.incomingCall(random_.pick(speeds));
    log.tick(2);
    const int start = log.clock;
    log.remote(s.node, s.name);
    detailOpening(s);
    if (random_.below(10) == 0) log.event('?', "Password? none");
    const int files = random_.below(4);
    transfers(files);
    log.tick(2 + random_.below(8));
    if (endsWithProgress)
      log.endOfSession();
    else
      log.summaryFrom(s.node, log.clock - start, files);
  }

  // An inbound session whose block meets our own call, which then fails.
  void callInsideInboundBlock() {
    const System& caller = anySystem();
    log.remote(caller.node, caller.name);
    detailOpening(caller);
    log.event(' ', "Nothing to send to " + caller.node);
    log.tick(20 + random_.below(40));
    const System& s = anySystem();
    dial(s);
    log.tick(20 + random_.below(40));
    log.noResponse();
  }

  void noise() {
    switch (random_.below(8)) {
      case 0: log.event(' ', "Event A begins: zone mail hour"); break;
      case 1: log.event(' ', "Event A ends"); break;
      case 2: log.blank(); break;
      case 3: log.event(' ', "Scanning outbound"); break;
      case 4: log.event(' ', "Nodelist index updated, " + std::to_string(random_.below(9000)) + " entries"); break;
      case 5: log.event(' ', "Executing errorlevel 100"); break;
      case 6: log.event(' ', std::string(120 + random_.below(300), 'x')); break;  // longer than a log line
      default: log.event(' ', "Unable to open C:\\FD\\BAD\\FILE.TMP"); break;
    }
  }
};

// ---------------------------------------------------------------------------------------------
// The property tests' logs of any year.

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
    GeneratedLog result;
    log_ = LogWriter{};
    oddTransfers_ = shape.oddTransfers;
    counted_ = LocalMoment{0, 0, 0, 0, 0, 0, 0};
    first_ = counted_;
    chargePending_ = false;
    failedCall_ = nullptr;
    int year = shape.firstYear, month = 1 + random_.below(12), day = 1 + random_.below(28);
    if (shape.crossNewYear) month = 12, day = 31 - random_.below(shape.days > 1 ? shape.days - 1 : 1);
    for (int d = 0; d < shape.days; ++d) {
      header(year, month, day, shape.malformedHeaders);
      log_.clock = 6 * 3600 + random_.below(3600);
      for (int s = 0; s < shape.sessionsPerDay; ++s) {
        if (random_.below(8) == 0) header(year, month, day, shape.malformedHeaders);  // a restart
        session(result.costedCalls);
        // Now and then the next session starts a second after the last line of this one (a
        // failed call's stamp is its failure line's time: the two may share a stamp).
        log_.tick(random_.below(4) == 0 ? 1 : 60 + random_.below(40000 / shape.sessionsPerDay));
        if (log_.clock > 86000) break;
      }
      result.lastDay = LocalMoment{year, month, day, 12, 0, 0, 0};
      nextDay(year, month, day);
    }
    // The calls before the first header that counts are billed under its date.
    for (LocalMoment& call : result.costedCalls) {
      if (call.year != 0) continue;
      call.year = first_.year;
      call.month = first_.month;
      call.day = first_.day;
    }
    result.lines = logLines(log_.text);
    return result;
  }

 private:
  void header(int year, int month, int day, bool malformed) {
    const int weekday = weekdayOf(year, month, day);
    std::string line = LogWriter::dateHeader(weekday, day, month, year, false);
    if (malformed && random_.below(5) == 0) {
      switch (random_.below(4)) {
        case 0: line.replace(12, 3, "Xyz"); break;                                       // unknown weekday
        case 1: line.replace(12, 3, weekdayName(weekday + 1 + random_.below(5))); break;  // does not fit the day
        case 2: line.replace(16, 4, "?? M"); break;                                      // garbled date
        default: line.resize(15); break;                                                 // cut short
      }
    } else {
      // A header that counts: the calls after it are billed under its date.
      counted_ = LocalMoment{year, month, day, 0, 0, 0, 0};
      if (first_.year == 0) first_ = counted_;
    }
    failedCall_ = nullptr;  // a date header ends the call in progress
    log_.line(line);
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

  std::string fileName() {
    static const char* const names[] = {"00010002.MO0", "0A1B2C3D.SU1", "NODELIST.A03", "NORTE.ZIP", "00020001.PKT",
                                        "NODEDIFF.A05", "README",       "NODELIST.Z",   "FILE.GZ"};
    return names[random_.below(oddTransfers_ ? 9 : 6)];
  }

  // A CPS figure: mostly readable, now and then one the log does not give readably (one digit,
  // which the scan does not read, or none at all).
  std::string cpsFigure(int cps) {
    if (oddTransfers_) {
      switch (random_.below(8)) {
        case 0: return std::to_string(cps % 10);
        case 1: return "";
        default: break;
      }
    }
    return std::to_string(cps);
  }

  // Transfer lines of a block, in the CPS form or the plain form with its efficiency line.
  void transfers() {
    for (int n = random_.below(4); n > 0; --n) {
      log_.tick(5 + random_.below(30));
      const bool sent = random_.below(2) == 0;
      const std::string path = LogWriter::filePath(sent, fileName());
      const int bytes = 100 + random_.below(50000);
      const int cps = 10 + random_.below(3000);
      if (random_.below(3) != 0) {
        log_.transfer(sent, path, bytes, cpsFigure(cps));
      } else {
        log_.plainTransfer(sent, path);
        const std::string figure = cpsFigure(cps);
        log_.efficiency(80 + random_.below(20), bytes, figure);
      }
    }
  }

  // One session from the writer's clock, which it leaves at its last line. A call that is
  // costed is added to `costed` with the date it is billed under.
  void session(std::vector<LocalMoment>& costed) {
    const Node* picked = &nodes()[random_.below(5)];
    const int kind = random_.below(4);
    // A system that calls in right after a call to it failed would identify itself as the called
    // system does (the scan books its transfers as the failed call's, which is never costed):
    // the session comes from another system.
    if (kind == 0 && picked->name == failedCall_) picked = &nodes()[(picked - nodes() + 1) % 5];
    failedCall_ = kind == 1 ? picked->name : nullptr;
    const Node& n = *picked;
    switch (kind) {
      case 0: {  // inbound session, ended by a summary or by the end of the session
        log_.incomingCall("14400");
        log_.remote(n.address, n.name);
        log_.sysop("Somebody");
        log_.mailer("FrontDoor 2.12");
        transfers();
        log_.tick(5);
        chargePending_ = false;  // the block's "~" lines
        if (random_.below(2) == 0) {
          log_.summaryFrom(n.address, 40, 1);
        } else {
          // A "+ " line in a block takes a duration and leaves a charge pending.
          log_.endOfSession();
          chargePending_ = true;
        }
        break;
      }
      case 1:  // a call without a connection
        log_.calling(n.address, n.name);
        log_.tick(40);
        log_.noResponse();
        // With a charge left pending by an inbound session's "+ " line, the failure costs the
        // call, stamped with its own time.
        if (chargePending_) costed.push_back(costedAt(log_.clock));
        chargePending_ = false;
        break;
      default: {  // a call that connects and transfers
        costed.push_back(costedAt(log_.clock));
        chargePending_ = false;
        log_.calling(n.address, n.name);
        log_.tick(20);
        log_.connect("14400");
        log_.tick(2);
        log_.remote(n.address, n.name);
        log_.sysop("Somebody");
        log_.mailer("FrontDoor 2.12");
        transfers();
        log_.tick(10);
        log_.summaryTo(n.address, 75, 2);
        break;
      }
    }
  }

  // A costed call at `t` seconds of the day, under the date of the last header that counts.
  LocalMoment costedAt(int t) const {
    LocalMoment when = counted_;
    when.hour = t / 3600 % 24;
    when.minute = t / 60 % 60;
    when.second = t % 60;
    return when;
  }

  Random random_;
  LogWriter log_;
  bool oddTransfers_ = true;
  bool chargePending_ = false;
  const char* failedCall_ = nullptr;  // the system of a call that failed just before
  LocalMoment counted_{0, 0, 0, 0, 0, 0, 0};  // the date of the last header that counts
  LocalMoment first_{0, 0, 0, 0, 0, 0, 0};    // the date of the first header that counts
};

}  // namespace kavix::testsupport
