// DOS files on the host.
//
// A DOS path ("C:\FD\KAVIX.SYS", "KAVIXo.His", from `FD` or the settings) is mapped to a host
// path: "\" becomes "/", a leading drive letter is dropped, and each name is looked up without
// regard to case when the exact name does not exist, so `kavix.sys` finds `KAVIX.SYS`. A name
// that does not exist yet keeps the spelling it was given.
//
// DosFile is a checked file: every failing open, read, write or close ends the program with the
// fatal I/O error (a message naming the operation, the host path and the reason, and an exit
// status that identifies the error), unless the caller asks to handle a failure itself.
//
// The program's own files (settings, destination list, installation record, history files, the
// mailer log) are regular files: DosFile opens nothing else, so a directory, FIFO, socket or
// device standing at such a name is refused with a message saying what stands there, and never
// waited on (the open does not block and the kind is checked on the open descriptor). Only a
// Replace file (a report) may be a device or a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/host_files.h"
#include "platform/host/temp_files.h"
#include "platform/host/write_behind.h"

namespace kavix {

// Host path for a DOS path.
std::string hostPath(std::string_view dosPath);

// The host path as a message shows it: from the root (a relative one after the current
// directory), so that a sysop reading it from cron knows which file is meant.
std::string shownPath(std::string_view hostPath);

// "a directory", "a FIFO (named pipe)", "a socket", "a device"; empty for Missing and Regular.
const char* fileKindText(FileKind kind);

// Something stands at the name that the program can open or must refuse: a regular file that
// can be read, or anything that is not a regular file (a directory, FIFO, socket or device,
// which opening then refuses with its message). False for no name and for a missing file.
bool dosFileExists(std::string_view dosPath);

// The same file: both names lead to one existing file, or, where a name leads to nothing yet,
// both lead into the same directory under the same name without regard to case (DOS names).
bool sameDosFile(std::string_view dosPathA, std::string_view dosPathB);

// Exit statuses of the fatal I/O error, numbered as the DOS run-time errors.
enum IoError : int {
  IoFileNotFound = 2,
  IoPathNotFound = 3,
  IoAccessDenied = 5,
  IoDiskReadError = 100,
  IoDiskWriteError = 101,
  IoFileNotOpen = 103,
  IoDeviceWriteFault = 160,
};

// Prints "I/O error NNN: <operation> <file>: <reason>" (to standard error, after the terminal is
// restored) and ends the program with that status. `file` is the host path that was used.
[[noreturn]] void fatalIoError(int status, std::string_view operation, std::string_view file,
                               int systemError);
// The same with the reason in words.
[[noreturn]] void fatalIoErrorBecause(int status, std::string_view operation, std::string_view file,
                                      std::string_view reason);

// Ends the program with the fatal I/O error 5 ("... is a FIFO (named pipe), not a regular file")
// when something other than a regular file stands at the name; nothing or a regular file passes.
void requireRegularFile(std::string_view dosPath);

// The DOS run-time error number for a failed open with errno `systemError`.
int openErrorStatus(int systemError);

class DosFile {
 public:
  // Replace: the file is written as a pending file of platform/host/temp_files.h (unnamed where the
  // file system allows, else beside its final name) and takes that name only when close()
  // succeeds, so a run that ends early, however it ends, leaves the previous file whole and no
  // half-written one.
  // A name that is a device or a pipe (not a regular file) is written directly, like Create; a
  // FIFO that nothing reads is refused at once (refusedKind Fifo) rather than waited on.
  // CreateNew: creates the file only when nothing stands at the name yet (never truncates).
  using Mode = OpenMode;

  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();  // closes without checking (use close() to check); an uncommitted Replace is dropped

  // Opens; a failure is the fatal I/O error.
  void open(std::string_view dosPath, Mode mode);
  // Opens; returns false on failure (errno kept; refusedKind() says when the name was refused for
  // not being a regular file) instead of ending the program.
  [[nodiscard]] bool tryOpen(std::string_view dosPath, Mode mode);
  // What stood at the name when the last open refused it (Missing when none was refused).
  FileKind refusedKind() const { return refused_; }

  // From now on the file is written whole or not at all: a failing write, flush or close (and a
  // close without checking whose buffered bytes cannot be written) cuts the file back to the
  // length it has now before anything else happens, so an append either completes or leaves the
  // file as it was. Pre: open for writing.
  void keepWholeOrNothing();
  // The same, cutting back to `length` (a torn end that is being written over goes too).
  void keepWholeOrNothing(long length);
  // The same, with the writes going behind (a regular file, however it was opened): a failing
  // write is raised by a later operation on the file (a write, flush, sync, seek, close) or by
  // the flush, sync or close of any other file written behind, and the file is cut back to
  // `length` before the program ends; abandon() (the end of the program after another fatal
  // error) writes what is left, or cuts the file back when that fails.
  void keepWholeOrNothingBehind(long length);

