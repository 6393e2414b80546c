#include "platform/dos_files.h"

#include <dirent.h>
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

const char* modeString(DosFile::Mode mode) {
  switch (mode) {
    case DosFile::Mode::Read: return "rb";
    case DosFile::Mode::Create: return "wb";
    case DosFile::Mode::Append: return "ab";
    case DosFile::Mode::ReadWrite: return "r+b";
    case DosFile::Mode::Replace: return "wb";
    case DosFile::Mode::CreateNew: return "wbx";
  }
  return "rb";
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

bool dosFileExists(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  const std::string path = hostPath(dosPath);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::access(path.c_str(), R_OK) == 0;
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

void fatalIoError(int status, std::string_view operation, std::string_view file, int systemError) {
  std::string message = "I/O error " + std::to_string(status) + ": " + std::string(operation) + " " +
                        utf8FromCp437(file);
  if (systemError != 0) message += ": " + std::string(std::strerror(systemError));
  else message += ": unexpected end of file";
  endProgram(status, message);
}

DosFile::DosFile(DosFile&& other) noexcept
    : file_(other.file_),
      dosName_(std::move(other.dosName_)),
      hostName_(std::move(other.hostName_)),
      tempName_(std::move(other.tempName_)) {
  other.file_ = nullptr;
  other.tempName_.clear();
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    abandon();
    file_ = other.file_;
    dosName_ = std::move(other.dosName_);
    hostName_ = std::move(other.hostName_);
    tempName_ = std::move(other.tempName_);
    other.file_ = nullptr;
    other.tempName_.clear();
  }
  return *this;
}

DosFile::~DosFile() { abandon(); }

void DosFile::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!tempName_.empty()) {
    ::unlink(tempName_.c_str());
    forgetTempFile(tempName_);
  }
  tempName_.clear();
}

bool DosFile::tryOpen(std::string_view dosPath, Mode mode) {
  abandon();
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
      // The temporary file lives in the same directory, so the final rename is atomic; it
      // inherits the old file's permissions when there is one.
      std::string temp = hostName_ + ".XXXXXX";
      // Registered, so that a signal that ends the program removes it too.
      const int fd = makeTempFile(temp);
      if (fd < 0) return false;
      const bool hadOld = ::stat(hostName_.c_str(), &st) == 0;
      if (hadOld) {
        (void)::fchmod(fd, st.st_mode & 07777);
      } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
      }
      file_ = ::fdopen(fd, "wb");
      if (!file_) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        forgetTempFile(temp);
        errno = err;
        return false;
      }
      tempName_ = temp;
      return true;
    }
  }
  file_ = std::fopen(hostName_.c_str(), modeString(mode));
  return file_ != nullptr;
}

void DosFile::open(std::string_view dosPath, Mode mode) {
  if (!tryOpen(dosPath, mode)) {
    const int err = errno;
    fatalIoError(openErrorStatus(err), modeVerb(mode), dosPath, err);
  }
}

std::size_t DosFile::read(void* buffer, std::size_t n) {
  if (!file_) fatalIoError(IoFileNotOpen, "reading", dosName_, EBADF);
  const std::size_t got = std::fread(buffer, 1, n, file_);
  if (got < n && std::ferror(file_)) fatalIoError(IoDiskReadError, "reading", dosName_, errno);
  return got;
}

void DosFile::readExact(void* buffer, std::size_t n) {
  if (read(buffer, n) != n) fatalIoError(IoDiskReadError, "reading", dosName_, 0);
}

void DosFile::write(const void* data, std::size_t n) {
  if (!file_) fatalIoError(IoFileNotOpen, "writing", dosName_, EBADF);
  if (n == 0) return;
  if (std::fwrite(data, 1, n, file_) != n) fatalIoError(IoDiskWriteError, "writing", dosName_, errno);
}

void DosFile::flush() {
  if (!file_) return;
  if (std::fflush(file_) != 0) fatalIoError(IoDiskWriteError, "writing", dosName_, errno);
}

void DosFile::seek(long offset, int whence) {
  if (!file_) fatalIoError(IoFileNotOpen, "seeking in", dosName_, EBADF);
  if (std::fseek(file_, offset, whence) != 0) fatalIoError(IoDiskReadError, "seeking in", dosName_, errno);
}

long DosFile::tell() {
  if (!file_) fatalIoError(IoFileNotOpen, "seeking in", dosName_, EBADF);
  const long pos = std::ftell(file_);
  if (pos < 0) fatalIoError(IoDiskReadError, "seeking in", dosName_, errno);
  return pos;
}

long DosFile::size() {
  const long here = tell();
  seek(0, SEEK_END);
  const long end = tell();
  seek(here, SEEK_SET);
  return end;
}

void DosFile::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  bool flushed = std::fflush(f) == 0;
  int flushErr = errno;
  if (flushed && !tempName_.empty() && ::fsync(::fileno(f)) != 0) flushed = false, flushErr = errno;
  const bool closed = std::fclose(f) == 0;
  const int closeErr = errno;
  if (!flushed || !closed) {
    abandon();
    if (!flushed) fatalIoError(IoDiskWriteError, "writing", dosName_, flushErr);
    fatalIoError(IoDiskWriteError, "closing", dosName_, closeErr);
  }
  if (!tempName_.empty()) {
    const std::string temp = std::move(tempName_);
    tempName_.clear();
    if (std::rename(temp.c_str(), hostName_.c_str()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      forgetTempFile(temp);
      fatalIoError(IoDiskWriteError, "replacing", dosName_, err);
    }
    forgetTempFile(temp);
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
  DosFile file;
  file.open(dosPath, DosFile::Mode::Replace);
  file.write(bytes);
  file.close();
}

}  // namespace kavix
