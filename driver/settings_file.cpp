#include "driver/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "destinations/destination_list.h"
#include "driver/run_options.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/program_exit.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"
#include "services/installation.h"

namespace kavix {

namespace {

SystemSettings theSettings;

// Written only when an out-of-range tariff or weekday is asked for; cleared at every such use.
TariffDayEntry scratchEntry;

constexpr std::size_t TariffSectionSize = 1 + MaxTariffs * DaysPerWeek * 4;  // 253

bool inTable(int tariff, int weekday) {
  return tariff >= 1 && tariff <= MaxTariffs && weekday >= 1 && weekday <= DaysPerWeek;
}

// The text at its full width: cut, then padded with zero bytes.
void putText(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t n = std::min(text.size(), width);
  out.append(text.substr(0, n));
  out.append(width - n, '\0');
}

// A stored text: the field without any of its zero bytes.
std::string takeText(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (char c : field) {
    if (c != '\0') text.push_back(c);
  }
  return text;
}

void putReal(std::string& out, double value) {
  const StoredReal stored = encodeReal(value);
  out.push_back(static_cast<char>(stored.whole));
  out.push_back(static_cast<char>(stored.hundredths));
}

double takeReal(std::string_view bytes, std::size_t offset) {
  return decodeReal({static_cast<std::uint8_t>(bytes[offset]), static_cast<std::uint8_t>(bytes[offset + 1])});
}

std::uint8_t byteAt(std::string_view bytes, std::size_t offset) { return static_cast<std::uint8_t>(bytes[offset]); }

// The directory the settings are looked for in, as the host names it.
std::string settingsDirectory() {
  const char* fd = std::getenv("FD");
  if (fd && *fd) return hostPath(fd);
  char here[4096];
  return ::getcwd(here, sizeof here) ? std::string(here) : std::string(".");
}

// `text` as one word for the shell.
std::string shellWord(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@") ==
                           std::string::npos)
    return text;
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Ends an unattended run that has no settings to run with, saying where they were looked for
// and how to make them. `directoryUsable`: the directory exists, so the advice can name it.
[[noreturn]] void refuseUnattendedRun(const std::string& problem, bool directoryUsable) {
  const std::string dir = settingsDirectory();
  const char* fd = std::getenv("FD");
  const std::string where = fd && *fd ? "FD=" + std::string(fd) : std::string("FD is not set: the current directory");
  std::string message = "kavix: " + problem + "\n";
  message += "kavix: KAVIX.SYS is looked for in the directory named by FD (" + where + "): " + dir + "\n";
  if (directoryUsable)
    message += "kavix: to create it, run kavix there once in a terminal, without /A: cd " + shellWord(dir) +
               " && FD=" + shellWord(dir) + " kavix";
  else
    message += "kavix: set FD to the node's directory, and create KAVIX.SYS by running kavix there once in a "
               "terminal, without /A (for example: cd /fido && FD=/fido kavix)";
  endProgram(SettingsUnusableStatus, message);
}

// An unattended run without a readable settings file at `path` (nothing is asked there): says why.
[[noreturn]] void refuseMissingSettings(const std::string& path) {
  const std::string file = hostPath(path);
  const std::string dir = settingsDirectory();
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0)
    refuseUnattendedRun("the directory " + dir + " cannot be used: " + std::strerror(errno), false);
  if (!S_ISDIR(st.st_mode)) refuseUnattendedRun("FD names " + dir + ", which is not a directory", false);
  if (::stat(file.c_str(), &st) != 0) refuseUnattendedRun("KAVIX.SYS not found: there is no file " + file, true);
  if (!S_ISREG(st.st_mode)) refuseUnattendedRun("KAVIX.SYS is not a file: " + file, true);
  if (::access(file.c_str(), R_OK) != 0)
    refuseUnattendedRun("KAVIX.SYS cannot be read: " + file + ": " + std::strerror(errno), true);
  refuseUnattendedRun("KAVIX.SYS cannot be read: " + file, true);
}

// Ends the program the way a corrupt settings file is refused. Unattended, nobody sees the
// screen: the refusal is also a message on standard error and a failing status.
[[noreturn]] void refuseCorruptFile() {
  consoleWriteLine("¡KAVIX.SYS corrupto!"_cp);
  showCursor();
  if (runOptions().automaticMode)
    endProgram(SettingsUnusableStatus,
               "kavix: KAVIX.SYS is corrupt (too short, or not a settings file): " + utf8FromCp437(hostPath(settingsPath())) +
                   "\nkavix: store the configuration again from the menus (run kavix without /A), or restore the file");
  endProgram(0);
}

// The whole file, or the refusal when it is shorter than the settings.
std::string readSettingsFile(const std::string& path) {
  DosFile file;
  file.open(path, DosFile::Mode::Read);
  std::string bytes(SettingsFileSize, '\0');
  const std::size_t got = file.read(bytes.data(), bytes.size());
  file.close();
  bytes.resize(got);
  return bytes;
}

// The installation set-up of the services with the installation texts (nothing is asked in
// automatic mode).
void runInstallationSetup() {
  RunOptions& r = runOptions();
  setupInstallation(theSettings.english, KavixVersion, r.systemSysop, r.systemAddress, r.installationExtra,
                    r.automaticMode);
}

}  // namespace

