#include "platform/host/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

namespace kavix {

namespace {

// A fixed table: the signal handler may neither allocate nor follow pointers that the program
// is changing. A slot is filled before it is marked used, and marked free before it is reused.
constexpr int Slots = 16;

struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};

Slot slots[Slots];

// Names tried before giving up: a clash comes only from another file of the same random name.
constexpr int NameTries = 100;
constexpr std::size_t RandomLength = 6;
constexpr char NameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Every signal whose handler removes the files, held back while the table changes.
sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGPIPE}) sigaddset(&set, sig);
  return set;
}

struct SignalsHeld {
  sigset_t previous;
  SignalsHeld() {
    const sigset_t set = endingSignals();
    ::sigprocmask(SIG_BLOCK, &set, &previous);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// Registers a name that now stands on the disk. Pre: the ending signals are held.
bool remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  for (Slot& slot : slots) {
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used = 1;
    return true;
  }
  return false;
}

void forget(const std::string& path) {
  const SignalsHeld held;
  for (Slot& slot : slots)
    if (slot.used && path == slot.path) slot.used = 0;
}

// Six characters of the name alphabet, from the system's random source (the clock and the process
// number when it gives none).
std::string randomSuffix() {
  unsigned char bytes[RandomLength];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // A name taken already is tried again by the callers, by when the clock has moved on.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(now.tv_sec) << 32) ^
                        (static_cast<unsigned long>(::getpid()) << 20);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005UL + 1442695040888963407UL;
      mix ^= mix >> 29;
    }
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += NameAlphabet[b % (sizeof NameAlphabet - 1)];
  return suffix;
}

std::string temporaryName(const std::string& finalPath) { return finalPath + TempFileMarker + randomSuffix(); }

// "<final name>.kavix-" and six characters of the alphabet.
bool isTemporaryName(std::string_view name) {
  const std::size_t marker = name.rfind(TempFileMarker);
  if (marker == std::string_view::npos || marker == 0) return false;
  const std::string_view random = name.substr(marker + std::strlen(TempFileMarker));
  if (random.size() != RandomLength) return false;
  return random.find_first_not_of(NameAlphabet) == std::string_view::npos;
}

// The directory of a host path, as open() takes it.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string descriptorLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file in `dir`, locked. ENOTSUP when it could be made but never linked to a name
// (no /proc to link it through).
int openUnnamed(const std::string& dir, mode_t mode, PendingFile& file) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  char target[16];
  if (::readlink(descriptorLink(fd).c_str(), target, sizeof target) < 0) {
    ::close(fd);
    return ENOTSUP;
  }
  // Nobody can see it yet; the lock is in place before it ever has a name.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  (void)::fchmod(fd, mode);
  file.fd = fd;
  file.tempPath.clear();
  return 0;
}

// A named file beside the final name, registered and locked.
int openNamed(const std::string& finalPath, mode_t mode, PendingFile& file) {
  for (int tries = 0; tries < NameTries; ++tries) {
    const std::string path = temporaryName(finalPath);
    int fd = -1;
    {
      const SignalsHeld held;
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return errno;
      }
      if (!remember(path)) {
        // No room to remember it: the file could be left behind by a signal, so it is not made.
        ::close(fd);
        ::unlink(path.c_str());
        return EMFILE;
      }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        // A remover of stale files took it between the create and the lock, and removes it.
        ::close(fd);
        forget(path);
        continue;
      }
      // The file system keeps no locks: no remover can take it for stale either.
    } else {
      struct stat st{};
      if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        // A remover took it and removed it before the lock came: another name.
        ::close(fd);
        forget(path);
        continue;
      }
    }
    (void)::fchmod(fd, mode);
    file.fd = fd;
    file.tempPath = path;
    return 0;
  }
  return EEXIST;
}

// Links the unnamed file to a temporary name beside the final one (registered), so that a rename
// can put it in place.
int nameUnnamed(PendingFile& file, const std::string& finalPath) {
  for (int tries = 0; tries < NameTries; ++tries) {
    const std::string path = temporaryName(finalPath);
    const SignalsHeld held;
    if (::linkat(AT_FDCWD, descriptorLink(file.fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (!remember(path)) {
      ::unlink(path.c_str());
      return EMFILE;
    }
    file.tempPath = path;
    return 0;
  }
  return EEXIST;
}

void closeFile(PendingFile& file) {
  ::close(file.fd);
  file.fd = -1;
  file.tempPath.clear();
}

}  // namespace

int openPendingFile(const std::string& finalPath, mode_t mode, PendingFile& file, bool unnamedAllowed) {
  file = PendingFile{};
  const std::string dir = directoryOf(finalPath);
  removeStaleTempFiles(dir);
  if (unnamedAllowed && openUnnamed(dir, mode, file) == 0) return 0;
  // Whatever the reason the unnamed way failed (a file system without it, no /proc), the named
  // way says what is wrong with the directory, if anything.
  return openNamed(finalPath, mode, file);
}

std::string pendingFilePath(const PendingFile& file) {
  if (file.fd < 0) return {};
  return file.tempPath.empty() ? descriptorLink(file.fd) : file.tempPath;
}

int commitPendingFile(PendingFile& file, const std::string& finalPath, bool replace) {
  if (file.fd < 0) return EBADF;
  if (!replace) {
    // A link fails when anything stands at the name: no file is ever replaced this way.
    const int linked = file.tempPath.empty()
                           ? ::linkat(AT_FDCWD, descriptorLink(file.fd).c_str(), AT_FDCWD, finalPath.c_str(),
                                      AT_SYMLINK_FOLLOW)
                           : ::link(file.tempPath.c_str(), finalPath.c_str());
    if (linked != 0) return errno;
    if (!file.tempPath.empty()) {
      ::unlink(file.tempPath.c_str());
      forget(file.tempPath);
    }
    closeFile(file);
    return 0;
  }
  if (file.tempPath.empty()) {
    if (const int err = nameUnnamed(file, finalPath); err != 0) return err;
  }
  if (std::rename(file.tempPath.c_str(), finalPath.c_str()) != 0) return errno;
  forget(file.tempPath);
  closeFile(file);
  return 0;
}

void dropPendingFile(PendingFile& file) {
  if (file.fd < 0) return;
  if (!file.tempPath.empty()) {
    ::unlink(file.tempPath.c_str());
    forget(file.tempPath);
  }
  closeFile(file);
}

void removeStaleTempFiles(const std::string& dir) {
  const std::string where = dir.empty() ? "." : dir;
  DIR* d = ::opendir(where.c_str());
  if (!d) return;
  const std::string prefix = where.back() == '/' ? where : where + "/";
  while (const dirent* e = ::readdir(d)) {
    if (!isTemporaryName(e->d_name)) continue;
    const std::string path = prefix + e->d_name;
    // Only a regular file is opened at all (opening a device can do something).
    struct stat seen{};
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) continue;
    // Write access where there is one: some file systems lock only what is open for writing.
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held{};
    struct stat named{};
    // Nobody holds it: its writer is gone. It is removed only while it is still the file under the
    // name (a writer that has just renamed it into place has moved it away).
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

void removeTempFiles() {
  const SignalsHeld held;
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    ::unlink(slot.path);
    slot.used = 0;
  }
}

void removeTempFilesFromSignal() {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    ::unlink(slot.path);
    slot.used = 0;
  }
  errno = savedErrno;
}

}  // namespace kavix
