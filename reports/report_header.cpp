#include "reports/report_header.h"

#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/version.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/program_exit.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

constexpr std::uint8_t ShadeChar = 177;  // ▒
constexpr int BannerWidth = 80;
constexpr int LabelledFieldWidth = 51;


// "|", the text centred in 73 columns, "|".
std::string framedLine(std::string_view text) {
  const std::size_t inner = BannerFrameWidth - 2;
  const std::size_t left = text.size() < inner ? (inner - text.size()) / 2 : 0;
  std::string line = "|";
  line.append(left, ' ');
  line.append(text);
  line = padRight(line, static_cast<int>(inner) + 1);
  line += '|';
  return line;
}

// 12 spaces, label and value padded together to 51, 12 spaces.
std::string labelledLine(std::string_view label, std::string_view value) {
  std::string field(label);
  field.append(value);
  std::string line(12, ' ');
  line += padRight(field, LabelledFieldWidth);
  line.append(12, ' ');
  return line;
}

// The output test and its failure. A printer that takes nothing is an expected condition: nothing
// reaches the report, the user is told and the program ends normally. A file that cannot be
// written (a full disk, a read-only file system) is a failure like any other write to it: the
// fatal I/O error, with its status and message.
void testReportOutput(const SystemSettings& s, const RunOptions& r) {
  ReportOutput& out = costsReportOutput();
  if (tryWrite(out, "\r\n")) return;
  if (out.target == ReportTarget::File) flushReportOutput(out);  // reports the pending failure
  clearPendingError(out);
  // An empty line, then the message after six spaces.
  writeLine();
  writeLine(textsFor(s.english).deviceWriteFault);
  beep();
  // Nobody is there to press a key in an unattended run.
  if (!r.automaticMode) readKey();
  endProgram(0);
}

void writeBanner(const SystemSettings& s, const RunOptions& r) {
  ReportOutput& out = costsReportOutput();
  for (int i = 0; i < BannerLineCount; ++i)
    writeCenteredToFile(out, bannerLine(i, s.english, s.systemName, r.systemSysop, r.systemAddress), BannerWidth);
  // Checked: a failure still pending from the lines above is reported here.
  writeReportLine(out);
  writeReportLine(out);
}

void reportColours(const RunOptions& r) {
  textColor(r.reportTextColour);
  textBackground(r.reportBackground);
}

}  // namespace

std::string_view authorshipNotice(bool english) { return textsFor(english).authorshipNotice; }

std::string bannerLine(int index, bool english, std::string_view systemName, std::string_view sysop,
                       std::string_view address) {
  const Texts& t = textsFor(english);
  switch (index) {
    case 0: return "+===========================| " + kavixTitle() + " |=========================+";
    case 1:
    case 4: return framedLine("");
    case 2: return framedLine(englishTexts.authorshipNotice);
    case 3: return std::string(t.bannerTitle);
    case 5: return "+" + std::string(73, '=') + "+";
    case 6: return labelledLine(t.bannerReportOn, systemName);
    case 7: return labelledLine("       SysOp      :", sysop);
    case 8: return labelledLine(t.bannerAddress, address);
    default: return {};
  }
}

void writeCenteredToFile(ReportOutput& out, std::string_view text, std::uint8_t width) {
  const int pad = static_cast<std::uint8_t>(width - text.size()) / 2;
  if (pad > 0 && !tryWrite(out, std::string(pad, ' '))) {
    // The printer's dropped line; a file's failure stays pending for the next checked write.
    if (out.target != ReportTarget::File) clearPendingError(out);
    return;
  }
  std::string line = reportSafeText(text);
  line += "\r\n";
  // A failure stays pending: the next write or the closing of the output reports it.
  static_cast<void>(tryWrite(out, line));
}

std::string readConsoleLine() {
  std::string line;
  for (;;) {
    const int key = readKey();
    if (key == KeyEnter) break;
    if (key == 8) {
      if (!line.empty()) {
        line.pop_back();
        consoleWrite("\b \b");
      }
      continue;
    }
    if (key < 32 || key > 255) continue;
    line.push_back(static_cast<char>(key));
    consoleWriteChar(static_cast<std::uint8_t>(key));
  }
  consoleWriteLine();
  return line;
}

void writeReportHeader(const SystemSettings& s, const RunOptions& r) {
  const Texts& t = textsFor(s.english);

  // The frame's shadow on the left, the frame, its shadow below.
  setWindow(1, 4, 2, 23);
  fillWindow(ShadeChar, ShadowAttr);
  setWindow(FullScreen);
  toolkit().growDelayMs = 0;
  growFilledBox(Single, Rect{2, 1, 80, 22}, White, Black);
  writeAt(1, 23, DarkGrey, Black, repeatChar(ShadeChar, 72));

  setWindow(3, 2, 79, 21);
  reportColours(r);
  clearWindow();
  writeLine();
  // The list's name in this message is fixed text, whatever the settings call it.
  writeCenteredLine(t.stepOne);
  writeLine();

  if (r.costsReportEnabled) {
    testReportOutput(s, r);
    writeBanner(s, r);
  }
}

void showStepOneSummary(const SystemSettings& s, const RunOptions& r, const DestinationList& list) {
  writeReportHeader(s, r);
  const Texts& t = textsFor(s.english);

  for (int i = 1; i <= list.count; ++i) {
    reportColours(r);
    writeText(std::string(t.systemNumber) + padText(decimalText(i), 3, ' ', 0) + ": ");
    textColor(r.reportHighlightColour);
    writeLine(list.names[i]);
  }

  writeLine();
  reportColours(r);
  writeCenteredLine(std::string(67, '-'));
  writeLine();

  console().textAttr = makeAttr(r.reportTextColour, r.reportBackground);
  writeCenteredLine(std::string(t.reportCreatedBy) + kavixTitle());
  writeCenteredLine(t.authorshipNotice);

  writeLine();
  writeLine();
  writeCenteredLine(t.stepTwo);
  writeLine();

  reportColours(r);
  // Results to the screen only: a pause before the scan fills the window (not when unattended).
  if (!r.costsReportEnabled && !r.automaticMode) {
    writeCenteredLine(t.pressEnter);
    // Video memory: the answer goes on the prompt's row and the clearing below removes the
    // prompt; the console: on the row below it, and the clearing removes the typed line.
    gotoXY(50, toolkit().directVideo ? whereY() - 1 : whereY());
    readConsoleLine();
    gotoXY(1, whereY() - 1);
    clearToLineEnd();
  }
  textColor(r.reportHighlightColour);
}

}  // namespace kavix
