/*
 * Runs the configuration menu and its three sub-menus, each a loop over runProgramMenu that passes
 * the chosen number to a dialog that writes straight into the SystemSettings. Every dialog gets
 * the same ConfigurationMenuState flag, settingsChanged, by reference. configurationMenu reads
 * that flag on leaving to decide whether to ask the save question. The file-name sub-menu edits a
 * copy of each name and writes it back only when refusalOf finds no clash with the program's own
 * files or another report. Each menu dims the desktop on entry, and only configurationMenu saves
 * and restores the whole screen around the visit.
 */
#include "menus/configuration_menu.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/texts.h"
#include "screen/data_entry.h"
#include "menus/tariff_editor.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/video_memory.h"
#include "screen/console_guard.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"
#include "menus/program_menu.h"
#include "reports/report_outputs.h"

namespace kavix {

namespace {


// Rows 1 to 24 across the full width form the desktop that colourDesktop recolours.
constexpr int DesktopBottomRow = 24;

// These values must match the item order of the menu texts, because runProgramMenu's result is
// compared with them directly; the same holds for the three enums below.
enum ConfigurationChoice : std::uint8_t {
  ChooseTariffs = 1,
  ChooseFileNames = 2,
  ChooseMiscellaneous = 3,
  StoreConfiguration = 4,
  BackToMainMenu = 5,
};
enum TariffsChoice : std::uint8_t {
  EditStepPrice = 1,
  EditSecondsToConnect = 2,
  EditTax = 3,
  EditTariffCount = 4,
  DefineTariffs = 5,
  LeaveTariffs = 6,
};
enum FileNamesChoice : std::uint8_t {
  EditCostsReport = 1,
  EditOutboundReport = 2,
  EditInboundReport = 3,
  EditPrinter = 4,
  LeaveFileNames = 5,
};
enum MiscellaneousChoice : std::uint8_t {
  EditSystemName = 1,
  EditLanguage = 2,
  EditVideoBios = 3,
  LeaveMiscellaneous = 4,
};

// The save question's box.
constexpr Rect QuestionBox{25, 16, 56, 20};

void colourDesktop(std::uint8_t attr) { setRectAttr(Rect{1, 1, ScreenColumns, DesktopBottomRow}, attr); }

// "Save changes [y/n]?" in its box; Y/y/S/s yes, N/n/Esc no, other keys ignored.
bool askSaveChanges(const Texts& t) {
  // The cells under the box are saved first so the question leaves the menus behind it untouched.
  std::vector<std::uint8_t> under;
  saveRect(QuestionBox, under);
  ConsoleState& con = console();
  con.textAttr = PlainAttr;
  // The box is drawn with the full screen as the window, and only then is the window narrowed to
  // its inside, so the frame itself is never cleared.
  setWindow(FullScreen);
  drawBox(DoubleSide, QuestionBox);
  con.textAttr = makeAttr(LightCyan, Black);
  setWindow(QuestionBox.inside());
  clearWindow();
  writeLine();
  writeLine(t.saveChanges);
  const bool yes = readYesOrNo();
  // The cursor is hidden before the saved cells come back, so it does not stay on the restored
  // area.
  hideCursor();
  restoreRect(QuestionBox, under);
  return yes;
}

// The box that refuses a name typed in System Files.
constexpr Rect RefusalBox{10, 17, 70, 22};

enum class ReportKind { Costs, Outbound, Inbound, Printer };

// "is the file of the outbound calls report:", for the report `kind`.
std::string fileOfReport(const Texts& t, ReportKind kind) {
  // Printer has no report text; otherReports never lists it, so refusalOf never gets the empty
  // result from here.
  switch (kind) {
    case ReportKind::Costs: return std::string(t.costsReportFile);
    case ReportKind::Outbound: return std::string(t.outboundReportFile);
    case ReportKind::Inbound: return std::string(t.inboundReportFile);
    case ReportKind::Printer: break;
  }
  return {};
}

// The names of the reports other than `kind` (the printer has none to clash with).
std::vector<std::pair<ReportKind, const std::string*>> otherReports(const SystemSettings& s, ReportKind kind) {
  std::vector<std::pair<ReportKind, const std::string*>> others;
  // A printer name is never checked for a clash. For a report, the other two reports are listed;
  // for example, Outbound yields Costs and Inbound, each with a pointer into `s`.
  if (kind == ReportKind::Printer) return others;
  if (kind != ReportKind::Costs) others.emplace_back(ReportKind::Costs, &s.costsReportName);
  if (kind != ReportKind::Outbound) others.emplace_back(ReportKind::Outbound, &s.outboundReportName);
  if (kind != ReportKind::Inbound) others.emplace_back(ReportKind::Inbound, &s.inboundReportName);
  return others;
}

// Why `name`, typed for `kind`, cannot be taken: a sentence in the menu's language, or empty
// when it can. The empty name and a printer's are no file of their own.
std::string refusalOf(const SystemSettings& s, const OwnFileQuestion& namesOwnFile, std::string_view name,
                      ReportKind kind, const Texts& t) {
  // Checks run in order: own files first, then the other reports. So a name that is both an own
  // file and another report's name is refused with the own-file text.
  if (name.empty() || isPrinterName(name)) return {};
  if (namesOwnFile && namesOwnFile(name))
    return std::string(t.ownFile);
  for (const auto& [other, otherName] : otherReports(s, kind)) {
    // A stored name that is empty or a printer's is skipped. Example: typing a name for Outbound
    // while costsReportName names the same DOS file returns the costs report's sentence, and the
    // Inbound name is not checked.
    if (otherName->empty() || isPrinterName(*otherName) || !sameDosFile(name, *otherName)) continue;
    return fileOfReport(t, other);
  }
  return {};
}

// The refusal in its box: the name, why, what to do; beeps, waits for a key, puts back the
// screen.
void showRefusal(std::string_view name, const std::string& why, const Texts& t) {
  std::vector<std::uint8_t> under;
  saveRect(RefusalBox, under);
  // The guard keeps the caller's window, attribute and cursor position, which the drawing below
  // changes; guard.restore runs before the saved cells return.
  ConsoleGuard guard(KeepWindow | KeepTextAttr | KeepCursorPosition);
  ConsoleState& con = console();
  con.textAttr = makeAttr(White, Red);
  setWindow(FullScreen);
  drawBox(DoubleSide, RefusalBox);
  setWindow(RefusalBox.inside());
  clearWindow();
  // The name is cut to 59 characters (70 − 10 − 1) so a long name fits between the frame's sides.
  writeCenteredLine(name.substr(0, RefusalBox.right - RefusalBox.left - 1));
  writeCenteredLine(why);
  writeCenteredLine(t.giveAnotherName);
  writeCenteredLine(t.pressAKey);
  beep();
  hideCursor();
  // Waits until readKey gives a non-zero key; a zero result is read again.
  while (readKey() == 0) {
  }
  guard.restore();
  restoreRect(RefusalBox, under);
}

// One name of System Files: edited in its field, then taken, or refused and kept as it was.
void editReportName(const SystemSettings& s, ConfigurationMenuState& state, std::uint8_t desktop,
                    std::string_view title, std::string& name, int width, ReportKind kind) {
  bool& changed = state.settingsChanged;
  // Edits a copy, so a refused name leaves the stored one as it was. The changed flag is still
  // handed to the editor, so it may be set even when the typed name is then refused.
  std::string typed = name;
  editTextField(title, typed, width, desktop, changed);
  // The texts are fetched after editing, in the language of the moment.
  const Texts& t = textsFor(s.english);
  const std::string why = refusalOf(s, state.namesOwnFile, typed, kind, t);
  if (why.empty()) {
    name = typed;
    return;
  }
  showRefusal(typed, why, t);
}

}  // namespace

void configurationMenu(SystemSettings& s, RunOptions& run, ConfigurationMenuState& state) {
  // The guard covers window and textAttr only; the screen cells are saved separately just below,
  // before the desktop is dimmed, so restoring them also brings back the undimmed desktop.
  ConsoleGuard guard(KeepWindow | KeepTextAttr);
  std::vector<std::uint8_t> screen;
  saveRect(FullScreen, screen);

  colourDesktop(dimAttribute(run.desktopAttribute));
  // Cleared on entry, so the save question reflects only dialogs run during this visit.
  state.settingsChanged = false;

  // The menu's texts are taken once here; a language change made in a sub-menu does not reach this
  // menu until it is entered again.
  const Texts& t = textsFor(s.english);
  MenuDefinition menu;
  fillProgramMenu(menu, s, run, t.configurationTitle, menuItems(t.configurationItems), ConfigurationMenuColumn,
                  ConfigurationMenuRow);

  std::uint8_t choice = 0;
  do {
    choice = runProgramMenu(menu);
    switch (choice) {
      case ChooseTariffs:
        tariffsSetupMenu(s, run, state);
        break;
      case ChooseFileNames:
        fileNamesMenu(s, run, state);
        break;
      case ChooseMiscellaneous:
        miscellaneousMenu(s, run, state);
        break;
      case StoreConfiguration:
        run.saveRequested = true;
        break;
      case BackToMainMenu:
        // Going back discards any request and clears the flag, so the save question below is
        // skipped.
        run.saveRequested = false;
        state.settingsChanged = false;
        break;
      default:
        break;
    }
  } while (choice < StoreConfiguration);

  // The desktop gets its full colour before the question, so the question's box is drawn over the
  // undimmed desktop.
  colourDesktop(run.desktopAttribute);
  // The question follows the language of this moment, which a dialog may have changed.
  if (state.settingsChanged) run.saveRequested = askSaveChanges(textsFor(s.english));

  restoreRect(FullScreen, screen);
  // Coloured again after the restore, so the desktop ends in run.desktopAttribute whatever the
  // saved cells held.
  colourDesktop(run.desktopAttribute);
  guard.restore();
}

void tariffsSetupMenu(SystemSettings& s, const RunOptions& run, ConfigurationMenuState& state) {
  const std::uint8_t desktop = run.desktopAttribute;
  colourDesktop(dimAttribute(desktop));
  const Texts& t = textsFor(s.english);
  MenuDefinition menu;
  fillProgramMenu(menu, s, run, t.tariffsTitle, menuItems(t.tariffsItems), ConfigurationSubMenuColumn,
                  ConfigurationSubMenuRow);

  // Every editor below gets this reference, so any field edited in this sub-menu marks the
  // configuration as changed for the save question.
  bool& changed = state.settingsChanged;
  std::uint8_t choice = 0;
  do {
    choice = runProgramMenu(menu);
    switch (choice) {
      case EditStepPrice:
        editRealField("Precio Paso/Step Price", s.stepPrice, NumberFieldWidth, desktop, changed);
        break;
      case EditSecondsToConnect:
        editRealField("InitConexion", s.secondsToConnect, NumberFieldWidth, desktop, changed);
        break;
      case EditTax:
        editRealField("Tax/Impuesto", s.taxPercent, NumberFieldWidth, desktop, changed);
        break;
      case EditTariffCount:
        editByteField("N. Tar.", s.tariffCount, NumberFieldWidth, desktop, changed);
        // The table holds nine tariffs and the editor has one digit key each.
        if (s.tariffCount > MaxTariffCount) s.tariffCount = MaxTariffCount;
        break;
      case DefineTariffs:
        tariffDefinitionScreen(s, run, changed);
        break;
      default:
        break;
    }
  } while (choice != LeaveTariffs);
}

// Each choice edits one name through editReportName; printer names use their own width and are
// never checked against the other reports.
void fileNamesMenu(SystemSettings& s, const RunOptions& run, ConfigurationMenuState& state) {
  const std::uint8_t desktop = run.desktopAttribute;
  colourDesktop(dimAttribute(desktop));
  const Texts& t = textsFor(s.english);
  MenuDefinition menu;
  fillProgramMenu(menu, s, run, t.fileNamesTitle, menuItems(t.fileNamesItems), ConfigurationSubMenuColumn,
                  ConfigurationSubMenuRow);

  const int nameWidth = static_cast<int>(ReportNameWidth);
  std::uint8_t choice = 0;
  do {
    choice = runProgramMenu(menu);
    // The dialog texts follow the language of the moment the dialog opens.
    const Texts& now = textsFor(s.english);
    switch (choice) {
      case EditCostsReport:
        editReportName(s, state, desktop, now.costsReportTitle, s.costsReportName, nameWidth, ReportKind::Costs);
        break;
      case EditOutboundReport:
        editReportName(s, state, desktop, now.outboundReportTitle, s.outboundReportName, nameWidth, ReportKind::Outbound);
        break;
      case EditInboundReport:
        editReportName(s, state, desktop, now.inboundReportTitle, s.inboundReportName, nameWidth, ReportKind::Inbound);
        break;
      case EditPrinter:
        editReportName(s, state, desktop, now.printerTitle, s.printerDevice, static_cast<int>(PrinterDeviceWidth),
                       ReportKind::Printer);
        break;
      default:
        break;
    }
  } while (choice != LeaveFileNames);
}

// Language and screen-mode switches take effect while the menu is still open: `now` is re-read on
// each pass and useVideoBios is updated after each choice.
void miscellaneousMenu(SystemSettings& s, const RunOptions& run, ConfigurationMenuState& state) {
  const std::uint8_t desktop = run.desktopAttribute;
  colourDesktop(dimAttribute(desktop));
  const Texts& t = textsFor(s.english);
  const bool direct = s.directVideo;
  std::vector<std::string> items = menuItems(t.miscellaneousItems);
  // The third item shows the switch's state at entry: when directVideo is set, the "off" text is
  // appended, matching the inverted display.
  items[2] += direct ? t.videoBiosOff : t.videoBiosOn;
  MenuDefinition menu;
  fillProgramMenu(menu, s, run, t.miscellaneousTitle, items, ConfigurationSubMenuColumn, ConfigurationSubMenuRow);

  bool& changed = state.settingsChanged;
  std::uint8_t choice = 0;
  do {
    choice = runProgramMenu(menu);
    const Texts& now = textsFor(s.english);
    switch (choice) {
      case EditSystemName:
        editTextField(now.systemNameTitle, s.systemName, static_cast<int>(SystemNameWidth), desktop, changed);
        break;
      case EditLanguage:
        editChoiceField(now.languageTitle, s.english, "English", "Español"_cp, desktop, changed);
        break;
      case EditVideoBios: {
        // The switch is edited on a copy and applied through setDirectVideo, which receives both
        // the settings and the new value.
        bool directVideo = s.directVideo;
        editChoiceField("Video Bios", directVideo, now.videoBiosOff, now.videoBiosOn, desktop, changed);
        // The very next screen output takes the new path.
        setDirectVideo(s, directVideo);
        break;
      }
      default:
        break;
    }
    // Keeps this menu's own drawing on the same output path as the setting just chosen.
    menu.useVideoBios = !s.directVideo;
  } while (choice != LeaveMiscellaneous);
}

}  // namespace kavix
