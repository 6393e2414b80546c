#include "platform/dos_files.h"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "platform/temp_files.h"

namespace kavix {

namespace {

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case; `name` itself when none.
std::string findEntry(const std::string& dir, const std::string& name) {
  const std::string exact = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
  if (name.empty() || name == "." || name == ".." || exists(exact)) return exact;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return exact;
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  if (found.empty()) return exact;
  return dir.empty() ? found : (dir == "/" ? "/" + found : dir + "/" + found);
}

// The stream mode over a descriptor already opened with openFlags.
const char* streamMode(DosFile::Mode mode) {
  switch (mode) {
    case DosFile::Mode::Read: return "rb";
    case DosFile::Mode::Append: return "ab";
    case DosFile::Mode::ReadWrite: return "r+b";
    case DosFile::Mode::Create:
    case DosFile::Mode::Replace:
    case DosFile::Mode::CreateNew: return "wb";
  }
  return "rb";
}

int openFlags(DosFile::Mode mode) {
  switch (mode) {
    case DosFile::Mode::Read: return O_RDONLY;
    case DosFile::Mode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case DosFile::Mode::ReadWrite: return O_RDWR;
    case DosFile::Mode::Create:
    case DosFile::Mode::Replace: return O_WRONLY | O_CREAT | O_TRUNC;
    case DosFile::Mode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Device;
}

std::string notRegularReason(FileKind kind) {
  return std::string(fileKindText(kind)) + " stands there, not a regular file";
}

// The directory part and the last name of a host path ("" for the current directory).
void splitHostPath(const std::string& path, std::string& dir, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

const char* modeVerb(DosFile::Mode mode) {
  return mode == DosFile::Mode::Create || mode == DosFile::Mode::Replace || mode == DosFile::Mode::CreateNew
             ? "creating"
             : "opening";
}

}  // namespace

std::string hostPath(std::string_view dosPath) {
  std::string path(dosPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  // A drive letter means nothing here and is dropped: "C:\FD\X" is "/FD/X", "C:X" is "X" in
  // the current directory.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    path.erase(0, 2);
  if (path.empty()) return path;

  std::string result;
  std::size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    const std::string part = path.substr(pos, next - pos);
    if (!part.empty()) result = findEntry(result, part);
    pos = next + 1;
  }
  return result;
}

std::string shownPath(std::string_view path) {
  if (path.empty() || path[0] == '/') return std::string(path);
  std::string shown = currentDirectory();
  if (shown == ".") return std::string(path);
  if (shown.back() != '/') shown += '/';
  return shown + std::string(path);
}

FileKind fileKindAt(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileKind::Missing;
  return kindOf(st.st_mode);
}

const char* fileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::Directory: return "a directory";
    case FileKind::Fifo: return "a FIFO (named pipe)";
    case FileKind::Socket: return "a socket";
    case FileKind::Device: return "a device";
    case FileKind::Missing:
    case FileKind::Regular: break;
  }
  return "";
}

bool dosFileExists(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  const std::string path = hostPath(dosPath);
  const FileKind kind = fileKindAt(path);
  if (kind == FileKind::Missing) return false;
  // Whatever is not a regular file "exists", so that opening it gives its message instead of
  // the program taking the name for free and creating a file there.
  if (kind != FileKind::Regular) return true;
  return ::access(path.c_str(), R_OK) == 0;
}

bool sameDosFile(std::string_view dosPathA, std::string_view dosPathB) {
  const std::string a = hostPath(dosPathA);
  const std::string b = hostPath(dosPathB);
  if (a.empty() || b.empty()) return false;
  struct stat sa{}, sb{};
  const bool hasA = ::stat(a.c_str(), &sa) == 0;
  const bool hasB = ::stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // A name not there yet: the same directory and the same name, case aside (a link's target
  // counts for a name that is a link to nothing yet).
  auto resolved = [](const std::string& path) {
    std::string target = path;
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n > 0) {
      buffer[n] = '\0';
      std::string dir, name;
      splitHostPath(path, dir, name);
      target = buffer[0] == '/' || dir.empty() ? std::string(buffer) : dir + "/" + buffer;
    }
    return target;
  };
  std::string dirA, nameA, dirB, nameB;
  splitHostPath(resolved(a), dirA, nameA);
  splitHostPath(resolved(b), dirB, nameB);
  if (::strcasecmp(nameA.c_str(), nameB.c_str()) != 0) return false;
  struct stat da{}, db{};
  if (::stat(dirA.empty() ? "." : dirA.c_str(), &da) != 0 || ::stat(dirB.empty() ? "." : dirB.c_str(), &db) != 0)
    return dirA == dirB;
  return da.st_dev == db.st_dev && da.st_ino == db.st_ino;
}