bool tariffHourSet(const TariffDayEntry& entry, int hour) {
  if (hour < 1 || hour > 24) return false;
  const int i = hour - 1;
  return (entry.hourMask[i / 8] >> (7 - i % 8)) & 1;
}

void setTariffHour(TariffDayEntry& entry, int hour, bool on) {
  if (hour < 1 || hour > 24) return;
  const int i = hour - 1;
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (7 - i % 8));
  if (on) {
    entry.hourMask[i / 8] |= bit;
  } else {
    entry.hourMask[i / 8] &= static_cast<std::uint8_t>(~bit);
  }
  const bool any = entry.hourMask[0] || entry.hourMask[1] || entry.hourMask[2];
  entry.marker = any ? MarkerUsed : MarkerEmpty;
}

TariffDayEntry& TariffTable::at(int tariff, int weekday) {
  if (!inTable(tariff, weekday)) {
    scratchEntry = TariffDayEntry{};
    return scratchEntry;
  }
  return entries[tariff - 1][weekday - 1];
}

const TariffDayEntry& TariffTable::at(int tariff, int weekday) const {
  if (!inTable(tariff, weekday)) {
    scratchEntry = TariffDayEntry{};
    return scratchEntry;
  }
  return entries[tariff - 1][weekday - 1];
}

void clearTariffTable(TariffTable& table) {
  for (auto& row : table.entries) {
    for (auto& entry : row) entry = TariffDayEntry{};
  }
}

SystemSettings& settings() { return theSettings; }

void resetSettings() { theSettings = SystemSettings{}; }

void setDirectVideo(bool on) {
  theSettings.directVideo = on;
  toolkit().directVideo = on;
}

std::string settingsPath() {
  const char* fd = std::getenv("FD");
  std::string path = fd ? fd : "";
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + "KAVIX.SYS";
}

// ---- The file format ----

StoredReal encodeReal(double value) {
  if (!(value > 0)) return {};  // negative, zero or NaN
  if (value >= 255.99) return {255, 99};
  // Hundredths rounded to the nearest: 1.15 is 114.999... hundredths in binary.
  const long hundredths = std::lround(value * 100.0);
  const long capped = std::min(hundredths, 25599L);
  return {static_cast<std::uint8_t>(capped / 100), static_cast<std::uint8_t>(capped % 100)};
}

double decodeReal(StoredReal stored) { return stored.whole + stored.hundredths / 100.0; }

