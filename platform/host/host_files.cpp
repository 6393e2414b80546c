#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kavix {

namespace {

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// The stream mode over a descriptor already opened with openFlags.
const char* streamMode(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return "rb";
    case OpenMode::Append: return "ab";
    case OpenMode::ReadWrite: return "r+b";
    case OpenMode::Create:
    case OpenMode::Replace:
    case OpenMode::CreateNew: return "wb";
  }
  return "rb";
}

// A stream over a descriptor that was opened without waiting: the descriptor waits again from
// here on; when no stream can be made of it, it is closed and errno keeps the reason.
std::FILE* blockingStream(int fd, const char* mode) {
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return stream;
}

int openFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::ReadWrite: return O_RDWR;
    case OpenMode::Create:
    case OpenMode::Replace: return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL;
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

// Writes all of `bytes` to the descriptor and forces them to the disk; 0 or the errno.
int writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

// The permissions a file created with mode 0666 gets under the current umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Creates the name exclusively and writes it (file systems without hard links); a file that
// cannot be written whole is removed.
int createAndWrite(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = writeAll(fd, bytes);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(path.c_str());
  return err;
}

}  // namespace

FileKind fileKindAt(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileKind::Missing;
  return kindOf(st.st_mode);
}

std::string entryWithoutCase(const std::string& dir, const std::string& name) {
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

bool readableAt(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool sameHostFile(const std::string& a, const std::string& b) {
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

bool openHostStream(std::string& hostPath, OpenMode mode, std::FILE*& file, PendingFile& pending, FileKind& refused) {
  if (mode == OpenMode::Replace) {
    struct stat st{};
    // A name that is a link is written through it: the file it leads to is replaced, the link
    // stays.
    if (::lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (char* real = ::realpath(hostPath.c_str(), nullptr)) {
        hostPath = real;
        std::free(real);
      }
    }
    const bool exists = ::stat(hostPath.c_str(), &st) == 0;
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
      PendingFile ownPending;
      if (const int err = openPendingFile(hostPath, permissions, ownPending); err != 0) {
        errno = err;
        return false;
      }
      // The stream writes through a descriptor of its own; the pending file's descriptor keeps
      // the file (and its lock) until the file has its name.
      const int streamFd = ::fcntl(ownPending.fd, F_DUPFD_CLOEXEC, 0);
      file = streamFd >= 0 ? ::fdopen(streamFd, "wb") : nullptr;
      if (!file) {
        const int err = errno;
        if (streamFd >= 0) ::close(streamFd);
        dropPendingFile(ownPending);
        errno = err;
        return false;
      }
      pending = std::move(ownPending);
      return true;
    }
  }
  if (mode == OpenMode::Replace) {
    // A device or a pipe named as a report is written directly. The open does not wait: a FIFO
    // that nothing reads is refused (ENXIO) instead of holding the program for ever.
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENXIO && fileKindAt(hostPath) == FileKind::Fifo) refused = FileKind::Fifo;
      return false;
    }
    file = blockingStream(fd, streamMode(mode));
    return file != nullptr;
  }
  // Only a regular file: whatever else stands at the name is refused before it is opened, and
  // the open itself never waits (a FIFO without a writer), the kind checked again on what was
  // opened in case the name changed in between.
  const FileKind before = fileKindAt(hostPath);
  if (before != FileKind::Missing && before != FileKind::Regular) {
    refused = before;
    errno = EINVAL;
    return false;
  }
  const int fd = ::open(hostPath.c_str(), openFlags(mode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    refused = kindOf(st.st_mode);
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  file = blockingStream(fd, streamMode(mode));
  return file != nullptr;
}

long hostStreamLength(std::FILE* file) {
  struct stat st{};
  if (::fstat(::fileno(file), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

void cutHostStream(std::FILE* file, long length) {
  __fpurge(file);
  (void)::ftruncate(::fileno(file), length);
}

int syncHostStream(std::FILE* file) { return ::fsync(::fileno(file)) == 0 ? 0 : errno; }

int truncateHostStream(std::FILE* file, long length) {
  return ::ftruncate(::fileno(file), length) == 0 ? 0 : errno;
}

bool renameHostWithoutReplacing(const std::string& from, const std::string& to) {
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

int listRegularFiles(const std::string& hostDir, std::vector<std::string>& names) {
  names.clear();
  const std::string dir = hostDir.empty() ? std::string(".") : hostDir;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return errno;
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    struct stat st{};
    if (::stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) names.clear();
  return err;
}

int storeNewHostFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return ENOENT;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) return EEXIST;

  PendingFile pending;
  int err = openPendingFile(path, newFileMode(), pending);
  if (err != 0) return err;
  err = writeAll(pending.fd, bytes);
  if (err == 0) err = commitPendingFile(pending, path, false);
  if (err == 0) return 0;
  dropPendingFile(pending);
  if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK || err == EXDEV)
    return createAndWrite(path, bytes);
  return err;
}

}  // namespace kavix
