// A second thread takes no asynchronous signal (they stay with the program's own thread, whose
// handlers expect them), keeps the signals its own actions raise, and leaves its maker's mask be.
#include "platform/host/host_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

namespace kavix {
namespace {

TEST(HostThreadTest, TheThreadBlocksAsynchronousSignalsOnlyAndTheCallersMaskStays) {
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  ASSERT_EQ(sigismember(&before, SIGINT), 0) << "the test starts with SIGINT open";

  sigset_t inThread;
  sigemptyset(&inThread);
  bool ran = false;
  std::thread thread = startSignalFreeThread([&] {
    pthread_sigmask(SIG_SETMASK, nullptr, &inThread);
    ran = true;
  });
  ASSERT_TRUE(thread.joinable());
  thread.join();
  ASSERT_TRUE(ran);

  for (const int blocked : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGALRM, SIGCHLD, SIGUSR1, SIGTSTP, SIGCONT})
    EXPECT_EQ(sigismember(&inThread, blocked), 1) << "signal " << blocked << " reaches the second thread";
  for (const int open : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXFSZ, SIGPIPE})
    EXPECT_EQ(sigismember(&inThread, open), 0) << "signal " << open << " raised by the thread itself is blocked";

  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  for (int sig = 1; sig < NSIG; ++sig)
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << "the caller's mask changed for " << sig;
}

}  // namespace
}  // namespace kavix
