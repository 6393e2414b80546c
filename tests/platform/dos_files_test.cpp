// DOS files on the host: reading a file whole, replacing a file whole.
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/program_exit.h"
#include "support/scratch_dir.h"

namespace kavix {
namespace {

using testsupport::ScratchDir;

mode_t permissionsOf(const std::filesystem::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A file rewritten whole (the settings, the destination list) keeps the permissions its owner gave
// it, and nothing else is left in the directory.
TEST(ReplaceFileAtomically, KeepsTheOldFilesPermissions) {
  ScratchDir dir;
  const mode_t oldMask = ::umask(022);
  struct Case {
    const char* name;
    mode_t mode;
  };
  const Case cases[] = {{"private", 0600}, {"group writable", 0664}, {"read-only", 0444}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("KAVIX.CFG", "old\r\n");
    ASSERT_EQ(::chmod(dir.file("KAVIX.CFG").c_str(), c.mode), 0);
    replaceFileAtomically("kavix.cfg", "new\r\n");
    EXPECT_EQ(dir.read("KAVIX.CFG"), "new\r\n");
    EXPECT_EQ(permissionsOf(dir.file("KAVIX.CFG")), c.mode);
    EXPECT_EQ(dir.entryCount(), 1u);
    ::chmod(dir.file("KAVIX.CFG").c_str(), 0644);
  }
  ::umask(oldMask);
}

// A report name that is a link (the sysop points Costs.KVX at a shared folder) is written
// through: the file it leads to gets the new report and the link stays a link.
TEST(ReplaceFile, WritesThroughALink) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("shared"));
  dir.write("shared/costs.txt", "old report\r\n");
  std::filesystem::create_symlink("shared/costs.txt", dir.file("COSTS.KVX"));
  DosFile file;
  file.open("Costs.KVX", DosFile::Mode::Replace);
  file.write("new report\r\n");
  EXPECT_EQ(dir.read("shared/costs.txt"), "old report\r\n");  // whole until the new one is done
  file.close();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("COSTS.KVX")));
  EXPECT_EQ(dir.read("shared/costs.txt"), "new report\r\n");
  EXPECT_EQ(dir.entryCount(), 2u);
}

// Creating a new file never empties one that already stands at the name.
TEST(CreateNew, NeverTruncatesAnExistingFile) {
  ScratchDir dir;
  dir.write("KAVIX.CFG", "%Mine 1 30\r\n");
  DosFile file;
  EXPECT_FALSE(file.tryOpen("kavix.cfg", DosFile::Mode::CreateNew));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dir.read("KAVIX.CFG"), "%Mine 1 30\r\n");
  ASSERT_TRUE(file.tryOpen("NEW.CFG", DosFile::Mode::CreateNew));
  file.write("x");
  file.close();
  EXPECT_EQ(dir.read("NEW.CFG"), "x");
}

// A whole file comes back byte for byte at every size around the reader's buffer, CP437 bytes,
// NULs and Ctrl-Z included; a missing file is the fatal I/O error.
TEST(ReadWholeDosFile, GivesEveryByteOfTheFile) {
  ScratchDir dir;
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 10000u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
    dir.write("FILEO.KVX", bytes);
    EXPECT_EQ(readWholeDosFile("fileo.kvx"), bytes);
  }
  EXPECT_THROW(readWholeDosFile("MISSING.KVX"), ProgramExit);
}

}  // namespace
}  // namespace kavix
