// The program's temporary files: files being written that take their final name only when they
// are complete, and that no way out of the program leaves behind.
//
// A pending file lives in the directory of its final name. Where the file system allows, it has no
// name at all while it is written (O_TMPFILE): a run that is killed, even by SIGKILL, leaves
// nothing, since the system frees an unnamed file with its last descriptor. Elsewhere (a file
// system without unnamed files, or no /proc to link one through) it is a named file beside the
// final name, "<final name>.kavix-XXXXXX".
//
// A named temporary file is registered while it stands under its name: the normal ends remove it
// through its owner (or runHosted), and an ending signal (SIGTERM, SIGHUP, a crash), which never
// unwinds, through removeTempFilesFromSignal, which only unlinks the stored paths. SIGKILL runs no
// handler; for that, each writer holds an advisory lock (flock) on its pending file for as long
// as the file lives, and the system drops the lock with the writer. So a file of the pattern that
// nobody holds belongs to a writer that is gone, and removeStaleTempFiles, which every new pending
// file runs on its directory first, removes it. A live writer's file is never removed: the writer
// takes its lock before the file can be seen under the pattern (an unnamed file is linked to a
// temporary name only after it is locked), and a named file that a remover took first is found
// removed by its writer, who makes another (see temp_files.cpp).
#pragma once

#include <sys/types.h>

#include <string>

namespace kavix {

// The part of a temporary name between the final name and the six random characters.
inline constexpr char TempFileMarker[] = ".kavix-";

// One file being written. Owned by whoever opened it: commitPendingFile or dropPendingFile ends it.
struct PendingFile {
  int fd = -1;           // the file, open for reading and writing, locked; -1 when none
  std::string tempPath;  // its temporary name while it has one (empty while it is unnamed)
};

// Opens a pending file for `finalPath` (a host path) with the permissions `mode`, after removing
// the stale temporary files of the final name's directory. `unnamedAllowed` false asks for a
// named file even where an unnamed one could be made (tests of the named way). Returns 0, or the
// errno of the failure (nothing is left then).
int openPendingFile(const std::string& finalPath, mode_t mode, PendingFile& file, bool unnamedAllowed = true);

// A path through which the pending file can be opened while it is pending: its temporary name,
// or the /proc link of its descriptor.
std::string pendingFilePath(const PendingFile& file);

// Gives the pending file its final name: with `replace`, over whatever file stands there (an
// atomic rename: the old file or the whole new one, never a part); without, only when nothing
// stands there (EEXIST otherwise, and the file stays pending). The descriptor is closed on
// success. Returns 0 or the errno of the failure (the file then stays pending for the caller to
// drop). Pre: every byte written and, where wanted, synced.
int commitPendingFile(PendingFile& file, const std::string& finalPath, bool replace);

// Removes the pending file (its temporary name, if it has one) and closes it. Nothing when none.
void dropPendingFile(PendingFile& file);

// Removes every temporary file of the program's pattern ("*.kavix-XXXXXX", a regular file) in the
// directory `dir` (a host path; empty for the current directory) that no writer holds. Files it
// cannot open or lock are left alone.
void removeStaleTempFiles(const std::string& dir);

// Removes every registered file that is still there and forgets it.
void removeTempFiles();

// The same, async-signal-safe: for the handlers of platform/host/host_signals.h.
void removeTempFilesFromSignal();

}  // namespace kavix
