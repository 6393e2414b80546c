/*
 * Picks the terminal description to give curses: TERM when the database loads it for the
 * descriptor with cursor addressing and clearing, else the first usable of xterm, vt100 and ansi,
 * with one line on standard error saying why.
 */
#include "platform/host/terminal_type.h"

#include <unistd.h>

#include <cstdlib>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>

namespace kavix {

namespace {

bool has(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr gives null for an absent capability and (char*)-1 for a name that is not a string
  // capability; both count as missing.
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

bool describes(const char* type, int fd) {
  int error = 0;
  // setupterm replaces cur_term, so the previous one is put back and the trial one freed, leaving
  // curses as it was.
  TERMINAL* before = cur_term;
  if (setupterm(type, fd, &error) != OK) {
    set_curterm(before);
    return false;
  }
  const bool usable = has("cup") && has("clear");
  TERMINAL* tried = set_curterm(before);
  del_curterm(tried);
  return usable;
}

// Only the first note is written; later calls return at once.
bool noteGiven = false;

void note(const std::string& text) {
  if (noteGiven) return;
  noteGiven = true;
  const std::string line = "kavix: " + text + "\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

std::string chooseTerminalType(int fd) {
  const char* given = std::getenv("TERM");
  if (given && *given && describes(given, fd)) return given;
  for (const char* fallback : {"xterm", "vt100", "ansi"}) {
    if (!describes(fallback, fd)) continue;
    const std::string why = !given   ? std::string("TERM is not set")
                            : !*given ? std::string("TERM is empty")
                                      : "TERM=" + std::string(given) + " is unknown here or cannot address the cursor";
    note(why + "; drawing for a VT100-compatible terminal with the " + fallback + " description");
    return fallback;
  }
  // Neither TERM nor any fallback is usable.
  return {};
}

}  // namespace kavix