HostPathState lookAtHostPath(const std::string& path) {
  HostPathState state;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    state.error = errno;
    return state;
  }
  state.kind = S_ISDIR(st.st_mode) ? HostPathState::Directory
               : S_ISREG(st.st_mode) ? HostPathState::File
                                     : HostPathState::Other;
  state.readable = ::access(path.c_str(), R_OK) == 0;
  if (!state.readable) state.readError = errno;
  return state;
}

std::string currentDirectory() {
  char here[PATH_MAX];
  return ::getcwd(here, sizeof here) ? std::string(here) : std::string(".");
}

int openErrorStatus(int systemError) {
  switch (systemError) {
    case ENOENT: return IoFileNotFound;
    case ENOTDIR: return IoPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return IoAccessDenied;
    default: return IoAccessDenied;
  }
}

void fatalIoErrorBecause(int status, std::string_view operation, std::string_view file, std::string_view reason) {
  std::string message = "I/O error " + std::to_string(status) + ": " + std::string(operation) + " " +
                        utf8FromCp437(file) + ": " + std::string(reason);
  endProgram(status, message);
}

void fatalIoError(int status, std::string_view operation, std::string_view file, int systemError) {
  fatalIoErrorBecause(status, operation, file,
                      systemError != 0 ? std::string(std::strerror(systemError)) : "unexpected end of file");
}

void requireRegularFile(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  const FileKind kind = fileKindAt(path);
  if (kind != FileKind::Missing && kind != FileKind::Regular)
    fatalIoErrorBecause(IoAccessDenied, "opening", shownPath(path), notRegularReason(kind));
}

DosFile::DosFile(DosFile&& other) noexcept
    : file_(other.file_),
      dosName_(std::move(other.dosName_)),
      hostName_(std::move(other.hostName_)),
      pending_(std::move(other.pending_)),
      syncOnClose_(other.syncOnClose_),
      refused_(other.refused_),
      keepLength_(other.keepLength_) {
  other.file_ = nullptr;
  other.pending_ = PendingFile{};
  other.keepLength_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    abandon();
    file_ = other.file_;
    dosName_ = std::move(other.dosName_);
    hostName_ = std::move(other.hostName_);
    pending_ = std::move(other.pending_);
    syncOnClose_ = other.syncOnClose_;
    refused_ = other.refused_;
    keepLength_ = other.keepLength_;
    other.file_ = nullptr;
    other.pending_ = PendingFile{};
    other.keepLength_ = -1;
  }
  return *this;
}

DosFile::~DosFile() { abandon(); }

void DosFile::abandon() {
  // What a whole-or-nothing file still buffers either goes out whole or is taken back.
  if (file_ && keepLength_ >= 0 && std::fflush(file_) != 0) rollBack();
  if (file_) std::fclose(file_);
  file_ = nullptr;
  keepLength_ = -1;
  dropPendingFile(pending_);
}