std::string encodeSettings(const SystemSettings& s) {
  std::string out;
  out.reserve(SettingsFileSize);
  out.append(SettingsSignature);
  out.push_back(static_cast<char>(s.settingsVersion));
  putText(out, s.systemName, SystemNameWidth);
  out.push_back(static_cast<char>((s.directVideo ? 128 : 0) + (s.english ? 64 : 0)));
  putText(out, s.costsReportName, ReportNameWidth);
  putText(out, s.outboundReportName, ReportNameWidth);
  putText(out, s.inboundReportName, ReportNameWidth);
  putText(out, s.printerDevice, PrinterDeviceWidth);
  putReal(out, s.stepPrice);
  putReal(out, s.taxPercent);
  putReal(out, s.secondsToConnect);
  out.push_back(static_cast<char>(std::min<int>(s.tariffCount, MaxTariffs)));
  for (const auto& row : s.tariffs.entries) {
    for (const auto& entry : row) {
      for (std::uint8_t b : entry.hourMask) out.push_back(static_cast<char>(b));
      out.push_back(static_cast<char>(entry.marker));
    }
  }
  return out;
}

void decodeTariffSection(std::string_view section, std::uint8_t& tariffCount, TariffTable& table) {
  tariffCount = std::min<std::uint8_t>(byteAt(section, 0), MaxTariffs);
  std::size_t at = 1;
  for (auto& row : table.entries) {
    for (auto& entry : row) {
      for (std::uint8_t& b : entry.hourMask) b = byteAt(section, at++);
      entry.marker = byteAt(section, at++);
    }
  }
}

void decodeSettings(std::string_view bytes, SystemSettings& s) {
  s.signature = std::string(bytes.substr(0, 5));
  s.settingsVersion = byteAt(bytes, 5);
  s.systemName = takeText(bytes.substr(6, SystemNameWidth));
  const std::uint8_t flags = byteAt(bytes, 38);
  s.costsReportName = takeText(bytes.substr(39, ReportNameWidth));
  s.outboundReportName = takeText(bytes.substr(79, ReportNameWidth));
  s.inboundReportName = takeText(bytes.substr(119, ReportNameWidth));
  s.printerDevice = takeText(bytes.substr(159, PrinterDeviceWidth));
  s.stepPrice = takeReal(bytes, 165);
  s.taxPercent = takeReal(bytes, 167);
  s.secondsToConnect = takeReal(bytes, 169);
  decodeTariffSection(bytes.substr(TariffSectionOffset, TariffSectionSize), s.tariffCount, s.tariffs);
  s.taxApplies = s.taxPercent > 0;
  s.directVideo = (flags & 128) != 0;
  s.english = (flags & 64) != 0;
}

// ---- Operations ----

void applyDefaults() {
  SystemSettings& s = theSettings;
  RunOptions& r = runOptions();
  // The run options first (backgrounds, report flags, log name, colours, run mode, rescan), then
  // the destination list, then the stored settings; the later assignment wins where both exist.
  applyRunOptionDefaults();
  applyDestinationListDefaults();
  s.signature = SettingsSignature;
  s.taxPercent = 0;
  s.taxApplies = false;
  console().checkBreak = true;
  r.rescanLog = true;
  s.systemName = DefaultSystemName;
  s.settingsVersion = CurrentSettingsVersion;
  s.costsReportName = "Costs.KVX";
  s.outboundReportName = "FileO.KVX";
  s.inboundReportName = "FileI.KVX";
  s.printerDevice = "Lpt1";
  s.stepPrice = 0;
  s.secondsToConnect = 7;
  s.tariffCount = 0;
  clearTariffTable(s.tariffs);
}

