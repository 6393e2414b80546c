// One scan at a time per node directory.
//
// A scan holds an advisory lock (flock) on the node's directory, the directory it runs in (where
// the history files, the mailer log and the reports are): a second scan of the same directory,
// from cron or from the menus, waits for it. The system drops the lock with its holder however it
// ends, SIGKILL included, so a killed run never leaves the node locked; no lock file is written.
// The descriptor is not inherited by the programs the scan starts (the print spooler).
//
// The wait is bounded: NodeLockWaitSeconds, or the whole number of seconds 0 to 60 that the
// environment variable KAVIX_LOCK_WAIT gives (tests shorten it; any other value is ignored).
#pragma once

#include <string>

namespace kavix {

inline constexpr int NodeLockWaitSeconds = 60;
inline constexpr char NodeLockWaitVariable[] = "KAVIX_LOCK_WAIT";

// The wait for a held lock, in seconds (see above).
int nodeLockWaitSeconds();

class NodeLock {
 public:
  enum class Result {
    Taken,        // the lock is held from now on
    Busy,         // another holder kept it for the whole wait
    Unsupported,  // the directory cannot be locked here (error() says why): nothing is held
  };

  NodeLock() = default;
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;
  ~NodeLock() { release(); }

  // Takes the lock on the directory `dir` (a host path; empty for the current directory), trying
  // again every tenth of a second for up to `waitSeconds` while another holds it.
  Result take(const std::string& dir, int waitSeconds);

  // Lets the lock go (nothing when none is held).
  void release();

  bool held() const { return fd_ >= 0; }
  // errno of an Unsupported answer.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace kavix
