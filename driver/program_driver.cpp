#include "driver/program_driver.h"

#include <string>
#include <vector>

#include "destinations/destination_file.h"
#include "destinations/unknown_destination.h"
#include "logscan/report_body.h"
#include "reports/call_lists.h"
#include "driver/command_line.h"
#include "records/run_options.h"
#include "logscan/scan_history.h"
#include "driver/settings_file.h"
#include "logscan/log_scan.h"
#include "records/scan_state.h"
#include "records/texts.h"
#include "records/version.h"
#include "menus/configuration_menu.h"
#include "menus/main_menu.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "platform/host/host.h"
#include "platform/host/node_lock.h"
#include "platform/pc/program_exit.h"
#include "reports/report_header.h"
#include "reports/report_outputs.h"
#include "reports/scan_files.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"
#include "services/installation.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

DriverState theDriver;

constexpr std::uint8_t ShadeChar = 177;  // ▒
constexpr std::uint8_t ColourDesktop = makeAttr(Green, Cyan);
constexpr std::uint8_t MonoDesktop = PlainAttr;

// The files a scan appends to and the files it reads or keeps: the program's own files.
std::vector<ScanFile> keptFiles() {
  const RunOptions& r = runOptions();
  return {
      {"the mailer log", r.mailerLogName, mailerLogNamed() ? NamedBy::CommandLine : NamedBy::Program},
      {"the inbound history file", InboundHistoryName, NamedBy::Program},
      {"the outbound history file", OutboundHistoryName, NamedBy::Program},
      {"the settings file", settingsPath(), NamedBy::Program},
      {"the destination list", destinationListPath(), NamedBy::Program},
      {"the installation record", installationInfoPath(), NamedBy::Program},
  };
}

// Every file of the coming scan, for the one check: its outputs (reports/scan_files.h), then the
// files it appends to and the files it reads or keeps.
std::vector<ScanFile> scanFiles() {
  const RunOptions& r = runOptions();
  std::vector<ScanFile> files = scanOutputFiles(settings(), r.costsReportEnabled, r.callListsEnabled);
  for (ScanFile& kept : keptFiles()) files.push_back(std::move(kept));
  return files;
}

// The two bottom rows black, with `text` centred in the first (the desktop stays above).
void showOnBottomRows(std::string_view text) {
  console().textAttr = PlainAttr;
  setWindow(1, 24, 80, 25);
  clearWindow();
  gotoXY(1, 1);
  if (!text.empty()) writeCenteredLine(text);
}

// Takes the node's lock for the scan; false when another scan kept it for the whole wait, which
// the screen says (interactive), or which ends an automatic run with NodeBusyStatus. A directory
// that cannot be locked at all (a file system without locks) is scanned without the lock.
bool lockNode(NodeLock& lock) {
  const RunOptions& r = runOptions();
  const Texts& t = textsFor(settings().english);
  const int wait = nodeLockWaitSeconds();
  NodeLock::Result result = lock.take("", 0);
  if (result == NodeLock::Result::Busy) {
    if (!r.automaticMode) {
      showOnBottomRows(fillText(t.nodeBusyWaiting, {std::to_string(wait)}));
    }
    result = lock.take("", wait);
    // The scan's own screen does not cover the bottom rows: they go back to black.
    if (!r.automaticMode && result != NodeLock::Result::Busy) showOnBottomRows("");
  }
  if (result != NodeLock::Result::Busy) return true;
  if (r.automaticMode)
    endProgram(NodeBusyStatus, "kavix: another kavix scan of this node is running: the directory " +
                                   currentDirectory() + " stayed locked for " + std::to_string(wait) +
                                   " seconds; try again later");
  showOnBottomRows(t.nodeBusyTryLater);
  hideCursor();
  writeCenteredLine(t.pressAnyKey);
  while (readKey() == 0) {
  }
  restoreRect(FullScreen, theDriver.savedScreen);
  return false;
}

