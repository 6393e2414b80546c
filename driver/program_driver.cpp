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

constexpr std::uint8_t ShadeChar = 177;  // ▒
constexpr std::uint8_t ColourDesktop = makeAttr(Green, Cyan);
constexpr std::uint8_t MonoDesktop = PlainAttr;

// The files a scan appends to and the files it reads or keeps: the program's own files.
std::vector<ScanFile> keptFiles(const RunRecord& run) {
  const RunOptions& r = run.options;
  return {
      {"the mailer log", r.mailerLogName, mailerLogNamed(run.arguments) ? NamedBy::CommandLine : NamedBy::Program},
      {"the inbound history file", InboundHistoryName, NamedBy::Program},
      {"the outbound history file", OutboundHistoryName, NamedBy::Program},
      {"the settings file", settingsPath(), NamedBy::Program},
      {"the destination list", destinationListPath(run.destinations), NamedBy::Program},
      {"the installation record", installationInfoPath(), NamedBy::Program},
  };
}

// Every file of the coming scan, for the one check: its outputs (reports/scan_files.h), then the
// files it appends to and the files it reads or keeps.
std::vector<ScanFile> scanFiles(const RunRecord& run) {
  const RunOptions& r = run.options;
  std::vector<ScanFile> files = scanOutputFiles(run.settings, r.costsReportEnabled, r.callListsEnabled);
  for (ScanFile& kept : keptFiles(run)) files.push_back(std::move(kept));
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
bool lockNode(const RunRecord& run, NodeLock& lock, const std::vector<std::uint8_t>& desktop) {
  const RunOptions& r = run.options;
  const Texts& t = textsFor(run.settings.english);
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
  restoreRect(FullScreen, desktop);
  return false;
}

// What the scan leaves said about the destination list: entries past the 140th on the scan's
// screen, last, so that the final screen keeps it; unattended, the number of doubtful places on
// standard error, with the command that lists them.
void tellListDoubts(const RunRecord& run) {
  const DestinationList& list = run.destinations;
  const std::string limit = listLimitWarning(list, run.settings);
  if (!limit.empty()) {
    textColor(run.options.reportHighlightColour);
    writeLine(limit);
  }
  if (!run.options.automaticMode || list.doubtfulPlaces == 0) return;
  const int n = list.doubtfulPlaces;
  std::string line = "kavix: " + shownPath(hostPath(destinationListPath(list))) + ": " + std::to_string(n) +
                     (n == 1 ? " doubtful place" : " doubtful places");
  if (list.entriesPastLimit) line += " (entries past the " + std::to_string(MaxDestinations) + "th are not used)";
  noteAtEnd(line + "; run kavix --check");
}

void appendScanStartLines(const RunOptions& r) {
  // The leading line break leaves an empty line before the date header line.
  appendLogLine(r.mailerLogName,
                "\r\n----------  " + todayDateText() + ", Kavix v" + KavixVersion + " processing log file.");
  if (r.automaticMode) appendLogLine(r.mailerLogName, "- " + timeOfDayText() + "  Working in automatic mode..");
}

}  // namespace

bool namesOwnFile(const RunRecord& run, std::string_view name) {
  for (const ScanFile& own : keptFiles(run))
    if (!own.dosPath.empty() && sameDosFile(name, own.dosPath)) return true;
  return false;
}

void startUp(RunRecord& run) {
  RunOptions& r = run.options;
  initScreen();
  // A system missing from the list is offered for definition while the log is scanned.
  run.unknownDestination = askDefineDestination;
  if (detectMultitasker()) {
    writeLine("DESQview detected!");
    beep();
  }
  // There is no overlay file in this build: nothing to open and nothing to hold in EMS.
  keyboardCursor().cursorVisible = true;
  hideCursor();
  console().textAttr = PlainAttr;
  applyDefaults(run);
  r.rescanLog = false;
  // The installation texts, before the command line (whose /UPDATE may ask for them again).
  loadInstallationInfo(r.systemSysop, r.systemAddress, &r.systemAddressFault);
  applyCommandLine(run);
  showStartup(r.reportTextColour, r.reportHighlightColour, r.reportBackground, run.settings.english, r.automaticMode);
  loadSettings(run);
  readDestinationList(run.destinations, run.settings);
  applyCommandLine(run);
  fillDayNames(r, run.settings.english);
}

