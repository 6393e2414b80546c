// Running the program's code in-process and looking at what it left: the exit status of code
// that may end the program, and whether the screen shows a text.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"

namespace kavix::testsupport {

// Runs f; the exit status when it ends the program (endProgram, a fatal error, the keyboard
// input running out), -1 when it returns.
template <typename F>
int exitStatusOf(F f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}

// Some row of the screen holds the text (CP437 bytes; cp437() or _cp for a literal with
// accents or box characters).
inline bool screenShows(std::string_view cp437Text) {
  for (int row = 1; row <= ScreenRows; ++row)
    if (screenRowText(row).find(cp437Text) != std::string::npos) return true;
  return false;
}

}  // namespace kavix::testsupport
