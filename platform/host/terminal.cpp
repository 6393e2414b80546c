#include "platform/host/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/pc/bios.h"
#include "platform/host/byte_keys.h"
#include "platform/pc/cp437.h"
#include "platform/pc/ctrl_break.h"
#include "platform/pc/display.h"
#include "platform/host/host_signals.h"
#include "platform/pc/program_exit.h"
#include "platform/host/terminal_type.h"
#include "platform/pc/video_memory.h"

// curses last: its macros (erase, move, clear, beep ...) must not meet the program's own names.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace kavix {

CellStyle cellStyle(std::uint8_t attribute, const TerminalCapabilities& terminal) {
  // BIOS colour bits: 1 blue, 2 green, 4 red; curses: 1 red, 2 green, 4 blue.
  const auto curses = [](int bios) { return static_cast<short>(((bios & 1) << 2) | (bios & 2) | ((bios & 4) >> 2)); };
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool bit7 = (attribute & 0x80) != 0;
  CellStyle style;
  if (terminal.colours <= 0) {
    // Monochrome: bright is bold, any background but black is reverse video.
    style.bold = (foreground & 8) != 0;
    style.reverse = background != 0;
    style.blink = bit7 && terminal.blink;
    return style;
  }
  style.foreground = curses(foreground & 7);
  style.background = curses(background);
  if (terminal.colours >= 16) {
    if (foreground & 8) style.foreground = static_cast<short>(style.foreground + 8);
  } else {
    style.bold = (foreground & 8) != 0;  // 8-colour terminals show bold as the bright colour
  }
  if (bit7) {
    if (terminal.blink) style.blink = true;
    else if (terminal.colours >= 16) style.background = static_cast<short>(style.background + 8);
  }
  return style;
}

namespace {

constexpr std::uint16_t HiddenCursorBit = 0x2000;

struct DrawStyle {
  attr_t attributes = A_NORMAL;
  int pair = 0;
  bool ready = false;
};

struct Terminal {
  bool running = false;
  bool keysFromTerminal = false;
  int fd = -1;
  FILE* output = nullptr;
  FILE* input = nullptr;
  SCREEN* screen = nullptr;
  termios savedModes{};
  TerminalCapabilities capabilities;
  wchar_t glyphs[256] = {};
  std::string glyphBytes[256];  // each glyph in the locale's encoding, for the final screen
  DrawStyle styles[256];
  int pairs[16][16] = {};  // curses pair of each foreground/background, 0 = not made yet
  int nextPair = 1;
  std::uint8_t shadow[ScreenBytes] = {};
  bool shadowValid = false;  // false: every row is drawn at the next flush
  bool tooSmall = false;
  int cursorVisibility = -1;  // what curs_set was last told
};

Terminal term;

// Exit sequence for the signal handlers, built beforehand (they may not allocate).
char exitSequence[512];
volatile std::size_t exitSequenceLength = 0;
volatile std::sig_atomic_t signalRestoreArmed = 0;

const char* capability(const char* name) {
  char* s = tigetstr(name);
  return (s == nullptr || s == reinterpret_cast<char*>(-1)) ? nullptr : s;
}

void buildExitSequence() {
  std::string sequence;
  for (const char* name : {"sgr0", "op", "cnorm"})
    if (const char* s = capability(name)) sequence += s;
  if (const char* cup = capability("cup"))
    if (const char* s = tiparm(cup, LINES > 0 ? LINES - 1 : 0, 0)) sequence += s;
  if (const char* s = capability("rmcup")) sequence += s;
  if (sequence.size() > sizeof exitSequence) sequence.clear();
  signalRestoreArmed = 0;
  std::memcpy(exitSequence, sequence.data(), sequence.size());
  exitSequenceLength = sequence.size();
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The user's locale; when it is plain C/POSIX (LANG unset, as on many servers), a UTF-8 one for
// the characters, since terminals today are UTF-8. A locale that names another charset is kept.
void chooseLocale() {
  std::setlocale(LC_ALL, "");
  if (localeIsUtf8()) return;
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && std::strcmp(codeset, "ANSI_X3.4-1968") != 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) && localeIsUtf8()) return;
  std::setlocale(LC_CTYPE, "");
}

