// The generator of a busy node's mailer log: the benchmark's logs (bench/log_generator.cpp writes
// them and says what they hold; the same seed gives the same bytes, so the benchmark's figures
// compare across runs), and the lines of the tests that check the scan's fast forms against
// their plain references.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>


namespace kavix::bench {

// One system of the generated node list; `listed` is true for the first `listed` systems that
// makeSystems makes and false for the rest.
struct System {
  std::string node;
  std::string name;
  std::string sysop;
  std::string mailer;
  std::string phone;
  bool listed = true;
};

// Pools that pick() draws from uniformly, so a repeated entry weighs more: "BBS" appears three
// times in nameSuffixes and is chosen 3 times in 8.
inline const char* const firstNames[] = {"Juan", "Ana", "Pedro", "Pilar", "Jordi", "Elena", "Carlos", "Vicent",
                                  "Quim", "Marta", "Luis", "Rosa", "Xavier", "Nuria", "Andres", "Lola"};
inline const char* const lastNames[] = {"Perez", "Gil", "Ruiz", "Ortega", "Puig", "Ramos", "Vidal", "Ferrer",
                                 "Serra", "Lopez", "Garcia", "Moreno", "Soler", "Castro", "Navarro"};
inline const char* const namePrefixes[] = {"The", "La", "El", "Hub", "Nueva", "Punto", "Archivo", "Valle",
                                    "Costa", "Sierra", "Puerto", "Torre", "Radio", "Club", "Casa"};
inline const char* const nameWords[] = {"Taberna", "Frontera", "Libre", "Lejano", "Azul", "Norte", "Sur",
                                 "Barcelona", "Valencia", "Madrid", "Sevilla", "Bilbao", "Digital",
                                 "Modem", "Byte", "Fido", "Echo", "Nodo", "Red", "Central"};
inline const char* const nameSuffixes[] = {"BBS", "BBS", "BBS", "Node", "Hub", "Point", "Online", "Line"};
inline const char* const mailers[] = {"FrontDoor 2.12", "FrontDoor 2.11", "FrontDoor 2.02", "BinkleyTerm 2.60",
                               "D'Bridge 1.58", "Terminate 4.00", "InterMail 2.29", "McMail 1.0"};
// Indexed by weekday - 1 (1 is Mon, 7 is Sun) and month - 1 (1 is Jan), as day() uses them.
inline const char* const weekdayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
inline const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The empty last entry gives a file name with no extension.
inline const char* const extensions[] = {".PKT", ".MO0", ".TU1", ".WE2", ".TH3", ".FR4", ".SA5", ".SU6",
                                  ".ZIP", ".A05", ".Z07", ".ARJ", ""};
inline const char* const speeds[] = {"2400", "9600/ARQ", "14400/ARQ/V42BIS", "14400/ARQ/V32b", "28800/ARQ/V34",
                              "19200/ARQ/V32t"};

// Every byte comes from rng_, so the same seed and the same calls in the same order give the same
// log. makeSystems must run before day(), with at least one listed system, because each call event
// picks its system from `systems`.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  // The log written so far and not yet taken.
  std::string text;

  std::vector<System> systems;

  void makeSystems(int listed, int unlisted) {
    for (int i = 0; i < listed + unlisted; ++i) {
      System s;
      // Zone 2, net 340 to 348 and node 1 to 300. For i = 5 this gives "2:345/186", and since 5 %
      // 11 == 5 a point is added: "2:345/186.6".
      s.node = "2:" + std::to_string(340 + i % 9) + "/" + std::to_string(1 + (i * 37) % 300);
      if (i % 11 == 5) {
        s.node += '.';
        s.node += std::to_string(1 + i % 9);
      }
      s.name = std::string(pick(namePrefixes)) + " " + pick(nameWords);
      if (uniform(3) != 0) s.name += std::string(" ") + pick(nameSuffixes);
      s.name += ' ';
      s.name += std::to_string(i + 1);  // names stay unique
      if (i % 17 == 3) s.name += " de la Costa Mediterranea";  // longer than the 25 kept
      s.sysop = std::string(pick(firstNames)) + " " + pick(lastNames);
      s.mailer = pick(mailers);
      // For i = 0 this gives "91-555-1000".
      s.phone = std::to_string(91 + i % 9) + "-555-" + std::to_string(1000 + (i * 7919) % 9000);
      s.listed = i < listed;
      systems.push_back(s);
    }
  }

