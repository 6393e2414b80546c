// DOS files on the host.
//
// A DOS path ("C:\FD\KAVIX.SYS", "KAVIXo.His", from `FD` or the settings) is mapped to a host
// path: "\" becomes "/", a leading drive letter is dropped, and each name is looked up without
// regard to case when the exact name does not exist, so `kavix.sys` finds `KAVIX.SYS`. A name
// that does not exist yet keeps the spelling it was given.
//
// DosFile is a checked file: every failing open, read, write or close ends the program with the
// fatal I/O error (a message naming the operation, the file and the reason, and an exit status
// that identifies the error), unless the caller asks to handle a failure itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kavix {

// Host path for a DOS path.
std::string hostPath(std::string_view dosPath);

// The file exists and can be opened for reading.
bool dosFileExists(std::string_view dosPath);

// What stands at a host path, for messages that say why a file cannot be used.
struct HostPathState {
  enum Kind { Missing, Directory, File, Other } kind = Missing;
  int error = 0;          // Missing: errno of the look-up
  bool readable = false;  // it can be opened for reading
  int readError = 0;      // errno when it cannot
};
HostPathState lookAtHostPath(const std::string& path);

// The current directory as a host path ("." when it cannot be named).
std::string currentDirectory();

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
// restored) and ends the program with that status.
[[noreturn]] void fatalIoError(int status, std::string_view operation, std::string_view file,
                               int systemError);

// The DOS run-time error number for a failed open with errno `systemError`.
int openErrorStatus(int systemError);

class DosFile {
 public:
  // Replace: the file is written beside its final name and takes that name only when close()
  // succeeds, so a run that ends early leaves the previous file whole and no half-written one.
  // A name that is a device or a pipe (not a regular file) is written directly, like Create.
  // CreateNew: creates the file only when nothing stands at the name yet (never truncates).
  enum class Mode { Read, Create, Append, ReadWrite, Replace, CreateNew };

  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();  // closes without checking (use close() to check); an uncommitted Replace is dropped

  // Opens; a failure is the fatal I/O error.
  void open(std::string_view dosPath, Mode mode);
  // Opens; returns false on failure (errno kept) instead of ending the program.
  [[nodiscard]] bool tryOpen(std::string_view dosPath, Mode mode);

  bool isOpen() const { return file_ != nullptr; }
  const std::string& name() const { return dosName_; }
  const std::string& path() const { return hostName_; }
  // Where the bytes go while the file is open (the temporary file of a Replace).
  const std::string& writingPath() const { return tempName_.empty() ? hostName_ : tempName_; }

  // Reads up to n bytes; returns how many were read (less only at the end of the file).
  [[nodiscard]] std::size_t read(void* buffer, std::size_t n);
  // Reads exactly n bytes; a short read is the fatal "disk read error".
  void readExact(void* buffer, std::size_t n);
  void write(const void* data, std::size_t n);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Forces buffered output out; a failure is the fatal write error.
  void flush();
  void seek(long offset, int whence);
  long tell();
  long size();
  // Checks and closes; a Replace file then takes its final name.
  void close();
  // Closes without checking; an uncommitted Replace file is removed and the old file stays.
  void abandon();

  // The C stream, for code that reads in bulk (the log scanner's buffered reader).
  std::FILE* stream() { return file_; }

 private:
  std::FILE* file_ = nullptr;
  std::string dosName_;
  std::string hostName_;
  std::string tempName_;  // host path of the file being written in Replace mode
};

// The whole content of the file at `dosPath`. Failures to open or read it are fatal I/O errors.
std::string readWholeDosFile(std::string_view dosPath);

// Writes `bytes` to `dosPath` so that the old file is replaced whole or not at all: a temporary
// file beside it is written and flushed, then renamed over it. Failures are fatal I/O errors.
void replaceFileAtomically(std::string_view dosPath, std::string_view bytes);

}  // namespace kavix
