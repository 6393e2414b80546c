/*
 * Holds a directory exclusively with flock: take opens the directory, tries a non-blocking lock
 * every tenth of a second until a monotonic deadline, and keeps the descriptor in fd_ as the lock
 * itself until release or the destructor closes it.
 */
#include "platform/host/node_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kavix {

namespace {

constexpr long RetryNanoseconds = 100L * 1000 * 1000;

double secondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int nodeLockWaitSeconds() {
  const char* value = std::getenv(NodeLockWaitVariable);
  if (!value || !*value) return NodeLockWaitSeconds;
  char* end = nullptr;
  errno = 0;
  const long seconds = std::strtol(value, &end, 10);
  // Out-of-range values or trailing text fall back to the full wait: "70", "5s" or "-1" give 60,
  // while "5" gives 5.
  if (errno != 0 || *end != '\0' || seconds < 0 || seconds > NodeLockWaitSeconds) return NodeLockWaitSeconds;
  return static_cast<int>(seconds);
}

NodeLock::Result NodeLock::take(const std::string& dir, int waitSeconds) {
  // Drops a lock already held, so a second take leaves no descriptor open.
  release();
  error_ = 0;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return Result::Unsupported;
  }
  const double deadline = secondsNow() + waitSeconds;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Result::Taken;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      error_ = errno;
      ::close(fd);
      return Result::Unsupported;
    }
    // With waitSeconds 0 the lock is tried once, then the answer is Busy.
    if (secondsNow() >= deadline) break;
    const timespec pause{0, RetryNanoseconds};
    ::nanosleep(&pause, nullptr);
  }
  ::close(fd);
  return Result::Busy;
}

void NodeLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kavix
