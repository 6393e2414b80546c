// The node's lock: one holder at a time, a bounded wait, and a holder that dies (even by SIGKILL)
// lets it go.
#include "platform/host/node_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "support/env_override.h"
#include "support/scratch_dir.h"

namespace kavix {
namespace {

using testsupport::EnvOverride;
using testsupport::ScratchDir;

TEST(NodeLock, OneHolderAtATime) {
  ScratchDir dir;
  NodeLock first;
  EXPECT_EQ(first.take(dir.path().string(), 0), NodeLock::Result::Taken);
  EXPECT_TRUE(first.held());

  // Held by another: the second tries for the time it is given, then gives up.
  NodeLock second;
  EXPECT_EQ(second.take(dir.path().string(), 1), NodeLock::Result::Busy);
  EXPECT_FALSE(second.held());
  // The current directory is the same directory.
  EXPECT_EQ(second.take("", 0), NodeLock::Result::Busy);

  first.release();
  EXPECT_EQ(second.take("", 0), NodeLock::Result::Taken);
  // Another directory is another lock.
  std::filesystem::create_directory(dir.file("other"));
  NodeLock other;
  EXPECT_EQ(other.take(dir.file("other").string(), 0), NodeLock::Result::Taken);
  // What is not a directory cannot be locked.
  NodeLock none;
  EXPECT_EQ(none.take(dir.file("missing").string(), 0), NodeLock::Result::Unsupported);
  EXPECT_EQ(none.error(), ENOENT);
}

TEST(NodeLock, AHolderKilledWithSigkillLetsItGo) {
  ScratchDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NodeLock lock;
    const bool taken = lock.take(dir.path().string(), 0) == NodeLock::Result::Taken;
    (void)::write(ready[1], taken ? "y" : "n", 1);
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  NodeLock lock;
  EXPECT_EQ(lock.take(dir.path().string(), 0), NodeLock::Result::Busy);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(lock.take(dir.path().string(), 0), NodeLock::Result::Taken);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(NodeLock, TheWaitCanBeShortenedFromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    int seconds;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 60}, {"", 60}, {"5", 5}, {"0", 0}, {"60", 60}, {"61", 60}, {"-1", 60}, {"2s", 60}, {"x", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    std::optional<EnvOverride> set;
    if (c.value) {
      set.emplace(NodeLockWaitVariable, *c.value);
    } else {
      set.emplace(NodeLockWaitVariable, "");
      ::unsetenv(NodeLockWaitVariable);
    }
    EXPECT_EQ(nodeLockWaitSeconds(), c.seconds);
  }
}

}  // namespace
}  // namespace kavix