bool DosFile::tryOpen(std::string_view dosPath, Mode mode) {
  abandon();
  syncOnClose_ = true;
  refused_ = FileKind::Missing;
  dosName_ = std::string(dosPath);
  hostName_ = hostPath(dosPath);
  if (hostName_.empty()) {
    errno = ENOENT;
    return false;
  }
  if (mode == Mode::Replace) {
    struct stat st{};
    // A name that is a link is written through it: the file it leads to is replaced, the link
    // stays.
    if (::lstat(hostName_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (char* real = ::realpath(hostName_.c_str(), nullptr)) {
        hostName_ = real;
        std::free(real);
      }
    }
    const bool exists = ::stat(hostName_.c_str(), &st) == 0;
    const bool special = exists && !S_ISREG(st.st_mode);
    if (!special) {
      // The pending file lives in the same directory, so that it takes the name atomically; it
      // gets the old file's permissions when there is one.
      mode_t permissions = 0;
      if (exists) {
        permissions = st.st_mode & 07777;
      } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        permissions = 0666 & ~mask;
      }
      PendingFile pending;
      if (const int err = openPendingFile(hostName_, permissions, pending); err != 0) {
        errno = err;
        return false;
      }
      // The stream writes through a descriptor of its own; the pending file's descriptor keeps
      // the file (and its lock) until the file has its name.
      const int streamFd = ::fcntl(pending.fd, F_DUPFD_CLOEXEC, 0);
      file_ = streamFd >= 0 ? ::fdopen(streamFd, "wb") : nullptr;
      if (!file_) {
        const int err = errno;
        if (streamFd >= 0) ::close(streamFd);
        dropPendingFile(pending);
        errno = err;
        return false;
      }
      pending_ = std::move(pending);
      return true;
    }
  }
  if (mode == Mode::Replace) {
    // A device or a pipe named as a report is written directly. The open does not wait: a FIFO
    // that nothing reads is refused (ENXIO) instead of holding the program for ever.
    const int fd = ::open(hostName_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENXIO && fileKindAt(hostName_) == FileKind::Fifo) refused_ = FileKind::Fifo;
      return false;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = ::fdopen(fd, streamMode(mode));
    if (!file_) {
      const int err = errno;
      ::close(fd);
      errno = err;
      return false;
    }
    return true;
  }
  // Only a regular file: whatever else stands at the name is refused before it is opened, and
  // the open itself never waits (a FIFO without a writer), the kind checked again on what was
  // opened in case the name changed in between.
  const FileKind before = fileKindAt(hostName_);
  if (before != FileKind::Missing && before != FileKind::Regular) {
    refused_ = before;
    errno = EINVAL;
    return false;
  }
  const int fd = ::open(hostName_.c_str(), openFlags(mode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    refused_ = kindOf(st.st_mode);
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = ::fdopen(fd, streamMode(mode));
  if (!file_) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  return true;
}

void DosFile::open(std::string_view dosPath, Mode mode) {
  if (!tryOpen(dosPath, mode)) {
    const int err = errno;
    const std::string shown = hostName_.empty() ? dosName_ : shownPath(hostName_);
    if (refused_ == FileKind::Fifo && mode == Mode::Replace)
      fatalIoErrorBecause(IoAccessDenied, modeVerb(mode), shown, "a FIFO (named pipe) that nothing reads");
    if (refused_ != FileKind::Missing)
      fatalIoErrorBecause(IoAccessDenied, modeVerb(mode), shown, notRegularReason(refused_));
    fatalIoError(openErrorStatus(err), modeVerb(mode), shown, err);
  }
}

void DosFile::keepWholeOrNothing() {
  if (!file_) return;
  keepLength_ = -1;
  std::fflush(file_);
  struct stat st{};
  if (::fstat(::fileno(file_), &st) == 0) keepLength_ = static_cast<long>(st.st_size);
}

void DosFile::keepWholeOrNothing(long length) {
  if (file_) keepLength_ = length;
}

void DosFile::rollBack() {
  if (!file_) return;
  if (keepLength_ >= 0) {
    // The bytes the stream still holds are dropped, never written after the cut.
    __fpurge(file_);
    (void)::ftruncate(::fileno(file_), keepLength_);
  }
  std::fclose(file_);
  file_ = nullptr;
  keepLength_ = -1;
}

void DosFile::failWrite(const char* operation, int systemError) {
  if (keepLength_ >= 0) rollBack();
  fatalIoError(IoDiskWriteError, operation, shownPath(hostName_), systemError);
}

std::size_t DosFile::read(void* buffer, std::size_t n) {
  if (!file_) fatalIoError(IoFileNotOpen, "reading", shownPath(hostName_), EBADF);
  const std::size_t got = std::fread(buffer, 1, n, file_);
  if (got < n && std::ferror(file_)) fatalIoError(IoDiskReadError, "reading", shownPath(hostName_), errno);
  return got;
}

void DosFile::readExact(void* buffer, std::size_t n) {
  if (read(buffer, n) != n) fatalIoError(IoDiskReadError, "reading", shownPath(hostName_), 0);
}

void DosFile::write(const void* data, std::size_t n) {
  if (!file_) fatalIoError(IoFileNotOpen, "writing", shownPath(hostName_), EBADF);
  if (n == 0) return;
  if (std::fwrite(data, 1, n, file_) != n) failWrite("writing", errno);
}

void DosFile::flush() {
  if (!file_) return;
  if (std::fflush(file_) != 0) failWrite("writing", errno);
}

void DosFile::seek(long offset, int whence) {
  if (!file_) fatalIoError(IoFileNotOpen, "seeking in", shownPath(hostName_), EBADF);
  if (std::fseek(file_, offset, whence) != 0) fatalIoError(IoDiskReadError, "seeking in", shownPath(hostName_), errno);
}

long DosFile::tell() {
  if (!file_) fatalIoError(IoFileNotOpen, "seeking in", shownPath(hostName_), EBADF);
  const long pos = std::ftell(file_);
  if (pos < 0) fatalIoError(IoDiskReadError, "seeking in", shownPath(hostName_), errno);
  return pos;
}

long DosFile::size() {
  const long here = tell();
  seek(0, SEEK_END);
  const long end = tell();
  seek(here, SEEK_SET);
  return end;
}

void DosFile::sync() {
  flush();
  if (file_ && ::fsync(::fileno(file_)) != 0) fatalIoError(IoDiskWriteError, "writing", dosName_, errno);
}

void DosFile::truncate(long length) {
  flush();
  if (!file_) fatalIoError(IoFileNotOpen, "writing", dosName_, EBADF);
  if (::ftruncate(::fileno(file_), length) != 0) fatalIoError(IoDiskWriteError, "writing", dosName_, errno);
  seek(length, SEEK_SET);
}

void DosFile::close() {
  if (!file_) return;
  if (keepLength_ >= 0) {
    if (std::fflush(file_) != 0) failWrite("writing", errno);
    keepLength_ = -1;
  }
  std::FILE* f = file_;
  file_ = nullptr;
  bool flushed = std::fflush(f) == 0;
  int flushErr = errno;
  if (flushed && replacing() && syncOnClose_ && ::fsync(::fileno(f)) != 0) flushed = false, flushErr = errno;
  const bool closed = std::fclose(f) == 0;
  const int closeErr = errno;
  if (!flushed || !closed) {
    abandon();
    if (!flushed) fatalIoError(IoDiskWriteError, "writing", shownPath(hostName_), flushErr);
    fatalIoError(IoDiskWriteError, "closing", shownPath(hostName_), closeErr);
  }
  if (replacing()) {
    if (const int err = commitPendingFile(pending_, hostName_, true); err != 0) {
      dropPendingFile(pending_);
      fatalIoError(IoDiskWriteError, "replacing", shownPath(hostName_), err);
    }
  }
}

std::string readWholeDosFile(std::string_view dosPath) {
  DosFile file;
  file.open(dosPath, DosFile::Mode::Read);
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const std::size_t got = file.read(buffer, sizeof buffer);
    bytes.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  file.close();
  return bytes;
}

void replaceFileAtomically(std::string_view dosPath, std::string_view bytes) {
  // The same temporary file and rename as a Replace file: the old file's permissions are kept,
  // and the temporary name is a fresh one that nothing else can already stand at.
  requireRegularFile(dosPath);
  DosFile file;
  file.open(dosPath, DosFile::Mode::Replace);
  file.write(bytes);
  file.close();
}

bool renameWithoutReplacing(std::string_view fromDosPath, std::string_view toDosPath) {
  const std::string from = hostPath(fromDosPath);
  const std::string to = hostPath(toDosPath);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a second link, which fails where a name stands,
  // then the old name taken away.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
  }
  return true;
}

}  // namespace kavix
