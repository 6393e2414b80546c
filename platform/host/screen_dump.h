// The screen as plain text: what a run without a terminal (cron, a pipe, CI) leaves on standard
// output when it ends.
#pragma once

#include <cstdint>
#include <string>

namespace kavix {

// The 25 rows of an 80 x 25 video memory image (ScreenBytes bytes) as UTF-8, one line per row
// ending in "\n", each character through cp437ToUnicode, blanks at the end of a row removed.
std::string screenDumpText(const std::uint8_t* video);

// The same for the screen itself.
std::string screenDumpText();

}  // namespace kavix
