// Writes a benchmark node: a FrontDoor mailer log of about the size asked for, with the settings
// file and the destination list that go with it.
//
//   kavix_log_generator DIR MEGABYTES [SEED]
//
// DIR receives FD.LOG (MEGABYTES x 2^20 bytes, rounded up to the end of a day), KAVIX.SYS and
// KAVIX.CFG. The same seed gives the same files. The log follows the mailer's layout (status
// character, space, HH:MM:SS, two spaces, event text) and holds every course of a session in
// the proportions of a busy node:
//   - date headers, most with a two-digit day ("Thu 05 Jan 95"), some with a one-digit one
//     ("Tue 3 Jan 95");
//   - outbound calls with a detail block: AKA, sysop and mailer lines, transfers in the CPS form
//     and in the plain form followed by an efficiency line, closed by the summary inside the
//     block or by a progress line with the summary after the block;
//   - calls without a connection (no response, busy), calls whose carrier is lost, calls that
//     begin inside an inbound session's block and fail;
//   - inbound sessions closed by "Summary From" or by a progress line, some with a password
//     query;
//   - noise: mailer start and end lines, events, rings, blank lines, long lines, lines the scan
//     does not know;
//   - a share of systems that the destination list lacks (about one call in twelve).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/busy_node_log.h"
#include "records/system_settings.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR MEGABYTES [SEED]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const double megabytes = std::atof(argv[2]);
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1995;
  if (!(megabytes > 0)) {
    std::fprintf(stderr, "%s: the size must be a positive number of megabytes\n", argv[0]);
    return 2;
  }
  const auto target = static_cast<std::uint64_t>(megabytes * 1048576.0);

  const std::string logPath = dir + "/FD.LOG";
  std::FILE* log = std::fopen(logPath.c_str(), "wb");
  if (!log) {
    std::perror(logPath.c_str());
    return 1;
  }
  static char buffer[1 << 20];
  std::setvbuf(log, buffer, _IOFBF, sizeof buffer);

  kavix::bench::Generator g(seed);
  g.makeSystems(120, 12);
  // From Sunday 1 January 1995 on, one day after another.
  int year = 1995, month = 1, dayOfMonth = 1, weekday = 7;
  while (g.written() < target) {
    g.day(weekday, dayOfMonth, month, year);
    if (g.text.size() >= (1u << 20)) {
      std::fwrite(g.text.data(), 1, g.text.size(), log);
      g.text.clear();
    }
    weekday = weekday % 7 + 1;
    if (++dayOfMonth > kavix::bench::daysIn(month, year)) {
      dayOfMonth = 1;
      if (++month > 12) month = 1, ++year;
    }
  }
  std::fwrite(g.text.data(), 1, g.text.size(), log);
  if (std::fclose(log) != 0) {
    std::perror(logPath.c_str());
    return 1;
  }

  // The destination list: the listed systems, two tariffs (day, night and weekend).
  std::string list = "; Benchmark node: %Name (spaces as \"_\"), initial charge, step seconds per tariff.\r\n";
  for (const kavix::bench::System& s : g.systems) {
    if (!s.listed) continue;
    std::string name = s.name.substr(0, 25);
    for (char& c : name)
      if (c == ' ') c = '_';
    char entry[128];
    const int initial = 1 + static_cast<int>(s.phone[1] - '0');
    std::snprintf(entry, sizeof entry, "%%%-35s%5d.00%12d.00%12d.00\r\n", name.c_str(), initial,
                  s.phone[0] == '9' ? 30 : 60, s.phone[0] == '9' ? 60 : 120);
    list += entry;
  }

  kavix::SystemSettings s;
  s.systemName = "Benchmark Node";
  s.english = true;
  s.directVideo = true;
  s.costsReportName = "COSTS.KVX";
  s.outboundReportName = "FILEO.KVX";
  s.inboundReportName = "FILEI.KVX";
  s.stepPrice = 4.70;
  s.taxPercent = 16;
  s.secondsToConnect = 7;
  s.tariffCount = 2;
  kavix::clearTariffTable(s.tariffs);
  for (int day = 1; day <= 7; ++day)
    for (int hour = 1; hour <= 24; ++hour) {
      const bool daytime = day <= 5 && hour >= 8 && hour <= 21;
      kavix::setTariffHour(s.tariffs.at(daytime ? 1 : 2, day), hour, true);
    }
  if (!writeFile(dir + "/KAVIX.SYS", kavix::encodeSettings(s)) || !writeFile(dir + "/KAVIX.CFG", list) ||
      !writeFile(dir + "/KAVIX.INF", "SysOp=Bench Sysop\r\nAddress=2:341/1@fidonet\r\n")) {
    std::perror(dir.c_str());
    return 1;
  }
  return 0;
}