// What the scan leaves said about the destination list: entries past the 140th on the scan's
// screen, last, so that the final screen keeps it; unattended, the number of doubtful places on
// standard error, with the command that lists them.
void tellListDoubts() {
  const DestinationList& list = destinationList();
  const std::string limit = listLimitWarning(settings());
  if (!limit.empty()) {
    textColor(runOptions().reportHighlightColour);
    writeLine(limit);
  }
  if (!runOptions().automaticMode || list.doubtfulPlaces == 0) return;
  const int n = list.doubtfulPlaces;
  std::string line = "kavix: " + shownPath(hostPath(destinationListPath())) + ": " + std::to_string(n) +
                     (n == 1 ? " doubtful place" : " doubtful places");
  if (list.entriesPastLimit) line += " (entries past the " + std::to_string(MaxDestinations) + "th are not used)";
  noteAtEnd(line + "; run kavix --check");
}

void appendScanStartLines() {
  const RunOptions& r = runOptions();
  // The leading line break leaves an empty line before the date header line.
  appendLogLine(r.mailerLogName,
                "\r\n----------  " + todayDateText() + ", Kavix v" + KavixVersion + " processing log file.");
  if (r.automaticMode) appendLogLine(r.mailerLogName, "- " + timeOfDayText() + "  Working in automatic mode..");
}

}  // namespace

bool namesOwnFile(std::string_view name) {
  for (const ScanFile& own : keptFiles())
    if (!own.dosPath.empty() && sameDosFile(name, own.dosPath)) return true;
  return false;
}

DriverState& driverState() { return theDriver; }

void resetProgramDriver() { theDriver = DriverState{}; }

void startUp() {
  RunOptions& r = runOptions();
  initScreen();
  // A system missing from the list is offered for definition while the log is scanned.
  installUnknownDestinationDialog();
  // System Files refuses a name of the program's own files when it is typed.
  setOwnFileQuestion(namesOwnFile);
  if (detectMultitasker()) {
    writeLine("DESQview detected!");
    beep();
  }
  // There is no overlay file in this build: nothing to open and nothing to hold in EMS.
  keyboardCursor().cursorVisible = true;
  hideCursor();
  console().textAttr = PlainAttr;
  applyDefaults();
  r.rescanLog = false;
  // The installation texts, before the command line (whose /UPDATE may ask for them again).
  loadInstallationInfo(r.systemSysop, r.systemAddress, &r.systemAddressFault);
  applyCommandLine();
  showStartup(r.reportTextColour, r.reportHighlightColour, r.reportBackground, settings().english, r.automaticMode);
  loadSettings();
  readDestinationList(settings());
  applyCommandLine();
  fillDayNames(settings().english);
}

void drawDesktop() {
  const RunOptions& r = runOptions();
  setWindow(1, 24, 80, 25);
  console().textAttr = makeAttr(Black, Black);
  clearWindow();
  const std::uint8_t attr = isColorDisplay() ? r.desktopAttribute : MonoDesktop;
  if (toolkit().directVideo) {
    setWindow(1, 1, 80, 24);
    fillWindow(ShadeChar, attr);
  } else {
    setWindow(FullScreen);
    console().textAttr = attr;
    const std::string row = repeatChar(ShadeChar, 80);
    for (int i = 0; i < 24; ++i) consoleWrite(row);
  }
  hideCursor();
}

void selectOutputs() {
  RunOptions& r = runOptions();
  r.callListsEnabled = r.callListsEnabled && r.outputToFile;
  // The costs report goes to its file exactly when the call lists are produced to files.
  r.costsReportEnabled = r.callListsEnabled && r.outputToFile;
  // Printing follows the results choice of this scan, so a printer run prints also after a run
  // of another kind in the same execution.
  r.printerEnabled = r.outputToPrinter;
  if (r.printerEnabled) {
    const std::string& device = settings().printerDevice;
    nameReportOutput(outboundReportOutput(), device);
    nameReportOutput(costsReportOutput(), device);
    r.callListsEnabled = true;
    r.costsReportEnabled = true;
  }
}

