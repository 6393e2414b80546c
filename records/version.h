// The program's version: every text that shows it is built from KavixVersion.
#pragma once

#include <string>

namespace kavix {

// The version text, as in the mailer-log line of every scan ("Kavix v1.14 processing log file.").
inline constexpr char KavixVersion[] = "1.14";

// The program's name with the version as the screens, menus and reports show it, its letters
// spaced: "K a v i x  v1.14".
inline std::string kavixTitle() { return std::string("K a v i x  v") + KavixVersion; }

}  // namespace kavix
