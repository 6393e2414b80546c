// Files on the host, by host path: what stands at a path, a name found without regard to case,
// the opening of a stream with the checks the program's files need, the operations on an open
// stream that the C streams have no form for, and the two directory operations of the mail
// directory. Nothing here ends the program: failures come back as errno values (or errno set) for
// the DOS files of platform/pc/dos_files.h to report.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/temp_files.h"

namespace kavix {

// What stands at a host path, links followed.
enum class FileKind { Missing, Regular, Directory, Fifo, Socket, Device };
FileKind fileKindAt(const std::string& hostPath);

// The path `dir` + "/" + `name` ("" is the current directory), with the entry of `dir` whose name
// equals `name` without regard to case when no entry has the exact name; `name` as given when
// none has.
std::string entryWithoutCase(const std::string& dir, const std::string& name);

// The file at the path can be opened for reading.
bool readableAt(const std::string& hostPath);

// Both host paths lead to one existing file, or, where a path leads to nothing yet, both lead
// into the same directory under the same name without regard to case.
bool sameHostFile(const std::string& a, const std::string& b);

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

// How a file is opened (see DosFile in platform/pc/dos_files.h for what each mode promises).
enum class OpenMode { Read, Create, Append, ReadWrite, Replace, CreateNew };

// Opens a stream on `hostPath` in `mode`. Replace writes a pending file (platform/host/
// temp_files.h) into `pending`, or, when a device or a pipe stands at the name, opens it directly
// (a FIFO that nothing reads is refused: `refused` Fifo); a name that is a link is replaced
// through it (`hostPath` becomes the file it leads to). The other modes open only a regular file
// or nothing yet: what else stands at the name is refused (`refused` says what). Never waits on
// the open. False, with errno set, on failure.
[[nodiscard]] bool openHostStream(std::string& hostPath, OpenMode mode, std::FILE*& file, PendingFile& pending,
                                  FileKind& refused);

// The length of the file under an open stream (its buffer not flushed); -1 when unknown.
long hostStreamLength(std::FILE* file);
// Drops what the stream still buffers, never written, and cuts the file to `length` bytes.
void cutHostStream(std::FILE* file, long length);
// Forces the file under the stream onto the disk (fsync); 0 or the errno.
int syncHostStream(std::FILE* file);
// Cuts the file under the stream to `length` bytes; 0 or the errno.
int truncateHostStream(std::FILE* file, long length);

// Gives the file at host path `from` the name `to` in one step, only when nothing stands at `to`.
// False, with errno set, when it could not be done (EEXIST: something stands at the new name).
[[nodiscard]] bool renameHostWithoutReplacing(const std::string& from, const std::string& to);

// The names of the ordinary files in the directory `dir` ("" is the current directory; links
// followed); 0 or the errno of the failure (the list is then empty).
int listRegularFiles(const std::string& dir, std::vector<std::string>& names);

// Stores `bytes` whole and on the disk under `path`, only when nothing stands there yet; 0 or the
// errno (EEXIST: something stands there).
int storeNewHostFile(const std::string& path, std::string_view bytes);

}  // namespace kavix
