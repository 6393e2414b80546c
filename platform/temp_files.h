// The program's temporary files, so that every way out removes them.
//
// A file written beside its final name (a report being written, a settings or list file being
// replaced) is registered while it exists under its temporary name. The normal ends remove it
// through the owner's destructor; an ending signal (SIGTERM, SIGHUP, a crash) never unwinds, so
// its handler calls removeTempFilesFromSignal, which only unlinks the stored paths.
#pragma once

#include <string>

namespace kavix {

// Creates a fresh file from `pattern` (ending in "XXXXXX", as mkstemp) and registers it before
// any ending signal can be delivered. Returns the descriptor (-1 with errno on failure); the
// name is written back into `pattern`.
int makeTempFile(std::string& pattern);

// The file no longer stands at its temporary name (renamed or removed).
void forgetTempFile(const std::string& path);

// Removes every registered file that is still there and forgets it.
void removeTempFiles();

// The same, async-signal-safe: for the handlers of platform/host_signals.h.
void removeTempFilesFromSignal();

}  // namespace kavix
