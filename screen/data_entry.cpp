/*
 * Runs the four pop-up setting editors, the line editor three of them share, and the pure display
 * and parse rules for real and byte fields. Each edit*Field hands runDialog a lambda. runDialog
 * saves and dims the full screen, draws the titled box and prompt, runs the lambda on the input
 * row, then restores the screen and the guarded console state. editRealValue and editByteValue
 * wrap editLine between a display text and a parser.
 */
#include "screen/data_entry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/video_memory.h"
#include "screen/console_guard.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"

namespace kavix {

namespace {

constexpr int KeyCtrlEnter = 10;
constexpr int KeyBackspace = 8;
constexpr int FirstKeyWithoutCharacter = 300;

constexpr std::uint8_t DialogAttr = makeAttr(LightCyan, Black);
constexpr int BoxLeft = 20;
constexpr int BoxTop = 10;
constexpr int BoxBottom = 15;
constexpr int NumberBoxRight = 60;
constexpr int TextBoxRight = 65;
constexpr int TitleColumn = 22;
constexpr int InputColumn = 6;   // of the input window
constexpr int ChoiceColumn = 5;  // of the input window
constexpr int InputLine = 3;     // of the input window

// A value outside this range is set to 0 when a real field opens.
constexpr double SmallestReal = 0.001;
constexpr double LargestReal = 30000000000.0;

// Columns of the current window, both ends counted: min 21 and max 59 give 39.
int windowWidth() { return console().windowMax.col - console().windowMin.col + 1; }

// The common frame of the four dialogs around `edit`.
template <typename Edit>
void runDialog(std::string_view title, int boxRight, std::uint8_t desktopAttribute,
               bool& settingsChanged, Edit edit) {
  ConsoleState& con = console();
  // Keeps the window, textAttr and cursor position only; visibility is not kept, so the dialog
  // hides the cursor itself at the end.
  ConsoleGuard guard;

  std::array<std::uint8_t, ScreenBytes> screen;
  setWindow(FullScreen);
  saveRect(FullScreen, screen.data());
  setRectAttr(FullScreen, dimAttribute(desktopAttribute));

  con.textAttr = DialogAttr;
  drawBox(DoubleTop, Rect{BoxLeft, BoxTop, boxRight, BoxBottom});
  // The title stays inside the top edge, clear of its right corner.
  const std::size_t titleRoom = static_cast<std::size_t>(boxRight - TitleColumn - 3);
  gotoXY(TitleColumn, BoxTop);
  std::string edge(1, ' ');
  edge.append(title.substr(0, std::min(title.size(), titleRoom)));
  edge.push_back(' ');
  writeText(edge);

  setWindow(BoxLeft + 1, BoxTop + 1, boxRight - 1, BoxBottom - 1);
  clearWindow();
  showCursor();
  // Two empty lines and the prompt leave the cursor on the input row right after the >, at column
  // 6 where editLine writes.
  writeLine();
  writeLine();
  writeText("    >");

  edit();

  restoreRect(FullScreen, screen.data());
  hideCursor();
  settingsChanged = true;
  // Put back here, after the cursor is hidden; the guard's destructor then finds nothing pending.
  guard.restore();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::size_t skipSpaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

std::string realFieldText(double value) {
  // The hundredths are counted with a margin far below one hundredth, so that a stored 1.15
  // (1.1499999... in binary) shows as 1.15 and not 1.14.
  const auto total = static_cast<std::int64_t>(std::floor(value * 100.0 + 1e-6));
  // 12.5 gives total 1250, whole 12 and hundredths 50, hence "   12.50".
  const std::int64_t whole = total / 100;
  const int hundredths = static_cast<int>(total % 100);
  std::string text = std::to_string(whole);
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  text += '.';
  text += static_cast<char>('0' + hundredths / 10);
  text += static_cast<char>('0' + hundredths % 10);
  return text;
}

double parseRealEntry(std::string_view text) {
  std::size_t i = skipSpaces(text);
  bool negative = false;
  // The sign is read here and applied at the end, because from_chars gets only the text after it
  // and does not accept a leading '+'.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t numberStart = i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // Integer and fraction digits count together, so ".5" is read but "." or "-" alone give 0.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return 0;
  }
  // Anything left over, a trailing space included, makes the entry 0: "1.5 " gives 0.
  if (i != text.size()) return 0;
  double value = 0;
  const char* first = text.data() + numberStart;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // An exponent beyond the double's range, such as "1e400", fails in from_chars and gives 0.
  if (error != std::errc() || end != last || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

std::uint8_t parseByteEntry(std::string_view text) {
  std::size_t i = skipSpaces(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  std::size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    const int d = hex ? hexDigit(text[i]) : (isDigit(text[i]) ? text[i] - '0' : -1);
    if (d < 0) return 0;
    magnitude = magnitude * base + static_cast<std::uint64_t>(d);
    // Checked after each digit, so the sum never overflows: "4294967296" gives 0.
    if (magnitude > 0xFFFFFFFFu) return 0;
  }
  if (digits == 0) return 0;
  const auto low = static_cast<std::uint8_t>(magnitude & 0xFF);
  // Both signs keep the low 8 bits: "300" gives 44 and "-1" gives 255.
  return negative ? static_cast<std::uint8_t>(-low) : low;
}

std::string editLine(std::string_view initial, int width) {
  const int row = whereY();
  // Visible characters: the direct path's line clearing reaches one cell short of the window's
  // last two columns, and the cursor needs the cell after the text.
  const int visible = std::max(1, windowWidth() - InputColumn - 1);
  std::string text(initial);
  std::size_t pos = text.size();
  std::size_t first = 0;  // first character shown
  bool firstKey = true;
  for (;;) {
    first = std::min(first, text.size() > static_cast<std::size_t>(visible)
                                ? text.size() - static_cast<std::size_t>(visible)
                                : 0);
    if (pos < first) first = pos;
    // Keeps the cursor inside the shown stretch: 40 characters with pos at 40 and 32 visible give
    // first 8.
    if (pos - first > static_cast<std::size_t>(visible)) first = pos - static_cast<std::size_t>(visible);
    gotoXY(InputColumn, row);
    clearToLineEnd();
    writeText(std::string_view(text).substr(first, static_cast<std::size_t>(visible)));
    gotoXY(InputColumn + static_cast<int>(pos - first), row);
    const int key = readKey();
    // Keys without a character clear firstKey even when, like Up, they do nothing else.
    if (key >= FirstKeyWithoutCharacter) {
      firstKey = false;
      if (key == KeyLeft) {
        if (pos > 0) --pos; else beep();
      } else if (key == KeyRight) {
        if (pos < text.size()) ++pos; else beep();
      } else if (key == KeyHome) {
        pos = 0;
      } else if (key == KeyEnd) {
        pos = text.size();
      } else if (key == KeyDel) {
        if (pos < text.size()) text.erase(pos, 1);
      }
    } else if (key == KeyEnter || key == KeyCtrlEnter) {
      break;
    } else if (key == KeyBackspace) {
      // A Backspace at the start removes nothing and leaves firstKey set, so the next character
      // still replaces the text.
      if (pos > 0) {
        firstKey = false;
        text.erase(--pos, 1);
      }
    } else if (key == KeyEsc) {
      return std::string(initial);
    } else if (firstKey) {
      text.assign(1, static_cast<char>(key));
      pos = 1;
      firstKey = false;
    } else if (static_cast<int>(text.size()) >= width) {
      beep();
    } else {
      text.insert(pos++, 1, static_cast<char>(key));
    }
  }
  return text.empty() ? std::string(initial) : text;
}

void editRealValue(double& value, int width) {
  // The negated comparison also catches NaN and negative values; the value is reset before
  // editing, so Esc keeps the 0.
  if (!(value >= SmallestReal) || std::fabs(value) > LargestReal) value = 0;
  const std::string shown = realFieldText(value);
  std::string entry = editLine(shown, width);
  if (entry.size() > RealEntryLength) entry.resize(RealEntryLength);
  // An entry left as shown keeps the stored value exactly rather than its rounding to hundredths.
  if (entry != shown) value = parseRealEntry(entry);
}

void editByteValue(std::uint8_t& value, int width) {
  // Shown in decimal but read as decimal or $ hex: entering "$1F" stores 31.
  value = parseByteEntry(editLine(std::to_string(value), width));
}

void editRealField(std::string_view title, double& value, int width, std::uint8_t desktopAttribute,
                   bool& settingsChanged) {
  runDialog(title, NumberBoxRight, desktopAttribute, settingsChanged,
            [&] { editRealValue(value, width); });
}

void editByteField(std::string_view title, std::uint8_t& value, int width,
                   std::uint8_t desktopAttribute, bool& settingsChanged) {
  runDialog(title, NumberBoxRight, desktopAttribute, settingsChanged,
            [&] { editByteValue(value, width); });
}

void editTextField(std::string_view title, std::string& text, int width,
                   std::uint8_t desktopAttribute, bool& settingsChanged) {
  runDialog(title, TextBoxRight, desktopAttribute, settingsChanged,
            [&] { text = editLine(text, width); });
}

void editChoiceField(std::string_view title, bool& value, std::string_view trueText,
                     std::string_view falseText, std::uint8_t desktopAttribute,
                     bool& settingsChanged) {
  runDialog(title, NumberBoxRight, desktopAttribute, settingsChanged, [&] {
    // Each Enter flips the value and redraws it; other keys are ignored, and only Esc leaves,
    // keeping the value last shown.
    for (;;) {
      gotoXY(ChoiceColumn, InputLine);
      clearToLineEnd();
      writeText(value ? trueText : falseText);
      int key;
      do key = readKey();
      while (key != KeyEnter && key != KeyEsc);
      if (key == KeyEsc) return;
      value = !value;
    }
  });
}

}  // namespace kavix
