#include "driver/settings_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "destinations/destination_file.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/program_exit.h"
#include "records/run_options.h"
#include "records/version.h"
#include "reports/report_outputs.h"
#include "screen/console_guard.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"
#include "services/fd_directory.h"
#include "services/installation.h"

namespace kavix {

namespace {

// The directory the settings are looked for in, as the host names it.
std::string settingsDirectory() {
  const char* fd = std::getenv("FD");
  if (fd && *fd) return hostPath(fd);
  return currentDirectory();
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
  const HostPathState directory = lookAtHostPath(dir);
  if (directory.kind == HostPathState::Missing)
    refuseUnattendedRun("the directory " + dir + " cannot be used: " + std::strerror(directory.error), false);
  if (directory.kind != HostPathState::Directory)
    refuseUnattendedRun("FD names " + dir + ", which is not a directory", false);
  const HostPathState settingsFile = lookAtHostPath(file);
  if (settingsFile.kind == HostPathState::Missing)
    refuseUnattendedRun("KAVIX.SYS not found: there is no file " + file, true);
  if (settingsFile.kind != HostPathState::File) refuseUnattendedRun("KAVIX.SYS is not a file: " + file, true);
  if (!settingsFile.readable)
    refuseUnattendedRun("KAVIX.SYS cannot be read: " + file + ": " + std::strerror(settingsFile.readError), true);
  refuseUnattendedRun("KAVIX.SYS cannot be read: " + file, true);
}

// Ends the program the way a corrupt settings file is refused. Unattended, nobody sees the
// screen: the refusal is also a message on standard error and a failing status.
[[noreturn]] void refuseCorruptFile() {
  consoleWriteLine("¡KAVIX.SYS corrupto!"_cp);
  showCursor();
  if (runOptions().automaticMode)
    endProgram(SettingsUnusableStatus,
               "kavix: KAVIX.SYS is corrupt (too short, or not a settings file): " + hostPath(settingsPath()) +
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
  setupInstallation(settings().english, KavixVersion, r.systemSysop, r.systemAddress, r.installationExtra,
                    r.automaticMode, &r.systemAddressFault);
}

}  // namespace

std::string settingsPath() {
  return fdDirectoryPath("KAVIX.SYS");
}

// ---- Operations ----

void applyDefaults() {
  SystemSettings& s = settings();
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

  SystemSettings& s = settings();
  decodeSettings(bytes, s);
  toolkit().directVideo = s.directVideo;

  RunOptions& r = runOptions();
  nameReportOutputs();
  r.costsReportEnabled = !s.costsReportName.empty();
  // Set from the outbound name and then from the inbound one: the inbound name decides.
  r.callListsEnabled = !s.outboundReportName.empty();
  r.callListsEnabled = !s.inboundReportName.empty();
}

void saveSettings() { replaceFileAtomically(settingsPath(), encodeSettings(settings())); }

void reloadTariffs() {
  const std::string path = settingsPath();
  if (!dosFileExists(path)) {
    console().textAttr = 15;
    drawFilledBox(Block, 9, 4, 71, 11, 15, 0);
    setWindow(10, 5, 70, 10);
    clearWindow();
    writeLine();
    writeCenteredLine(settings().english ? "KAVIX.SYS not found!"_cp : "¡KAVIX.SYS no encontrado!"_cp);
    writeLine();
    endProgram(0);
  }
  const std::string bytes = readSettingsFile(path);
  if (bytes.size() < SettingsFileSize) refuseCorruptFile();
  decodeTariffSection(std::string_view(bytes).substr(TariffSectionOffset, TariffSectionSize),
                      settings().tariffCount, settings().tariffs);
}

void runSettingsCreationDialog() {
  SystemSettings& s = settings();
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
  ConsoleGuard guard(KeepWindow);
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

  guard.restore();
  delayMs(1000);
}

}  // namespace kavix
