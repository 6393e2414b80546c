// DOS files on the host: reading a file whole, replacing a file whole.
#include "platform/pc/dos_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>
#include <filesystem>
#include <string>

#include "platform/pc/program_exit.h"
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

// A report is not waited onto the disk, but it still replaces the old one whole: until close the
// old file stands under the name, after it the new one, and no temporary file is left.
TEST(ReplaceFile, WithoutSyncStillReplacesWhole) {
  ScratchDir dir;
  dir.write("COSTS.KVX", "old report\r\n");
  DosFile file;
  file.open("Costs.KVX", DosFile::Mode::Replace);
  file.skipSyncOnClose();
  file.write(std::string(100000, 'n'));
  EXPECT_EQ(dir.read("COSTS.KVX"), "old report\r\n");
  file.close();
  EXPECT_EQ(dir.read("COSTS.KVX"), std::string(100000, 'n'));
  EXPECT_EQ(dir.entryCount(), 1u);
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

namespace kavix {
namespace {

using testsupport::ScratchDir;

// Writes past `limit` bytes of any file fail (EFBIG) while it lives: a disk that is full from
// that length on. SIGXFSZ is ignored meanwhile so that the write fails instead of the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit now = old_;
    now.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

template <typename F>
ProgramExit exitOf(F body) {
  try {
    body();
  } catch (const ProgramExit& e) {
    return e;
  }
  return ProgramExit{-1, "no fatal error"};
}

// Something other than a regular file at the name is refused by every mode an own file is opened
// in, before anything waits on it or is written: the message says what stands there.
TEST(DosFile, RefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.file("DIR"));
  std::filesystem::create_symlink("/dev/zero", dir.file("ZERO"));
  struct Kind {
    const char* name;
    FileKind kind;
    const char* text;
  };
  const std::vector<Kind> kinds = {
      {"FIFO", FileKind::Fifo, "a FIFO (named pipe)"},
      {"DIR", FileKind::Directory, "a directory"},
      {"ZERO", FileKind::Device, "a device"},
  };
  const std::vector<DosFile::Mode> modes = {DosFile::Mode::Read, DosFile::Mode::Append, DosFile::Mode::ReadWrite,
                                            DosFile::Mode::Create, DosFile::Mode::CreateNew};
  for (const Kind& k : kinds) {
    for (const DosFile::Mode mode : modes) {
      SCOPED_TRACE(std::string(k.name) + " mode " + std::to_string(static_cast<int>(mode)));
      DosFile file;
      EXPECT_FALSE(file.tryOpen(k.name, mode));
      EXPECT_EQ(file.refusedKind(), k.kind);
      const ProgramExit e = exitOf([&] { file.open(k.name, mode); });
      EXPECT_EQ(e.status, IoAccessDenied);
      EXPECT_NE(e.message.find(dir.file(k.name).string() + ": " + k.text + " stands there, not a regular file"),
                std::string::npos)
          << e.message;
    }
    EXPECT_TRUE(dosFileExists(k.name));  // it stands there: nothing may be created in its place
    EXPECT_EQ(exitOf([&] { replaceFileAtomically(k.name, "x"); }).status, IoAccessDenied);
  }
  EXPECT_EQ(fileKindAt(dir.file("FIFO").string()), FileKind::Fifo);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("FIFO")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("DIR")));
}

// A whole-or-nothing file whose write fails (the disk full) is cut back to its old length, at the
// failing write, flush or close, and when it is let go unchecked.
TEST(DosFile, AWholeOrNothingAppendThatFailsLeavesTheFileAsItWas) {
  ScratchDir dir;
  const std::string old = "%Old 1 2\r\n%Nuev";
  struct Case {
    const char* name;
    void (*act)(DosFile& file);
    bool fatal;
  };
  const std::vector<Case> cases = {
      {"a large write", [](DosFile& f) { f.write(std::string(10000, 'x')); }, true},
      {"a small write, then close", [](DosFile& f) { f.write(std::string(100, 'x')); f.close(); }, true},
      {"a small write, then flush", [](DosFile& f) { f.write(std::string(100, 'x')); f.flush(); }, true},
      {"a small write, let go", [](DosFile& f) { f.write(std::string(100, 'x')); f.abandon(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("KAVIX.CFG", old);
    {
      FileSizeLimit limit(old.size() + 20);
      DosFile file;
      file.open("KAVIX.CFG", DosFile::Mode::Append);
      file.keepWholeOrNothing();
      const ProgramExit e = exitOf([&] { c.act(file); });
      if (c.fatal) {
        EXPECT_EQ(e.status, IoDiskWriteError);
        EXPECT_NE(e.message.find("writing " + dir.file("KAVIX.CFG").string()), std::string::npos) << e.message;
      }
    }
    EXPECT_EQ(dir.read("KAVIX.CFG"), old);
  }
}

}  // namespace
}  // namespace kavix
