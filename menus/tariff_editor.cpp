/*
 * Runs the three tariff screens as nested key loops, each calling the next. After an inner screen
 * returns, a ConsoleGuard puts back the console state the outer screen had, while the inner screen
 * has already restored the rectangle it saved. HourEditor keeps the current cell and the two
 * colours it is drawn in, so a move redraws only the cell left and the cell entered.
 */
#include "menus/tariff_editor.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/hour_grid.h"
#include "records/texts.h"
#include "menus/configuration_menu.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/video_memory.h"
#include "screen/console_guard.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"

namespace kavix {

namespace {

// Space acts like Enter in the hour editor.
constexpr int KeySpace = 32;

// Where each screen lives (absolute corners).
constexpr Rect OverviewBox{5, 10, 76, 23};
constexpr Rect PopupBox{34, 11, 49, 19};
constexpr Rect EditorBox{11, 12, 69, 20};

// The overview: tariff t on window line t + 2, its label at window column 4, the ticks of
// Monday..Sunday at these window columns; the prompt on window line 12.
constexpr int OverviewLabelColumn = 4;
constexpr int WeekdayColumns[DaysPerWeek] = {13, 21, 30, 40, 48, 57, 65};
constexpr int PromptLine = 12;
constexpr std::uint8_t Tick = 0xFB;  // √
constexpr std::uint8_t TariffInUse = LightGrey;
constexpr std::uint8_t TariffUnused = DarkGrey;

// The hour editor's cells: 1..24 the hours in clock order (cell c is labelled c - 1, 00..23),
// then the two buttons.
constexpr int SaveCell = 25;
constexpr int EscapeCell = 26;
// Cells are numbered 1..26 with no gap, so the wrapping in nextCell and previousCell also reaches
// both buttons.
constexpr int CellCount = 26;

// The digit of a tariff or weekday number (1..9).
char digit(int n) { return static_cast<char>('0' + n); }

// A stored count above MaxTariffs cannot make a digit open a row that the overview does not draw.
int usableTariffs(std::uint8_t tariffCount) {
  return std::min<int>(tariffCount, MaxTariffs);
}

// Draws every row up to MaxTariffs whatever the count. A tick reads only the entry's marker, and
// rows past the usable count are greyed but still show their ticks.
void drawOverview(const TariffTable& table, int tariffs) {
  for (int t = 1; t <= MaxTariffs; ++t) {
    const std::uint8_t fg = t <= tariffs ? TariffInUse : TariffUnused;
    writeAt(OverviewLabelColumn, t + 2, fg, Black, std::string{'T', digit(t)});
    for (int d = 1; d <= DaysPerWeek; ++d) {
      const bool used = table.at(t, d).marker == MarkerUsed;
      // A blank is written where there is no tick, so a mark that a SAVE removed disappears when
      // the overview is redrawn.
      writeAt(WeekdayColumns[d - 1], t + 2, fg, Black, std::string(1, static_cast<char>(used ? Tick : ' ')));
    }
  }
}

// ---- The hour editor ----

// The hour index that an hour cell prices: the cell labelled HH is clock hour HH, which the
// tariff masks number HH (01..23) and 24 for 00.
int hourIndexOfCell(int cell) { return cell == 1 ? HoursPerDay : cell - 1; }

struct CellPlace {
  int x, y;  // in the editor's window
};

CellPlace cellPlace(int cell) {
  if (cell == SaveCell) return {16, 6};
  if (cell == EscapeCell) return {35, 6};
  // Hour cells sit 4 columns apart, 12 to a line: cell 1 (00) at (7,2), cell 12 (11) at (51,2),
  // cell 13 (12) at (7,4), cell 24 (23) at (51,4).
  return {7 + 4 * ((cell - 1) % 12), cell <= 12 ? 2 : 4};
}

struct HourEditor {
  int weekday;
  std::uint8_t background;
  std::string saveText;
  // The cursor starts on ESCAPE, so pressing Enter straight away leaves without saving.
  int cell = EscapeCell;
  std::uint8_t normalColour = 0;   // the current cell's colour when it is not current
  std::uint8_t currentColour = 0;  // the colour it is shown in while current
  HourGrid grid;                   // the weekday's hours being edited

