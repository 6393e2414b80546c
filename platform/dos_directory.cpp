#include "platform/dos_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files.h"
#include "platform/temp_files.h"

namespace kavix {

namespace {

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

int listDirectoryFiles(std::string_view dosDir, std::vector<std::string>& names) {
  names.clear();
  const std::string host = hostPath(dosDir);
  const std::string dir = host.empty() ? std::string(".") : host;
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

int storeNewFile(std::string_view dosPath, std::string_view bytes) {
  // hostPath finds an existing entry of the same name in another case, so such a name counts as
  // taken too.
  const std::string path = hostPath(dosPath);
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