  // One day of the log, appended to `text`.
  void day(int weekday, int dayOfMonth, int month, int year) {
    // Holds the longest header with room to spare. The year is printed as two digits (year % 100).
    char header[96];
    // Some mailer versions write a one-digit day without the leading zero.
    if (dayOfMonth < 10 && uniform(4) == 0)
      std::snprintf(header, sizeof header, "----------  %s %d %s %02d, FrontDoor 2.12", weekdayNames[weekday - 1],
                    dayOfMonth, monthNames[month - 1], year % 100);
    else
      std::snprintf(header, sizeof header, "----------  %s %02d %s %02d, FrontDoor 2.12", weekdayNames[weekday - 1],
                    dayOfMonth, monthNames[month - 1], year % 100);
    // A blank line goes before each day's header.
    blank();
    raw(header);
    // The day's first event falls between 60 and 659 seconds after midnight.
    clock_ = 60 + uniform(600);
    event('=', "FrontDoor 2.12 started on task 1");
    // No new activity starts once the clock reaches 85400. The draw gives 38% plain outbound
    // calls, 8% outbound calls with the summary after the block, 10% without connection, 4%
    // carrier lost, 20% inbound with a summary, 5% inbound ending in progress, 2% a call inside an
    // inbound block and 13% noise.
    while (clock_ < 86000 - 600) {
      const int r = uniform(100);
      if (r < 38) outboundCall(false);
      else if (r < 46) outboundCall(true);
      else if (r < 56) noConnection();
      else if (r < 60) carrierLost();
      else if (r < 80) inboundSession(false);
      else if (r < 85) inboundSession(true);
      else if (r < 87) callInsideInboundBlock();
      else noise();
      // Adds a gap of 30 to 929 seconds between activities, on top of the ticks each activity
      // makes.
      clock_ += 30 + uniform(900);
    }
    event('=', "FrontDoor 2.12 ended");
  }

  // Counts each byte appended to `text`, CR LF included; taking `text` does not reset it.
  std::uint64_t written() const { return written_; }

 private:
  std::mt19937 rng_;
  int clock_ = 0;  // seconds since midnight
  std::uint64_t written_ = 0;
  std::string line_;

  // The remainder of one draw; n must be positive.
  int uniform(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  template <std::size_t N>
  const char* pick(const char* const (&list)[N]) {
    return list[uniform(static_cast<int>(N))];
  }
  // Unlisted systems sit after the listed ones because makeSystems appends them in that order, so
  // they start at index listedCount().
  const System& anySystem() {
    // About one call in twelve names a system missing from the list.
    const int unlisted = static_cast<int>(systems.size()) - listedCount();
    if (unlisted > 0 && uniform(12) == 0) return systems[listedCount() + uniform(unlisted)];
    // Some systems are called far more often than others (a hub, a few neighbours).
    const int n = listedCount();
    // Taking the lower of two draws favours low indexes: P(k) = (2(n-k)-1)/n², so with n = 10
    // index 0 is chosen 19% of the time and index 9 only 1%.
    const int a = uniform(n), b = uniform(n);
    return systems[a < b ? a : b];
  }
  // Recounted on each call by walking all systems.
  int listedCount() const {
    int n = 0;
    for (const System& s : systems) n += s.listed ? 1 : 0;
    return n;
  }

  // Every line goes through here, so `text` and written_ stay in step.
  void raw(const std::string& line) {
    written_ += line.size() + 2;
    text += line;
    text += "\r\n";
  }
  void blank() { raw(""); }

  // Lines are the status character, the time and two spaces. The clock is capped at 86399 so that
  // late events still show 23:59:59 and never an hour of 24.
  void event(char status, const std::string& text) {
    if (clock_ > 86399) clock_ = 86399;
    char stamp[32];
    // For clock_ = 3725 this prints "+ 01:02:05  ".
    std::snprintf(stamp, sizeof stamp, "%c %02d:%02d:%02d  ", status, clock_ / 3600, clock_ / 60 % 60, clock_ % 60);
    line_.assign(stamp);
    line_ += text;
    raw(line_);
  }
  void tick(int seconds) { clock_ += seconds; }

  std::string fileName(bool outbound) {
    char name[16];
    // One name in five is a plain word; the rest are 8 hex digits of a fresh draw, which fit in
    // `name`.
    if (uniform(5) == 0) {
      static const char* const words[] = {"NODEDIFF", "NODELIST", "README", "FILES", "ARCHIVO", "NEWS", "LETTER"};
      std::snprintf(name, sizeof name, "%s", pick(words));
    } else {
      std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(rng_()));
    }
    return std::string(outbound ? "C:\\FD\\OUT\\" : "C:\\FD\\IN\\") + name + pick(extensions);
  }

  // Transfers of one session: some in the CPS form, some in the plain form that an efficiency
  // line completes. Returns the seconds they took.
  int transfers(int files) {
    int seconds = 0;
    for (int f = 0; f < files; ++f) {
      const bool sent = uniform(2) == 0;
      // Sizes run from 256 to 40255 bytes, or in one case in eight up to 400255.
      const int bytes = 256 + uniform(uniform(8) == 0 ? 400000 : 40000);
      const int cps = 180 + uniform(3200);
      // A file of 40000 bytes at 200 CPS takes 1 + 200 = 201 seconds; the clock and the returned
      // total both grow by that.
      tick(1 + bytes / cps);
      seconds += 1 + bytes / cps;
      std::string text = std::string(sent ? "Sent " : "Rcvd ") + fileName(sent);
      // Three transfers in four carry the CPS form. The rest get an Effic line of 80% to 98% after
      // them.
      if (uniform(4) != 0) {
        text += "; " + std::to_string(bytes) + "b, " + std::to_string(cps) + " CPS";
        event('*', text);
      } else {
        event('*', text);
        event(' ', "Effic " + std::to_string(80 + uniform(19)) + "% (" + std::to_string(bytes) + " bytes), " +
                       std::to_string(cps) + " Cps.");
      }
    }
    return seconds;
  }