  bool isOpen() const { return file_ != nullptr; }
  const std::string& name() const { return dosName_; }
  const std::string& path() const { return hostName_; }
  // Where the bytes go while the file is open: a path to the pending file of a Replace, else the
  // file's own path.
  std::string writingPath() const { return pending_.fd >= 0 ? pendingFilePath(pending_) : hostName_; }
  // A Replace is writing a pending file that takes the name at close() (not a device or a pipe
  // written directly).
  bool replacing() const { return pending_.fd >= 0; }

  // Reads up to n bytes; returns how many were read (less only at the end of the file).
  [[nodiscard]] std::size_t read(void* buffer, std::size_t n);
  // Reads exactly n bytes; a short read is the fatal "disk read error".
  void readExact(void* buffer, std::size_t n);
  void write(const void* data, std::size_t n);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Writes the first `count` bytes of `bytes` (all of them by default) and leaves the rest in
  // `bytes`: a file written behind takes the buffer itself for its writer (no copy) and gives one
  // of at least WriteBehind::ChunkSize bytes of capacity in its place, holding the rest; another
  // file writes them as write() does. A failure is the fatal write error.
  // Pre: count <= bytes.size().
  void handOver(std::string& bytes);
  void handOver(std::string& bytes, std::size_t count);
  // The same without ending the program (as tryWrite): 0, or the errno of the failure, after
  // which the buffer is empty.
  [[nodiscard]] int tryHandOver(std::string& bytes, std::size_t count);
  // Writes without ending the program: 0, or the errno of the failure (a failure that the
  // writer met earlier included). A stream written directly has its error indicator cleared,
  // so that the next write tries again.
  [[nodiscard]] int tryWrite(const void* data, std::size_t n);
  // Forces out what is written (what is written behind included) without ending the program; 0
  // or the errno of the failure. Unlike flush(), it answers only for this file.
  [[nodiscard]] int tryFlush();
  // The file is written behind: write() and tryWrite() return before the bytes are written.
  bool writesBehind() const { return behind_ != nullptr; }
  // Forces buffered output out; a failure is the fatal write error.
  void flush();
  void seek(long offset, int whence);
  long tell();
  long size();
  // Forces buffered output out and onto the disk (fsync); a failure is the fatal write error.
  void sync();
  // Cuts the file to `length` bytes (buffered output goes out first) and leaves the position at
  // the new end; a failure is the fatal write error.
  void truncate(long length);
  // Checks and closes; a Replace file then takes its final name.
  void close();
  // Closes without checking; an uncommitted Replace file is removed and the old file stays.
  void abandon();

  // A Replace file is flushed to the disk (fsync) before it takes its name, unless this is
  // called after the open: for files that the program writes afresh from its own inputs every
  // time (the reports), where waiting for the disk protects nothing that could not be made again.
  // The rename still leaves either the old file or the whole new one under the name.
  void skipSyncOnClose();

  // The C stream, for code that reads in bulk (the log scanner's buffered reader), with every
  // byte written behind written to it.
  std::FILE* stream();

 private:
  std::FILE* file_ = nullptr;
  std::string dosName_;
  std::string hostName_;
  PendingFile pending_;  // the file being written in Replace mode, until it takes its name
  bool syncOnClose_ = true;  // a Replace file is fsynced before its rename
  FileKind refused_ = FileKind::Missing;
  long keepLength_ = -1;  // the length a failure cuts the file back to; -1: no such promise
  std::unique_ptr<WriteBehind> behind_;  // while the file is written behind

  // Write behind from now on (a regular file open for writing).
  void startWritingBehind();
  // Waits until what is written behind is written; a failure is the fatal write error.
  void settle();
  // Settles and writes directly from now on.
  void stopWritingBehind();
  // Raises the first failure of a write behind, of any file, not yet reported, once every
  // chunk handed over is written.
  static void raiseFailedWriteBehind();

  // Cuts the file back to keepLength_, dropping what the stream still holds, and closes it.
  void rollBack();
  [[noreturn]] void failWrite(const char* operation, int systemError);
};

// The whole content of the file at `dosPath`. Failures to open or read it are fatal I/O errors.
std::string readWholeDosFile(std::string_view dosPath);

// Writes `bytes` to `dosPath` so that the old file is replaced whole or not at all: a temporary
// file beside it is written and flushed, then renamed over it. Failures are fatal I/O errors, and
// so is a name at which something other than a regular file stands (nothing is written).
void replaceFileAtomically(std::string_view dosPath, std::string_view bytes);

// Gives the file at `fromDosPath` the name `toDosPath` in one step, only when nothing stands at
// the new name (an existing file there is never replaced, not even by a race). False, with errno
// set, when it could not be done (EEXIST: something stands at the new name).
[[nodiscard]] bool renameWithoutReplacing(std::string_view fromDosPath, std::string_view toDosPath);

}  // namespace kavix