  std::string cellText(int c) const {
    if (c == SaveCell) return saveText;
    if (c == EscapeCell) return "ESCAPE";
    return grid.at(hourIndexOfCell(c), weekday) ? "*" : " ";
  }
  void draw(int c, std::uint8_t colour) const {
    const CellPlace at = cellPlace(c);
    gotoXY(at.x, at.y);
    console().textAttr = colour;
    writeText(cellText(c));
  }
  // Records the colour the cell goes back to and draws it highlighted; `cell` must already hold
  // the new cell.
  void makeCurrent(std::uint8_t colour) {
    normalColour = colour;
    currentColour = currentCellColour(colour);
    draw(cell, currentColour);
  }
  void makeNormal() const { draw(cell, normalColour); }
  // Order matters: the old cell is redrawn in its normal colour before `cell` changes, and only
  // then is the new cell highlighted, white for a button and yellow for an hour.
  void moveTo(int next) {
    makeNormal();
    cell = next;
    const std::uint8_t fg = cell >= SaveCell ? White : Yellow;
    makeCurrent(makeAttr(fg, background));
  }
};

// 26 wraps to 1 (26 % 26 + 1), and 25 gives 26.
int nextCell(int cell) { return cell % CellCount + 1; }
int previousCell(int cell) { return cell == 1 ? CellCount : cell - 1; }

}  // namespace

std::uint8_t currentCellColour(std::uint8_t colour) {
  // The uint8 cast wraps the subtraction, e.g. 80h gives F6h. Colour 0Eh gives 68h, one of the
  // three replaced results, so 70h is returned.
  const auto shown = static_cast<std::uint8_t>(0x76 - colour);
  if (shown == makeAttr(White, Brown) || shown == makeAttr(DarkGrey, Brown) || shown == makeAttr(LightGrey, Brown))
    return makeAttr(Black, LightGrey);
  return shown;
}

void tariffDefinitionScreen(SystemSettings& s, const RunOptions& run, bool& settingsChanged) {
  const std::uint8_t tariffCount = s.tariffCount;
  const bool english = s.english;
  const int tariffs = usableTariffs(tariffCount);
  ConsoleState& con = console();
  std::vector<std::uint8_t> under;
  // `under` holds the cells beneath OverviewBox until the end; the loop's break is the only way
  // out, so they are always put back.
  saveRect(OverviewBox, under);

  setWindow(FullScreen);
  con.textAttr = makeAttr(Cyan, Black);
  drawBox(DoubleTop, Rect{OverviewBox.left, OverviewBox.top, 75, OverviewBox.bottom});
  gotoXY(23, OverviewBox.top);
  const Texts& t = textsFor(english);
  writeText(t.tariffsDefinition);

  // This window lies one cell inside the frame, so window position (1,1) is screen position
  // (6,11).
  setWindow(6, 11, 74, 22);
  con.textAttr = makeAttr(White, Black);
  clearWindow();
  gotoXY(1, 1);
  writeText(t.tariffWeekdays);
  gotoXY(1, 2);
  writeText(std::string(68, '-'));
  drawOverview(s.tariffs, tariffs);

  gotoXY(1, PromptLine);
  con.textAttr = makeAttr(Black, LightGrey);
  clearToLineEnd();
  writeText(t.tariffToEdit);
  // Shows the highest digit accepted, capped at MaxTariffs the same way as usableTariffs.
  writeText(std::to_string(tariffCount > MaxTariffs ? MaxTariffs : tariffCount));
  writeText(t.tariffEscQuits);
  showCursor();

  for (;;) {
    const int key = readKey();
    if (key == KeyEsc) break;
    // With 3 tariffs only '1'..'3' pass; with 0 tariffs no digit passes.
    if (key < '1' || key > '0' + tariffs) continue;
    // The guard records the console state before the popup changes it, and restore brings that
    // state back before the overview is redrawn in its window.
    ConsoleGuard here;
    dayListPopup(s, run, key - '0', settingsChanged);
    here.restore();
    // Redrawn because a SAVE in the hour editor may have changed the ticks.
    drawOverview(s.tariffs, tariffs);
    // writeAt leaves its colour in textAttr on the console path: the prompt's colour comes back.
    con.textAttr = here.savedTextAttr();
  }

  hideCursor();
  restoreRect(OverviewBox, under);
}

void dayListPopup(SystemSettings& s, const RunOptions& run, int tariff, bool& settingsChanged) {
  const bool colour = isColorDisplay() && run.colourAllowed;
  const std::uint8_t fg = colour ? 11 : 15;
  const std::uint8_t bg = colour ? 5 : 0;
  std::vector<std::uint8_t> under;
  saveRect(PopupBox, under);

  setWindow(FullScreen);
  console().textAttr = makeAttr(fg, bg);
  growFilledBox(Single, PopupBox, fg, bg);
  gotoXY(39, PopupBox.top);
  writeText("┤ T"_cp + digit(tariff) + " ├"_cp);

  // Clearing stops at row 18 to spare the frame's bottom line, and the window then takes in row 19
  // so that seven lines, each ending in a newline, stay inside it.
  setWindow(35, 12, 48, 18);
  clearWindow();
  hideCursor();
  setWindow(35, 12, 48, 19);
  const auto& names = run.dayNames;
  for (int d = 1; d <= DaysPerWeek; ++d) writeLine(std::string{' ', digit(d), '-'} + names[d - 1]);

  for (;;) {
    const int key = readKey();
    if (key == KeyEsc) break;
    if (key < '1' || key > '0' + DaysPerWeek) continue;
    ConsoleGuard here;
    hourGridEditor(s, run, tariff, key - '0', settingsChanged);
    here.restore();
  }

  restoreRect(PopupBox, under);
  // The overview's prompt shows the cursor again after the list hid it.
  showCursor();
}

void hourGridEditor(SystemSettings& s, const RunOptions& run, int tariff, int weekday, bool& settingsChanged) {
  // An out-of-range tariff or weekday returns before anything is saved or drawn, leaving
  // settingsChanged untouched.
  if (tariff < 1 || tariff > MaxTariffs || weekday < 1 || weekday > DaysPerWeek) return;
  HourEditor editor{weekday, static_cast<std::uint8_t>(isColorDisplay() && run.colourAllowed ? 1 : 0),
                    std::string(textsFor(s.english).saveButton)};
  // The grid starts from the stored day, so cells that are already set get their stars.
  expandTariffDay(editor.grid, s.tariffs, tariff, weekday);
  ConsoleState& con = console();
  std::vector<std::uint8_t> under;
  saveRect(EditorBox, under);

  setWindow(FullScreen);
  con.textAttr = makeAttr(LightGrey, editor.background);
  drawBox(Single, EditorBox);
  writeCentered(EditorBox.top, LightGrey, editor.background, "┤ "_cp + digit(weekday) + " ├"_cp);

  setWindow(12, 13, 68, 19);
  con.textAttr = makeAttr(LightGrey, editor.background);
  clearWindow();
  gotoXY(1, 1);
  // The labels are 4 columns apart to match cellPlace, so each star lands under its hour.
  writeCenteredLine(" 00  01  02  03  04  05  06  07  08  09  10  11");
  writeLine();
  writeCenteredLine(" 12  13  14  15  16  17  18  19  20  21  22  23");
  writeLine();
  writeLine();
  con.textAttr = makeAttr(Yellow, editor.background);
  writeCenteredLine(editor.saveText + std::string(13, ' ') + "ESCAPE");
  for (int cell = 1; cell <= HoursPerDay; ++cell) {
    if (!editor.grid.at(hourIndexOfCell(cell), weekday)) continue;
    const CellPlace at = cellPlace(cell);
    writeAt(at.x, at.y, Yellow, editor.background, "*");
  }

  // Highlights the starting ESCAPE cell, which goes back to light grey when left.
  editor.makeCurrent(makeAttr(LightGrey, editor.background));
  bool save = false;
  for (;;) {
    const int key = readKey();
    if (key == KeyRight || key == KeyDown) {
      editor.moveTo(nextCell(editor.cell));
    } else if (key == KeyLeft || key == KeyUp) {
      editor.moveTo(previousCell(editor.cell));
    } else if (key == KeyEnter || key == KeySpace) {
      if (editor.cell == EscapeCell) break;
      if (editor.cell == SaveCell) {
        save = true;
        break;
      }
      const int hour = hourIndexOfCell(editor.cell);
      editor.grid.set(hour, weekday, !editor.grid.at(hour, weekday));
      editor.draw(editor.cell, editor.currentColour);
      settingsChanged = true;
      // After a flip the cursor steps on, so repeated Space marks a run of hours, and after 23 it
      // reaches SAVE.
      editor.moveTo(nextCell(editor.cell));
    } else if (key == KeyEsc) {
      break;
    }
  }

  // The tariff's entry for this weekday is overwritten with the packed grid; leaving by ESCAPE or
  // Esc drops the grid.
  if (save) s.tariffs.at(tariff, weekday) = packTariffDay(editor.grid, weekday);
  restoreRect(EditorBox, under);
}

}  // namespace kavix
