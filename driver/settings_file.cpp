#include "driver/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "destinations/destination_file.h"
#include "platform/host/environment.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/program_exit.h"
#include "records/run_options.h"
#include "records/texts.h"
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
  const std::string fd = hostEnvironment("FD");
  if (!fd.empty()) return hostPath(fd);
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
  const std::string fd = hostEnvironment("FD");
  const std::string where = !fd.empty() ? "FD=" + fd : std::string("FD is not set: the current directory");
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

// Where a damaged settings file is kept aside: "KAVIX.SYS.BAD" beside it, or, when that name is
// taken already, "KAVIX.SYS.BAD2" and so on, so that no earlier one is lost. Empty when every
// name up to BAD99 is taken.
std::string asideName(const std::string& path) {
  constexpr int MostAside = 99;
  for (int n = 1; n <= MostAside; ++n) {
    const std::string name = path + ".BAD" + (n == 1 ? std::string() : std::to_string(n));
    if (lookAtHostPath(hostPath(name)).kind == HostPathState::Missing) return name;
  }
  return {};
}

// The file name of a DOS path (what follows its last "\" or "/").
std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The way out of a damaged settings file: asks whether to keep it aside and start from the
// defaults. Yes: the file takes its aside name (never over another file), and the defaults are
// stored in its place; true. No (or no free aside name): false, and nothing is changed.
bool offerFreshSettings(RunRecord& run) {
  const std::string path = settingsPath();
  const std::string aside = asideName(path);
  if (aside.empty()) return false;
  const Texts& t = textsFor(run.settings.english);
  std::vector<std::uint8_t> saved;
  saveRect(Rect{9, 4, 71, 11}, saved);
  ConsoleGuard guard(KeepWindow | KeepTextAttr | KeepCursorPosition);
  console().textAttr = makeAttr(White, Black);
  setWindow(FullScreen);
  drawBox(Block, Rect{9, 4, 71, 11});
  setWindow(10, 5, 70, 10);
  clearWindow();
  writeLine();
  writeCenteredLine(t.settingsDamaged);
  writeLine();
  writeCenteredLine(fillText(t.keepDamagedAs, {baseName(aside)}));
  showCursor();
  const bool yes = readYesOrNo();
  restoreRect(Rect{9, 4, 71, 11}, saved);
  guard.restore();
  if (!yes) return false;
  if (!renameWithoutReplacing(path, aside)) fatalIoError(IoAccessDenied, "renaming", hostPath(path), errno);
  // The defaults of a new file, but the history is not started afresh: nothing of it is lost.
  RunOptions& r = run.options;
  const bool rescan = r.rescanLog;
  applyDefaults(run);
  r.rescanLog = rescan;
  saveSettings(run.settings);
  return true;
}

// A corrupt settings file (too short, or a wrong signature): "¡KAVIX.SYS corrupto!". Unattended,
// nobody sees the screen: the refusal is also a message on standard error, saying how to get out
// of it, and a failing status. Interactively the way out is offered; returns only when the
// damaged file was kept aside and the defaults stored in its place, and otherwise ends the
// program with exit status 0.
void refuseCorruptFile(RunRecord& run) {
  consoleWriteLine("¡KAVIX.SYS corrupto!"_cp);
  showCursor();
  if (run.options.automaticMode)
    endProgram(SettingsUnusableStatus,
               "kavix: KAVIX.SYS is corrupt (too short, or not a settings file): " + hostPath(settingsPath()) +
                   "\nkavix: run kavix once in a terminal, without /A: it offers to keep the damaged file aside as "
                   "KAVIX.SYS.BAD and to start from the defaults (or restore the file from a backup)");
  if (!offerFreshSettings(run)) endProgram(0);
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
void runInstallationSetup(RunRecord& run) {
  RunOptions& r = run.options;
  setupInstallation(run.settings.english, KavixVersion, r.systemSysop, r.systemAddress, r.installationExtra,
                    r.automaticMode, &r.systemAddressFault);
}

}  // namespace

std::string settingsPath() {
  return fdDirectoryPath("KAVIX.SYS");
}

// ---- Operations ----

void applyDefaults(RunRecord& run) {
  SystemSettings& s = run.settings;
  RunOptions& r = run.options;
  // The run options first (backgrounds, report flags, log name, colours, run mode, rescan), then
  // the destination list, then the stored settings; the later assignment wins where both exist.
  applyRunOptionDefaults(r);
  applyDestinationListDefaults(run.destinations);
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

void loadSettings(RunRecord& run) {
  const std::string path = settingsPath();
  if (!dosFileExists(path)) {
    if (run.options.automaticMode) refuseMissingSettings(path);
    runSettingsCreationDialog(run);
  }

  std::string bytes = readSettingsFile(path);
  // The version is looked at before the signature: an old file with a bad signature shows the
  // warning and is then refused.
  if (bytes.size() > 5 && static_cast<std::uint8_t>(bytes[5]) < CurrentSettingsVersion) {
    showOldVersionWarning();
  }
  if (bytes.size() < SettingsFileSize || bytes.compare(0, 5, SettingsSignature) != 0) {
    refuseCorruptFile(run);
    bytes = readSettingsFile(path);  // the defaults stored in its place
  }

  SystemSettings& s = run.settings;
  decodeSettings(bytes, s);
  toolkit().directVideo = s.directVideo;

  RunOptions& r = run.options;
  nameReportOutputs(s);
  r.costsReportEnabled = !s.costsReportName.empty();
  // Set from the outbound name and then from the inbound one: the inbound name decides.
  r.callListsEnabled = !s.outboundReportName.empty();
  r.callListsEnabled = !s.inboundReportName.empty();
}

void saveSettings(const SystemSettings& s) { replaceFileAtomically(settingsPath(), encodeSettings(s)); }

void reloadTariffs(RunRecord& run) {
  const std::string path = settingsPath();
  if (!dosFileExists(path)) {
    console().textAttr = makeAttr(White, Black);
    drawFilledBox(Block, Rect{9, 4, 71, 11}, White, Black);
    setWindow(10, 5, 70, 10);
    clearWindow();
    writeLine();
    writeCenteredLine(textsFor(run.settings.english).settingsNotFound);
    writeLine();
    endProgram(0);
  }
  std::string bytes = readSettingsFile(path);
  if (bytes.size() < SettingsFileSize) {
    refuseCorruptFile(run);
    bytes = readSettingsFile(path);  // the defaults stored in its place
  }
  decodeTariffSection(std::string_view(bytes).substr(TariffSectionOffset, TariffSectionSize),
                      run.settings.tariffCount, run.settings.tariffs);
}

void runSettingsCreationDialog(RunRecord& run) {
  SystemSettings& s = run.settings;
  std::vector<std::uint8_t> saved;
  saveRect(Rect{9, 4, 71, 11}, saved);
  console().textAttr = makeAttr(White, Black);
  drawBox(Block, Rect{9, 4, 71, 11});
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
  const Texts& t = textsFor(s.english);
  writeCenteredLine(t.settingsNotFound);
  writeLine();
  writeCenteredLine(t.createSettings);
  gotoXY(48, 6);
  showCursor();
  for (;;) {
    const int key = readKey();
    if (key == 'Y' || key == 'y' || key == 'S' || key == 's') break;
    if (key == 'N' || key == 'n') endProgram(0);
  }

  runInstallationSetup(run);
  applyDefaults(run);
  saveSettings(s);
  restoreRect(Rect{9, 4, 71, 11}, saved);
}

void showOldVersionWarning() {
  ConsoleGuard guard(KeepWindow);
  setWindow(FullScreen);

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