void finishScanScreen() {
  const Texts& t = textsFor(settings().english);
  console().textAttr = PlainAttr;
  setWindow(1, 24, 80, 25);
  clearWindow();
  gotoXY(1, 1);
  if (!runOptions().automaticMode) {
    hideCursor();
    writeCenteredLine(t.pressAnyKey);
    while (readKey() == 0) {
    }
    restoreRect(FullScreen, theDriver.savedScreen);
  } else {
    writeText("          Barcelona'92                                 Expo'92 Sevilla");
  }
}

void performScan() {
  RunOptions& r = runOptions();
  selectOutputs();
  // Before anything is written: no file of the scan is another of its files, nothing but a
  // regular file stands where the scan reads and appends (a FIFO, directory or device ends the
  // run with every file as it was), and the log can be read.
  refuseFileClashes(scanFiles());
  requireRegularFile(r.mailerLogName);
  requireRegularFile(InboundHistoryName);
  requireRegularFile(OutboundHistoryName);
  requireReadableLog();
  // One scan at a time in the node's directory: held until the scan's files are complete.
  NodeLock lock;
  if (!lockNode(lock)) return;
  if (r.callListsEnabled) createReportOutput(costsReportOutput());
  // The destination list as its file stands now: an entry added by hand while the menus were
  // open is listed in Step #1 and prices this scan's calls.
  readDestinationList(settings());
  showStepOneSummary(settings(), runOptions(), destinationList());
  appendScanStartLines();
  // The scan's history writer, opened here and closed at the scan's end.
  ScanHistory history;
  openScanHistory(history, runOptions());
  ScanTotals totals;
  console().checkBreak = true;
  // The tariffs as stored now (a missing settings file ends the program here).
  reloadTariffs();
  // The list was read with the number of tariffs in memory, which the menus may have changed
  // without storing it; the scan prices with the stored one, so the list is read again when the
  // two differ.
  rereadDestinationListIfTariffsChanged(settings());
  scanMailerLog(history, totals);
  // A tax of 0 clears taxApplies for the rest of the run (it is derived again at the next load):
  // a tax typed in later in the menus shows only once the settings are stored and read back.
  if (!(settings().taxPercent > 0)) settings().taxApplies = false;
  NetmailOutcome netmail = NetmailOutcome::NotAsked;
  if (r.callListsEnabled) {
    netmail = writeCallLists({.cursorRow = whereY(),
                              .taxPercent = settings().taxPercent,
                              .chargeTotal = totals.grandTotal,
                              .reportBackground = r.reportBackground,
                              .reportHighlightColour = r.reportHighlightColour,
                              .listBackground = r.listBackground,
                              .mailerLogName = r.mailerLogName},
                             {settings(), r, destinationList(), totals.destinations});
  }
  console().checkBreak = false;
  tellListDoubts();
  lock.release();
  finishScanScreen();
  // The screen and the log have said it; unattended, the run fails so that cron shows it too.
  if (r.automaticMode && netmail == NetmailOutcome::BadAddress)
    endProgram(SettingsUnusableStatus, "kavix: netmail not written: " + utf8FromCp437(r.systemAddressFault));
}

void runCycle() {
  RunOptions& r = runOptions();
  clearTariffTable(settings().tariffs);
  loadSettings();
  applyCommandLine();
  r.desktopAttribute = isColorDisplay() && r.colourAllowed ? ColourDesktop : MonoDesktop;
  textBackground(r.reportBackground);
  setWindow(FullScreen);
  drawDesktop();
  // Any later save writes the current format.
  settings().settingsVersion = CurrentSettingsVersion;

  if (!r.automaticMode) {
    console().checkBreak = false;
    mainMenu(settings(), r);
    console().checkBreak = true;
    saveRect(FullScreen, theDriver.savedScreen);
  } else {
    r.saveRequested = false;
  }
  if (r.saveRequested) {
    saveSettings();
    r.saveRequested = false;
    return;
  }
  performScan();
}

int runProgram() {
  startUp();
  do {
    runCycle();
  } while (!runOptions().automaticMode);
  showCursor();
  return 0;
}

}  // namespace kavix