  void detailOpening(const System& s) {
    if (uniform(3) == 0) event('~', "AKA " + s.node + ".0@fidonet");
    event('~', "SysOp: " + s.sysop);
    event('~', "Using: " + s.mailer);
  }

  // Prints minutes and seconds, with the minutes taken modulo 100. 125 s gives "02:05", and so
  // does 6125 s (102 minutes).
  static std::string duration(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60 % 100, seconds % 60);
    return text;
  }

  void outboundCall(bool summaryAfterBlock) {
    const System& s = anySystem();
    event('+', "Calling " + s.node + ", " + s.name);
    tick(1);
    event(' ', "Dialing " + s.phone);
    tick(15 + uniform(20));
    event(' ', std::string("Connect ") + pick(speeds));
    tick(2);
    // The summary's duration runs from the session line that follows, not from the dialling.
    const int start = clock_;
    event('+', s.node + ", " + s.name);
    detailOpening(s);
    const int files = uniform(4);
    transfers(files);
    tick(2 + uniform(10));
    const std::string summary =
        "Summary To " + s.node + ", " + duration(clock_ - start) + ", " + std::to_string(files) + " files";
    // In this form the "End of session" line comes before the $ summary.
    if (summaryAfterBlock) {
      event('+', "End of session");
      tick(1);
    }
    event('$', summary);
    tick(1);
    event(' ', "Hangup");
  }

  void noConnection() {
    const System& s = anySystem();
    event('+', "Calling " + s.node + ", " + s.name);
    tick(1);
    event(' ', "Dialing " + s.phone);
    tick(20 + uniform(40));
    switch (uniform(3)) {
      case 0: event('!', "No response"); break;
      case 1: event(' ', "Busy"); break;
      default: event(' ', "No carrier"); break;
    }
  }

  void carrierLost() {
    const System& s = anySystem();
    event('+', "Calling " + s.node + ", " + s.name);
    tick(1);
    event(' ', "Dialing " + s.phone);
    tick(15 + uniform(20));
    event(' ', std::string("Connect ") + pick(speeds));
    tick(3 + uniform(30));
    event(' ', uniform(2) ? "Carrier lost" : "Session handshake failed");
  }

  void inboundSession(bool endsWithProgress) {
    const System& s = anySystem();
    event(' ', "Ring");
    tick(2);
    event(' ', std::string("Incoming call at ") + pick(speeds));
    tick(2);
    const int start = clock_;
    event('+', s.node + ", " + s.name);
    detailOpening(s);
    if (uniform(10) == 0) event('?', "Password? none");
    const int files = uniform(4);
    transfers(files);
    tick(2 + uniform(8));
    // Without a summary line, the session ends on its progress line.
    if (endsWithProgress)
      event('+', "End of session");
    else
      event('$', "Summary From " + s.node + ", " + duration(clock_ - start) + ", " + std::to_string(files) + " files");
  }

  // An inbound session whose block meets our own call, which then fails.
  void callInsideInboundBlock() {
    const System& caller = anySystem();
    event('+', caller.node + ", " + caller.name);
    detailOpening(caller);
    event(' ', "Nothing to send to " + caller.node);
    tick(20 + uniform(40));
    // This second draw may return the same system as the caller.
    const System& s = anySystem();
    event('+', "Calling " + s.node + ", " + s.name);
    tick(1);
    event(' ', "Dialing " + s.phone);
    tick(20 + uniform(40));
    event('!', "No response");
  }

  void noise() {
    switch (uniform(8)) {
      case 0: event(' ', "Event A begins: zone mail hour"); break;
      case 1: event(' ', "Event A ends"); break;
      case 2: blank(); break;
      case 3: event(' ', "Scanning outbound"); break;
      case 4: event(' ', "Nodelist index updated, " + std::to_string(uniform(9000)) + " entries"); break;
      case 5: event(' ', "Executing errorlevel 100"); break;
      case 6: event(' ', std::string(120 + uniform(300), 'x')); break;  // longer than a log line
      default: event(' ', "Unable to open C:\\FD\\BAD\\FILE.TMP"); break;
    }
  }
};

// month must be 1 to 12. The Gregorian leap rule gives 28 days in February 1900 and 29 in February
// 2000.
inline int daysIn(int month, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace kavix::bench
