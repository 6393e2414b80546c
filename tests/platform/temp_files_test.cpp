// Pending files: unnamed or named, they take their final name whole, and nothing of a writer that
// is gone (killed without a handler) outlives the next writer in its directory, while a live
// writer's file is never taken.
#include "platform/host/temp_files.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace kavix {
namespace {

using testsupport::ScratchDir;

std::set<std::string> namesIn(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.insert(entry.path().filename());
  return names;
}

void writeAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string readPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both ways take the final name whole, over an old file or only where nothing stands, and the
// pending file can be read through its path while it is pending.
TEST(PendingFile, TakesItsNameOnlyWhenCommitted) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed where allowed" : "named");
    ScratchDir dir;
    dir.write("REPORT.KVX", "old");
    const std::string final = dir.file("REPORT.KVX");
    PendingFile file;
    ASSERT_EQ(openPendingFile(final, 0640, file, unnamed), 0);
    writeAll(file.fd, "new report");
    EXPECT_EQ(dir.read("REPORT.KVX"), "old");
    EXPECT_EQ(readPath(pendingFilePath(file)), "new report");
    if (!unnamed) {
      EXPECT_EQ(file.tempPath.rfind(final + TempFileMarker, 0), 0u) << file.tempPath;
      EXPECT_EQ(namesIn(dir).size(), 2u);
    }
    // Without replacing, an existing name is refused and the file stays pending.
    EXPECT_EQ(commitPendingFile(file, final, false), EEXIST);
    EXPECT_GE(file.fd, 0);
    EXPECT_EQ(commitPendingFile(file, final, true), 0);
    EXPECT_EQ(file.fd, -1);
    EXPECT_EQ(dir.read("REPORT.KVX"), "new report");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"REPORT.KVX"});
    struct stat st{};
    ASSERT_EQ(::stat(final.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new name is linked only where nothing stands; a dropped file leaves nothing.
    PendingFile message;
    ASSERT_EQ(openPendingFile(dir.file("2.msg"), 0644, message, unnamed), 0);
    writeAll(message.fd, "message");
    EXPECT_EQ(commitPendingFile(message, dir.file("2.msg"), false), 0);
    EXPECT_EQ(dir.read("2.msg"), "message");
    PendingFile dropped;
    ASSERT_EQ(openPendingFile(dir.file("3.msg"), 0644, dropped, unnamed), 0);
    dropPendingFile(dropped);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"2.msg", "REPORT.KVX"}));
  }
}

// A writer killed with SIGKILL (no handler runs) leaves its named file; the next pending file in
// the directory removes it, but not the file of a writer that is still alive, nor what only looks
// like the pattern.
TEST(PendingFile, TheStaleFilesOfAWriterThatIsGoneAreRemoved) {
  ScratchDir dir;
  const std::string final = dir.file("COSTS.KVX");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PendingFile file;
    if (openPendingFile(final, 0644, file, false) == 0) (void)::write(file.fd, "half", 4);
    (void)::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(namesIn(dir).size(), 1u) << "the killed writer's file is there to be found";

  // A live writer (this process) holds one; others only look like the pattern.
  PendingFile live;
  ASSERT_EQ(openPendingFile(dir.file("FILEO.KVX"), 0644, live, false), 0);
  const std::string liveName = std::filesystem::path(live.tempPath).filename();
  EXPECT_EQ(namesIn(dir), std::set<std::string>{liveName}) << "opening in the directory removed the killed writer's file";
  for (const char* name : {"COSTS.KVX.kavix-abc", "COSTS.KVX.kavix-abcdefg", "COSTS.KVX.kavix-ab_def", ".kavix-abcdef",
                           "COSTS.KVX.Xa8f2Q"})
    dir.write(name, "not ours");
  std::filesystem::create_directory(dir.file("DIR.kavix-abcdef"));
  std::filesystem::create_symlink(dir.file("COSTS.KVX.kavix-notes"), dir.file("LINK.kavix-abcdef"));
  dir.write("OLD.KVX.kavix-Zz9y8X", "a writer that is gone");

  removeStaleTempFiles(dir.path().string());
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{liveName, "COSTS.KVX.kavix-abc", "COSTS.KVX.kavix-abcdefg",
                                                 "COSTS.KVX.kavix-ab_def", ".kavix-abcdef", "COSTS.KVX.Xa8f2Q",
                                                 "DIR.kavix-abcdef", "LINK.kavix-abcdef"}));
  dropPendingFile(live);
}

// A writer holds its file locked for as long as it lives, so no remover takes it; a dropped file
// is let go.
TEST(PendingFile, AWritersFileIsLockedWhileItLives) {
  ScratchDir dir;
  PendingFile first;
  ASSERT_EQ(openPendingFile(dir.file("A.KVX"), 0644, first, false), 0);
  // Another holder (a second descriptor, as a remover's) keeps the lock on a file of the pattern.
  const int other = ::open(first.tempPath.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the writer holds its file";
  dropPendingFile(first);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "a dropped file is let go";
  ::close(other);
}

}  // namespace
}  // namespace kavix
