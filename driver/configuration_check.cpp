/*
 * Looks over the settings file and then the destination list in a fresh run record, without
 * writing to either. Each doubtful place goes through Places::add, which formats "file:line:
 * message", hands it to the writer at once and marks the outcome as doubtful. The list reader
 * reports its places through the callback tellListPlace, whose context carries the Places and the
 * list's shown name. A ProgramExit thrown while reading is caught and becomes the outcome's status
 * and message.
 */
#include "driver/configuration_check.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "destinations/destination_file.h"
#include "driver/settings_file.h"
#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/program_exit.h"
#include "records/destination_list.h"
#include "records/hour_grid.h"
#include "records/run_record.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/texts.h"

namespace kavix {

namespace {

// The file's name as the lines give it: the path the program uses, from the root.
std::string placeName(const std::string& dosPath) { return shownPath(hostPath(dosPath)); }

struct Places {
  CheckOutcome& outcome;
  CheckLineWriter write;
  void add(const std::string& file, int line, std::string_view cp437Message) {
    std::string out = file;
    // A line of 0 means the place has no line, as for the binary settings file.
    if (line > 0) {
      out += ':';
      out += std::to_string(line);
    }
    out += ": ";
    // The messages are built in CP437; the writer receives UTF-8.
    out += utf8FromCp437(cp437Message);
    out += '\n';
    write(out);
    outcome.status = CheckDoubtsStatus;
  }
};

std::string clock(int hour) {
  // Pads to two digits: 8 gives "08", while 14 stays "14".
  std::string text = hour < 10 ? "0" : "";
  text += std::to_string(hour);
  return text;
}

// Clock hours from..to (0..23) as "08:00-21:59".
std::string hourSpan(int from, int to) { return clock(from) + ":00-" + clock(to) + ":59"; }

// The tariff table: a tariff in use that covers no hour, and the hours of each weekday that no
// tariff covers (charged their initial charge alone).
void checkTariffs(const SystemSettings& s, const std::string& file, Places& places) {
  // The count is clamped to the table's size; with no tariff in use nothing is checked at all.
  const int tariffs = std::min<int>(s.tariffCount, MaxTariffs);
  if (tariffs == 0) return;
  for (int t = 1; t <= tariffs; ++t) {
    bool any = false;
    for (int d = 1; d <= DaysPerWeek && !any; ++d)
      for (int hour = 1; hour <= HoursPerDay && !any; ++hour) any = tariffHourSet(s.tariffs.at(t, d), hour);
    if (!any)
      places.add(file, 0, "tariff " + std::to_string(t) + " is in use but covers no hour of any day");
  }
  for (int d = 1; d <= DaysPerWeek; ++d) {
    std::string spans;
    int from = -1;
    // Clock hours 0..23; the tariffs number the hour 00 as 24.
    for (int clockHour = 0; clockHour <= 24; ++clockHour) {
      const bool uncovered =
          clockHour < 24 && tariffFor(s.tariffs, tariffs, d, clockHour == 0 ? HoursPerDay : clockHour) == NoTariff;
      if (uncovered && from < 0) from = clockHour;
      if (!uncovered && from >= 0) {
        spans += (spans.empty() ? "" : ", ") + hourSpan(from, clockHour - 1);
        from = -1;
      }
    }
    if (!spans.empty())
      places.add(file, 0, std::string(textsFor(true).dayNames[d - 1]) + " " + spans +
                              ": no tariff covers these hours, so a call then is charged its initial charge alone");
  }
}

// The settings file: false when there are none to check the list against.
bool checkSettings(SystemSettings& s, Places& places) {
  const std::string path = settingsPath();
  const std::string file = placeName(path);
  if (!dosFileExists(path)) {
    places.add(file, 0, "no settings file: run kavix once in a terminal, without /A, to create it");
    return false;
  }
  DosFile in;
  in.open(path, DosFile::Mode::Read);
  std::string bytes(SettingsFileSize, '\0');
  // The string is cut to the bytes actually read, so a short file fails the size test below.
  bytes.resize(in.read(bytes.data(), bytes.size()));
  in.close();
  if (bytes.size() < SettingsFileSize || bytes.compare(0, 5, SettingsSignature) != 0) {
    places.add(file, 0,
               "not a settings file (too short, or a wrong signature): kavix refuses it; run kavix in a terminal "
               "to keep it aside and start from the defaults");
    return false;
  }
  decodeSettings(bytes, s);
  // Only an older version is reported; a newer one passes without a line.
  if (s.settingsVersion < CurrentSettingsVersion)
    places.add(file, 0, "an old format (version " + std::to_string(s.settingsVersion) +
                            "): every run warns about it; run kavix /UPDATE to bring it up to date");
  checkTariffs(s, file, places);
  return true;
}

void tellListPlace(void* context, int line, const std::string& message) {
  // The cast must match the pair built in checkConfiguration.
  auto* where = static_cast<std::pair<Places*, const std::string*>*>(context);
  where->first->add(*where->second, line, message);
}

}  // namespace

CheckOutcome checkConfiguration(CheckLineWriter write) {
  CheckOutcome outcome;
  Places places{outcome, write};
  try {
    // The node's settings and list as a run would read them.
    RunRecord run;
    SystemSettings& s = run.settings;
    // Without usable settings the list is not read.
    if (!checkSettings(s, places)) return outcome;
    const std::string path = destinationListPath(run.destinations);
    const std::string file = placeName(path);
    if (!dosFileExists(path)) {
      places.add(file, 0, "no destination list: every call is charged nothing; the next run creates an example");
      return outcome;
    }
    std::pair<Places*, const std::string*> where{&places, &file};
    const ListDoubtSink sink{tellListPlace, &where};
    // Each doubtful place the reader notes comes back through tellListPlace as it is found.
    readDestinationList(run.destinations, s, &sink);
  } catch (const ProgramExit& exit) {
    outcome.status = exit.status;
    outcome.error = exit.message;
  }
  return outcome;
}

}  // namespace kavix