void drawDesktop(const RunOptions& r) {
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

void selectOutputs(RunRecord& run) {
  RunOptions& r = run.options;
  r.callListsEnabled = r.callListsEnabled && r.outputToFile;
  // The costs report goes to its file exactly when the call lists are produced to files.
  r.costsReportEnabled = r.callListsEnabled && r.outputToFile;
  // Printing follows the results choice of this scan, so a printer run prints also after a run
  // of another kind in the same execution.
  r.printerEnabled = r.outputToPrinter;
  if (r.printerEnabled) {
    const std::string& device = run.settings.printerDevice;
    nameReportOutput(outboundReportOutput(), device);
    nameReportOutput(costsReportOutput(), device);
    r.callListsEnabled = true;
    r.costsReportEnabled = true;
  }
}

void finishScanScreen(const RunRecord& run, const std::vector<std::uint8_t>& desktop) {
  const Texts& t = textsFor(run.settings.english);
  console().textAttr = PlainAttr;
  setWindow(1, 24, 80, 25);
  clearWindow();
  gotoXY(1, 1);
  if (!run.options.automaticMode) {
    hideCursor();
    writeCenteredLine(t.pressAnyKey);
    while (readKey() == 0) {
    }
    restoreRect(FullScreen, desktop);
  } else {
    writeText("          Barcelona'92                                 Expo'92 Sevilla");
  }
}

void performScan(RunRecord& run, const std::vector<std::uint8_t>& desktop) {
  RunOptions& r = run.options;
  SystemSettings& s = run.settings;
  selectOutputs(run);
  // Before anything is written: no file of the scan is another of its files, nothing but a
  // regular file stands where the scan reads and appends (a FIFO, directory or device ends the
  // run with every file as it was), and the log can be read.
  refuseFileClashes(scanFiles(run));
  requireRegularFile(r.mailerLogName);
  requireRegularFile(InboundHistoryName);
  requireRegularFile(OutboundHistoryName);
  requireReadableLog(run);
  // One scan at a time in the node's directory: held until the scan's files are complete.
  NodeLock lock;
  if (!lockNode(run, lock, desktop)) return;
  if (r.callListsEnabled) createReportOutput(costsReportOutput());
  // The destination list as its file stands now: an entry added by hand while the menus were
  // open is listed in Step #1 and prices this scan's calls.
  readDestinationList(run.destinations, s);
  showStepOneSummary(s, r, run.destinations);
  appendScanStartLines(r);
  // The scan's history writer, opened here and closed at the scan's end.
  ScanHistory history;
  openScanHistory(history, r);
  ScanTotals totals;
  console().checkBreak = true;
  // The tariffs as stored now (a missing settings file ends the program here).
  reloadTariffs(run);
  // The list was read with the number of tariffs in memory, which the menus may have changed
  // without storing it; the scan prices with the stored one, so the list is read again when the
  // two differ.
  rereadDestinationListIfTariffsChanged(run.destinations, s);
  scanMailerLog(run, history, totals);
  // A tax of 0 clears taxApplies for the rest of the run (it is derived again at the next load):
  // a tax typed in later in the menus shows only once the settings are stored and read back.
  if (!(s.taxPercent > 0)) s.taxApplies = false;
  NetmailOutcome netmail = NetmailOutcome::NotAsked;
  if (r.callListsEnabled) {
    netmail = writeCallLists({.cursorRow = whereY(),
                              .taxPercent = s.taxPercent,
                              .chargeTotal = totals.grandTotal,
                              .reportBackground = r.reportBackground,
                              .reportHighlightColour = r.reportHighlightColour,
                              .listBackground = r.listBackground,
                              .mailerLogName = r.mailerLogName},
                             {s, r, run.destinations, totals.destinations});
  }
  console().checkBreak = false;
  tellListDoubts(run);
  lock.release();
  finishScanScreen(run, desktop);
  // The screen and the log have said it; unattended, the run fails so that cron shows it too.
  if (r.automaticMode && netmail == NetmailOutcome::BadAddress)
    endProgram(SettingsUnusableStatus, "kavix: netmail not written: " + utf8FromCp437(r.systemAddressFault));
}

void runCycle(RunRecord& run) {
  RunOptions& r = run.options;
  clearTariffTable(run.settings.tariffs);
  loadSettings(run);
  applyCommandLine(run);
  r.desktopAttribute = isColorDisplay() && r.colourAllowed ? ColourDesktop : MonoDesktop;
  textBackground(r.reportBackground);
  setWindow(FullScreen);
  drawDesktop(r);
  // Any later save writes the current format.
  run.settings.settingsVersion = CurrentSettingsVersion;

  // The desktop under the scan's screen, put back after its key wait.
  std::vector<std::uint8_t> desktop;
  if (!r.automaticMode) {
    console().checkBreak = false;
    // System Files refuses a name of the program's own files when it is typed.
    mainMenu(run.settings, r, [&run](std::string_view name) { return namesOwnFile(run, name); });
    console().checkBreak = true;
    saveRect(FullScreen, desktop);
  } else {
    r.saveRequested = false;
  }
  if (r.saveRequested) {
    saveSettings(run.settings);
    r.saveRequested = false;
    return;
  }
  performScan(run, desktop);
}

int runProgram(RunRecord& run) {
  startUp(run);
  do {
    runCycle(run);
  } while (!run.options.automaticMode);
  showCursor();
  return 0;
}

}  // namespace kavix