void loadSettings() {
  const std::string path = settingsPath();
  if (!dosFileExists(path)) {
    if (runOptions().automaticMode) refuseMissingSettings(path);
    runSettingsCreationDialog();
  }

  const std::string bytes = readSettingsFile(path);
  // The version is looked at before the signature: an old file with a bad signature shows the
  // warning and is then refused.
  if (bytes.size() > 5 && static_cast<std::uint8_t>(bytes[5]) < CurrentSettingsVersion) {
    showOldVersionWarning();
  }
  if (bytes.size() < SettingsFileSize || bytes.compare(0, 5, SettingsSignature) != 0) {
    refuseCorruptFile();
  }

  SystemSettings& s = theSettings;
  decodeSettings(bytes, s);
  toolkit().directVideo = s.directVideo;

  RunOptions& r = runOptions();
  nameReportOutputs();
  r.costsReportEnabled = !s.costsReportName.empty();
  // Set from the outbound name and then from the inbound one: the inbound name decides.
  r.callListsEnabled = !s.outboundReportName.empty();
  r.callListsEnabled = !s.inboundReportName.empty();
}

void saveSettings() { replaceFileAtomically(settingsPath(), encodeSettings(theSettings)); }

void reloadTariffs() {
  const std::string path = settingsPath();
  if (!dosFileExists(path)) {
    console().textAttr = 15;
    drawFilledBox(Block, 9, 4, 71, 11, 15, 0);
    setWindow(10, 5, 70, 10);
    clearWindow();
    writeLine();
    writeCenteredLine(theSettings.english ? "KAVIX.SYS not found!"_cp : "¡KAVIX.SYS no encontrado!"_cp);
    writeLine();
    endProgram(0);
  }
  const std::string bytes = readSettingsFile(path);
  if (bytes.size() < SettingsFileSize) refuseCorruptFile();
  decodeTariffSection(std::string_view(bytes).substr(TariffSectionOffset, TariffSectionSize),
                      theSettings.tariffCount, theSettings.tariffs);
}

void runSettingsCreationDialog() {
  SystemSettings& s = theSettings;
  std::vector<std::uint8_t> saved;
  saveRect(9, 4, 71, 11, saved);
  console().textAttr = 15;
  drawBox(Block, 9, 4, 71, 11);
  setWindow(10, 5, 70, 10);
  clearWindow();

  writeLine();
  writeCenteredLine("Idiom to use English/Spanish [I/S]??"_cp);
  writeLine();
  writeCenteredLine("¿Idioma a usar? Inglés/Español [I/S]"_cp);
  writeLine();
  gotoXY(50, 4);
  hideCursor();
  for (;;) {
    const int key = readKey();
    if (key == 'I' || key == 'i') {
      s.english = true;
      break;
    }
    if (key == 'S' || key == 's') {
      s.english = false;
      break;
    }
  }

  clearWindow();
  writeCenteredLine(s.english ? "KAVIX.SYS not found!"_cp : "¡KAVIX.SYS no encontrado!"_cp);
  writeLine();
  writeCenteredLine(s.english ? "Create a new Kavix.SYS file? [y/n] :  "_cp
                              : "¿Crear un nuevo Kavix.SYS?   [s/n] :  "_cp);
  gotoXY(48, 6);
  showCursor();
  for (;;) {
    const int key = readKey();
    if (key == 'Y' || key == 'y' || key == 'S' || key == 's') break;
    if (key == 'N' || key == 'n') endProgram(0);
  }

  runInstallationSetup();
  applyDefaults();
  saveSettings();
  restoreRect(9, 4, 71, 11, saved);
}

void showOldVersionWarning() {
  ConsoleState& con = console();
  const CellPosition windowMin = con.windowMin;
  const CellPosition windowMax = con.windowMax;
  setWindow(1, 1, 80, 25);

  beep();
  delayMs(10);
  beep();
  beep();
  delayMs(10);
  beep();
  beep();
  delayMs(10);

  clearScreen();
  writeLine(" !!! - You're using an old KAVIX.SYS      !!!  -  Estás  usando  un KAVIX.SYS"_cp);
  writeLine(" file. You need  to update  it.  For      de  una versión  anterior. Para po-"_cp);
  writeLine(" that, type:                              nerlo al día, escribe:"_cp);
  writeLine(" ");
  writeLine("                               >>> KAVIX /Update <<<");

  con.windowMin = windowMin;
  con.windowMax = windowMax;
  delayMs(1000);
}

}  // namespace kavix