// A stand-in for a glyph the locale cannot show in one column: box pieces as + - |, shades and
// blocks as #, anything else as ?.
wchar_t asciiStandIn(char32_t cp) {
  if (cp == U'─' || cp == U'═') return L'-';
  if (cp == U'│' || cp == U'║') return L'|';
  if (cp >= 0x2500 && cp <= 0x257F) return L'+';
  if (cp >= 0x2580 && cp <= 0x259F) return L'#';
  return L'?';
}

void buildGlyphs() {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = cp437ToUnicode[b];
    const auto wide = static_cast<wchar_t>(cp);
    term.glyphs[b] = (cp < 0x80 || wcwidth(wide) == 1) ? wide : asciiStandIn(cp);
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, term.glyphs[b], &state);
    term.glyphBytes[b] = n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, n);
  }
}

int pairFor(short foreground, short background) {
  // Pair 0 is white on black (assume_default_colors); every other pair is made when first needed.
  if (foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
  int& pair = term.pairs[foreground & 15][background & 15];
  if (pair != 0) return pair;
  if (term.nextPair >= COLOR_PAIRS) return 0;  // out of pairs: the default colours
  if (init_extended_pair(term.nextPair, foreground, background) == ERR) return 0;
  pair = term.nextPair++;
  return pair;
}

const DrawStyle& drawStyle(std::uint8_t attribute) {
  DrawStyle& d = term.styles[attribute];
  if (d.ready) return d;
  const CellStyle s = cellStyle(attribute, term.capabilities);
  d.attributes = A_NORMAL;
  if (s.bold) d.attributes |= A_BOLD;
  if (s.blink) d.attributes |= A_BLINK;
  if (s.reverse) d.attributes |= A_REVERSE;
  d.pair = s.foreground >= 0 ? pairFor(s.foreground, s.background) : 0;
  d.ready = true;
  return d;
}

void applyResize() {
  winsize size{};
  if (::ioctl(term.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  term.tooSmall = LINES < ScreenRows || COLS < ScreenColumns;
  term.shadowValid = false;
  clearok(curscr, TRUE);
  buildExitSequence();
  signalRestoreArmed = 1;
}

void drawTooSmall() {
  werase(stdscr);
  const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
  const std::string lines[] = {
      "Terminal too small: " + size,
      "Kavix needs 80 x 25.",
      term.keysFromTerminal ? "Enlarge it, or press q to quit." : "Please enlarge it.",
      "",
      "Terminal demasiado chica: " + size,
      "Kavix necesita 80 x 25.",
      term.keysFromTerminal ? "Agrandela, o pulse q para salir." : "Por favor, agrandela.",
  };
  int row = 0;
  for (const std::string& line : lines) {
    if (row >= LINES) break;
    mvwaddnstr(stdscr, row++, 0, line.c_str(), COLS);
  }
  if (term.cursorVisibility != 0) curs_set(0);
  term.cursorVisibility = 0;
  wnoutrefresh(stdscr);
  doupdate();
}

void drawRow(int row, const std::uint8_t* cells) {
  cchar_t line[ScreenColumns];
  for (int col = 0; col < ScreenColumns; ++col) {
    const DrawStyle& style = drawStyle(cells[col * 2 + 1]);
    const wchar_t text[2] = {term.glyphs[cells[col * 2]], L'\0'};
    int pair = style.pair;
    setcchar(&line[col], text, style.attributes, 0, &pair);
  }
  // No wrap and no cursor move, so the bottom-right cell is no special case.
  mvwadd_wchnstr(stdscr, row, 0, line, ScreenColumns);
}

// Reads what the terminal holds now, without waiting; a Ctrl+C among it requests a break. For
// when keys come from elsewhere: the rest is dropped.
void scanTerminalForBreak() {
  pollfd p{term.fd, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char buffer[256];
    const ssize_t got = ::read(term.fd, buffer, sizeof buffer);
    if (got <= 0) return;
    if (std::memchr(buffer, 3, static_cast<std::size_t>(got))) requestBreak();
  }
}

void lookAtInput() {
  if (term.keysFromTerminal) pumpByteKeys();
  else scanTerminalForBreak();
}

void draw() {
  if (takeResizeRequest()) applyResize();
  if (term.tooSmall) {
    if (!term.shadowValid) drawTooSmall();
    term.shadowValid = true;
    return;
  }
  const std::uint8_t* video = videoMemory();
  // A full redraw starts from a blank terminal, so whatever lies beyond 80 x 25 stays blank.
  if (!term.shadowValid) werase(stdscr);
  for (int row = 0; row < ScreenRows; ++row) {
    const int offset = row * ScreenColumns * 2;
    if (term.shadowValid && std::memcmp(term.shadow + offset, video + offset, ScreenColumns * 2) == 0) continue;
    drawRow(row, video + offset);
    std::memcpy(term.shadow + offset, video + offset, ScreenColumns * 2);
  }
  term.shadowValid = true;
  const BiosCursor& cursor = biosCursor();
  const int visibility = (cursor.shape & HiddenCursorBit) ? 0 : 1;
  if (visibility != term.cursorVisibility) {
    curs_set(visibility);
    term.cursorVisibility = visibility;
  }
  if (visibility) wmove(stdscr, cursor.row < ScreenRows ? cursor.row : ScreenRows - 1,
                        cursor.col < ScreenColumns ? cursor.col : ScreenColumns - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void flushDisplay(bool) {
  if (!term.running) return;
  lookAtInput();
  draw();
}

void ringBell() {
  if (term.running) beep();
}

const Display terminalDisplay{flushDisplay, nullptr, ringBell};

bool terminalKeyRead(std::uint16_t& key) {
  for (;;) {
    if (!byteKeySource().read(key)) return false;
    if (!term.tooSmall) return true;
    // Nothing can be shown: keys other than q wait for a usable size.
    if ((key & 0xFF) == 'q' || (key & 0xFF) == 'Q')
      endProgram(TerminalTooSmallStatus, "kavix: the terminal is smaller than 80 x 25");
  }
}

bool terminalKeyAvailable() {
  if (!term.tooSmall) return byteKeySource().available();
  std::uint16_t key = 0;
  while (byteKeySource().available() && byteKeySource().read(key))
    if ((key & 0xFF) == 'q' || (key & 0xFF) == 'Q')
      endProgram(TerminalTooSmallStatus, "kavix: the terminal is smaller than 80 x 25");
  return false;
}

const KeySource terminalKeys{terminalKeyAvailable, terminalKeyRead};

// ---- The final screen ----

// What draws `attribute` from the terminal's plain state, as the renderer draws it.
std::string attributeSequence(std::uint8_t attribute) {
  const CellStyle style = cellStyle(attribute, term.capabilities);
  std::string sequence;
  if (const char* s = capability("sgr0")) sequence += s;
  if (style.foreground >= 0) {
    if (const char* setaf = capability("setaf"))
      if (const char* s = tiparm(setaf, style.foreground)) sequence += s;
    if (const char* setab = capability("setab"))
      if (const char* s = tiparm(setab, style.background)) sequence += s;
  }
  if (style.bold)
    if (const char* s = capability("bold")) sequence += s;
  if (style.blink)
    if (const char* s = capability("blink")) sequence += s;
  if (style.reverse)
    if (const char* s = capability("rev")) sequence += s;
  return sequence;
}

// A cell that shows nothing on the terminal's own background: a blank on black.
bool showsNothing(const std::uint8_t* cell) {
  if (cp437ToUnicode[cell[0]] != U' ') return false;
  const CellStyle style = cellStyle(cell[1], term.capabilities);
  return !style.reverse && !style.blink && style.background <= 0;
}

// The screen as the program left it, for the terminal's normal screen: rows from the top down to
// the last that shows something or holds the cursor, each in its colours without the blanks
// that end it, and a line end after each, so the shell's prompt comes on the row below the
// cursor (as it did after the program on DOS) and never over what the program left.
std::string finalScreenText() {
  const std::uint8_t* video = videoMemory();
  const int columns = std::clamp(COLS, 1, static_cast<int>(ScreenColumns));
  int used[ScreenRows] = {};
  int lastRow = -1;
  for (int row = 0; row < ScreenRows; ++row) {
    const std::uint8_t* cells = video + row * ScreenColumns * 2;
    used[row] = columns;
    while (used[row] > 0 && showsNothing(cells + (used[row] - 1) * 2)) --used[row];
    if (used[row] > 0) lastRow = row;
  }
  lastRow = std::max(lastRow, std::min<int>(biosCursor().row, ScreenRows - 1));
  std::string sequences[256];
  bool made[256] = {};
  const char* plain = capability("sgr0");
  std::string text;
  for (int row = 0; row <= lastRow; ++row) {
    const std::uint8_t* cells = video + row * ScreenColumns * 2;
    int current = -1;
    for (int col = 0; col < used[row]; ++col) {
      const std::uint8_t ch = cells[col * 2];
      const std::uint8_t attribute = cells[col * 2 + 1];
      if (attribute != current) {
        if (!made[attribute]) sequences[attribute] = attributeSequence(attribute);
        made[attribute] = true;
        text += sequences[attribute];
        current = attribute;
      }
      text += term.glyphBytes[ch];
    }
    if (current >= 0 && plain) text += plain;
    text += "\r\n";
  }
  return text;
}

int openTerminalDevice() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && ::isatty(STDOUT_FILENO)) fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd >= 0 && !::isatty(fd)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace

bool startTerminal(bool keysFromTerminal) {
  if (term.running) return true;
  const int fd = openTerminalDevice();
  if (fd < 0) return false;
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) {
    ::close(fd);
    return false;
  }
  const int inputFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  FILE* output = ::fdopen(fd, "w");
  FILE* input = inputFd >= 0 ? ::fdopen(inputFd, "r") : nullptr;
  if (!output || !input) {
    if (output) std::fclose(output);
    else ::close(fd);
    if (input) std::fclose(input);
    else if (inputFd >= 0) ::close(inputFd);
    return false;
  }
  chooseLocale();
  const std::string type = chooseTerminalType(fd);
  if (type.empty()) {
    std::fclose(output);
    std::fclose(input);
    const char* given = std::getenv("TERM");
    const std::string named = given && *given ? "TERM=" + std::string(given) : std::string("this terminal");
    endProgram(TerminalTooSmallStatus, "kavix: no terminal description for " + named +
                                           ", nor for xterm, vt100 or ansi (install the terminfo "
                                           "entries: Debian's ncurses-base)");
  }
  SCREEN* screen = newterm(type.c_str(), output, input);
  if (!screen) {
    std::fclose(output);
    std::fclose(input);
    return false;
  }
  term = Terminal{};
  term.fd = fd;
  term.output = output;
  term.input = input;
  term.screen = screen;
  term.savedModes = modes;
  term.keysFromTerminal = keysFromTerminal;
  set_term(screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  // Keys are read by the byte source; curses must not stop drawing because input is waiting.
  typeahead(-1);
  scrollok(stdscr, FALSE);
  term.capabilities.colours = 0;
  if (has_colors() && start_color() == OK) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    term.capabilities.colours = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
  }
  term.capabilities.blink = capability("blink") != nullptr;
  buildGlyphs();
  term.tooSmall = LINES < ScreenRows || COLS < ScreenColumns;
  buildExitSequence();
  term.running = true;
  signalRestoreArmed = 1;
  setDisplay(&terminalDisplay);
  draw();
  return true;
}

void stopTerminal() {
  if (!term.running) return;
  if (currentDisplay() == &terminalDisplay) setDisplay(nullptr);
  signalRestoreArmed = 0;
  curs_set(1);
  endwin();
  // What the program left on the screen stays visible after it: written again on the terminal's
  // normal screen (a terminal without a separate full-screen mode is cleared first, so it shows
  // once), then the shell's prompt follows below.
  std::string finalScreen;
  if (!capability("rmcup"))
    if (const char* s = capability("clear")) finalScreen = s;
  finalScreen += finalScreenText();
  std::fwrite(finalScreen.data(), 1, finalScreen.size(), term.output);
  std::fflush(term.output);
  // Back to the modes the terminal had, dropping unread input so no stray bytes reach the shell.
  ::tcsetattr(term.fd, TCSAFLUSH, &term.savedModes);
  delscreen(term.screen);
  std::fclose(term.output);
  std::fclose(term.input);
  term = Terminal{};
}

bool terminalRunning() { return term.running; }

int terminalFd() { return term.running ? term.fd : -1; }

void terminalWake() {
  if (!term.running) return;
  if (takeResizeRequest()) {
    applyResize();
    draw();
  }
  if (!term.keysFromTerminal) scanTerminalForBreak();
}

void useTerminalKeys() { setKeySource(&terminalKeys); }

void restoreTerminalFromSignal() {
  if (!signalRestoreArmed) return;
  signalRestoreArmed = 0;
  if (exitSequenceLength > 0) {
    [[maybe_unused]] const ssize_t n = ::write(term.fd, exitSequence, exitSequenceLength);
  }
  ::tcsetattr(term.fd, TCSAFLUSH, &term.savedModes);
}

}  // namespace kavix
