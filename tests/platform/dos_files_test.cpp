// DOS files on the host: reading a file whole, replacing a file whole.
#include "platform/pc/dos_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/pc/program_exit.h"
#include "support/file_size_limit.h"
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

using testsupport::FileSizeLimit;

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

// Bytes that tell their place: a byte wrongly placed, doubled or dropped shows in a comparison.
std::string placedBytes(std::size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 4093) % 251);
  return bytes;
}

constexpr std::size_t Chunk = WriteBehind::ChunkSize;

// A regular file opened to be written is written behind, and what it holds at the end is every
// byte written, in order, for writes smaller and larger than a chunk and across the chunks'
// edges, interleaved over several files (a report replaced, a file created, an append to an
// existing file); what a file is asked in between (its position, its length, its bytes after a
// flush) counts every byte written before.
TEST(DosFileWrittenBehind, KeepsEveryByteInOrder) {
  ScratchDir dir;
  struct Pattern {
    const char* name;
    std::vector<std::size_t> sizes;  // the writes, in turn, cycled over the files
  };
  std::vector<std::size_t> mixed;
  std::mt19937 random(20);
  for (int i = 0; i < 400; ++i) mixed.push_back(i % 50 == 0 ? random() % (3 * Chunk) : random() % 700);
  const std::vector<Pattern> patterns = {
      {"small writes", std::vector<std::size_t>(3000, 97)},
      {"a chunk less one, then one, then a chunk", {Chunk - 1, 1, 1, Chunk, Chunk - 1, 2}},
      {"writes larger than a chunk", {Chunk + 1, 3 * Chunk + 17, 2 * Chunk, 5}},
      {"random sizes", mixed},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    dir.write("APPENDED.TXT", "old head\r\n");
    DosFile files[3];
    files[0].open("COSTS.KVX", DosFile::Mode::Replace);
    files[0].skipSyncOnClose();
    files[1].open("CREATED.TXT", DosFile::Mode::Create);
    files[2].open("APPENDED.TXT", DosFile::Mode::Append);
    std::string expected[3] = {"", "", "old head\r\n"};
    for (DosFile& file : files) EXPECT_TRUE(file.writesBehind());
    std::size_t source = 0;
    for (std::size_t i = 0; i < p.sizes.size(); ++i) {
      const std::size_t f = i % 3;
      const std::string bytes = placedBytes(p.sizes[i], static_cast<unsigned>(source++));
      files[f].write(bytes);
      expected[f] += bytes;
    }
    // The created file answers for every byte written so far, then takes more.
    EXPECT_EQ(files[1].tell(), static_cast<long>(expected[1].size()));
    EXPECT_EQ(files[1].size(), static_cast<long>(expected[1].size()));
    files[1].flush();
    EXPECT_EQ(dir.read("CREATED.TXT"), expected[1]);
    const std::string more = placedBytes(Chunk + 3, 99);
    files[1].write(more);
    expected[1] += more;
    files[0].flush();
    EXPECT_EQ(dir.read(files[0].writingPath()), expected[0]);
    for (DosFile& file : files) file.close();
    EXPECT_EQ(dir.read("COSTS.KVX"), expected[0]);
    EXPECT_EQ(dir.read("CREATED.TXT"), expected[1]);
    EXPECT_EQ(dir.read("APPENDED.TXT"), expected[2]);
    EXPECT_EQ(dir.entryCount(), 3u);
  }
}

// What is written behind goes out at every way a file ends: a file let go unchecked (the end of
// the program after a fatal error) keeps what was written to it, as a stream's buffer went out
// at its close, and a Replace file let go leaves the old one whole. A file moved keeps its bytes.
TEST(DosFileWrittenBehind, AFileLetGoKeepsWhatWasWrittenOrTheOldOne) {
  ScratchDir dir;
  dir.write("COSTS.KVX", "last night's report");
  const std::string bytes = placedBytes(2 * Chunk + 5, 1);
  {
    DosFile created;
    created.open("CREATED.TXT", DosFile::Mode::Create);
    DosFile report;
    report.open("COSTS.KVX", DosFile::Mode::Replace);
    created.write(bytes);
    report.write(bytes);
    DosFile moved(std::move(created));
    moved.write("end");
    DosFile assigned;
    assigned = std::move(moved);
    assigned.write("!");
  }
  EXPECT_EQ(dir.read("CREATED.TXT"), bytes + "end!");
  EXPECT_EQ(dir.read("COSTS.KVX"), "last night's report");
  EXPECT_EQ(dir.entryCount(), 2u);
}

// Only a regular file opened to be written is written behind: a device or a pipe named as a
// report, a file read, or read and written, and a whole-or-nothing file are written directly, so
// a failing write of those ends the program at that write.
TEST(DosFileWrittenBehind, DevicesFilesReadAndWholeOrNothingFilesAreWrittenDirectly) {
  ScratchDir dir;
  dir.write("KAVIX.CFG", "list\r\n");
  DosFile device;
  device.open("/dev/null", DosFile::Mode::Replace);
  EXPECT_FALSE(device.writesBehind());
  DosFile read;
  read.open("KAVIX.CFG", DosFile::Mode::Read);
  EXPECT_FALSE(read.writesBehind());
  DosFile both;
  both.open("KAVIX.CFG", DosFile::Mode::ReadWrite);
  EXPECT_FALSE(both.writesBehind());
  DosFile appended;
  appended.open("KAVIX.CFG", DosFile::Mode::Append);
  EXPECT_TRUE(appended.writesBehind());
  appended.write(placedBytes(Chunk + 10, 2));  // a chunk with the writer
  appended.keepWholeOrNothing();
  EXPECT_FALSE(appended.writesBehind());
  EXPECT_EQ(static_cast<std::size_t>(appended.size()), 6 + Chunk + 10);
}

// A failure that the writer meets in the background is the fatal write error that a direct write
// gave (status and message), raised by the next operation on that file, or at the latest by the
// close, flush or sync of any other file, which then never takes its name: every write handed
// over before it is done first.
TEST(DosFileWrittenBehind, AFailureInTheBackgroundIsRaisedBeforeAnyOtherFileIsClosed) {
  ScratchDir dir;
  const std::string expected = "I/O error 101: writing " + dir.file("COSTS.KVX").string() + ": " + std::strerror(EFBIG);
  struct Case {
    const char* name;
    void (*after)(DosFile& failing, DosFile& other);  // what follows the writes that fail
    bool otherKeepsItsOldBytes;
  };
  const std::vector<Case> cases = {
      {"the failing file's own position", [](DosFile& f, DosFile&) { static_cast<void>(f.tell()); }, true},
      {"the failing file's close", [](DosFile& f, DosFile&) { f.close(); }, true},
      {"a write of the failing file", [](DosFile& f, DosFile&) { f.write("x"); f.close(); }, true},
      {"the close of another file", [](DosFile&, DosFile& o) { o.close(); }, true},
      {"the flush of another file", [](DosFile&, DosFile& o) { o.flush(); }, true},
      {"the sync of another file", [](DosFile&, DosFile& o) { o.sync(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("COSTS.KVX", "last night's report");
    dir.write("COSTS.CSV", "last night's export");
    ProgramExit e{-1, ""};
    {
      // Past one chunk and a half no file can grow: the second chunk fails with the writer.
      FileSizeLimit limit(Chunk + Chunk / 2);
      DosFile failing;
      failing.open("COSTS.KVX", DosFile::Mode::Replace);
      DosFile other;
      other.open("COSTS.CSV", DosFile::Mode::Replace);
      ASSERT_TRUE(failing.writesBehind());
      e = exitOf([&] {
        failing.write(placedBytes(2 * Chunk, 3));
        other.write("new export");
        c.after(failing, other);
      });
    }
    EXPECT_EQ(e.status, IoDiskWriteError);
    EXPECT_EQ(e.message, expected);
    EXPECT_EQ(dir.read("COSTS.KVX"), "last night's report");
    EXPECT_EQ(dir.read("COSTS.CSV"), "last night's export");
    EXPECT_EQ(dir.entryCount(), 2u);
  }
}

// A file written behind, then made whole-or-nothing, keeps what was written before and is cut
// back to that at a failing write, as a file written directly.
TEST(DosFileWrittenBehind, AWholeOrNothingAppendAfterWritesBehindIsRolledBack) {
  ScratchDir dir;
  const std::string old = "%Old 1 2\r\n";
  const std::string before = placedBytes(Chunk + 100, 4);
  dir.write("KAVIXO.HIS", old);
  ProgramExit e{-1, ""};
  {
    FileSizeLimit limit(old.size() + before.size() + 50);
    DosFile file;
    file.open("KAVIXO.HIS", DosFile::Mode::Append);
    file.write(before);
    file.keepWholeOrNothing();
    e = exitOf([&] { file.write(std::string(10000, 'x')); });
  }
  EXPECT_EQ(e.status, IoDiskWriteError);
  EXPECT_EQ(dir.read("KAVIXO.HIS"), old + before);
}

// A whole-or-nothing file written behind (the history files' appends; read and written, so not
// written behind before) meets its failure with the writer: the failure is the fatal write error
// a direct write gave (status and message), raised by a later operation on the file or by the
// close, flush or sync of another file, and the file is cut back to its length before the
// append; let go unchecked, it is cut back as well. Another file never takes its name after it.
TEST(DosFileWrittenBehind, AWholeOrNothingFileWrittenBehindIsCutBackWhenItsFailureIsRaised) {
  ScratchDir dir;
  const std::string old = placedBytes(92, 6);  // two slots of a history file
  const std::string expected = "I/O error 101: writing " + dir.file("KAVIXO.HIS").string() + ": " + std::strerror(EFBIG);
  struct Case {
    const char* name;
    void (*after)(DosFile& failing, DosFile& other);
    bool fatal;
  };
  const std::vector<Case> cases = {
      {"the file's own position", [](DosFile& f, DosFile&) { static_cast<void>(f.tell()); }, true},
      {"the file's flush", [](DosFile& f, DosFile&) { f.flush(); }, true},
      {"the file's sync", [](DosFile& f, DosFile&) { f.sync(); }, true},
      {"a write of the file, then its close", [](DosFile& f, DosFile&) { f.write("x"); f.close(); }, true},
      {"a hand-over of the file, then its close",
       [](DosFile& f, DosFile&) {
         std::string more(100, 'y');
         f.handOver(more);
         f.close();
       },
       true},
      {"the close of another file", [](DosFile&, DosFile& o) { o.close(); }, true},
      {"the flush of another file", [](DosFile&, DosFile& o) { o.flush(); }, true},
      {"the file let go", [](DosFile& f, DosFile&) { f.abandon(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("KAVIXO.HIS", old);
    dir.write("COSTS.KVX", "last night's report");
    ProgramExit e{-1, ""};
    {
      DosFile failing;
      failing.open("KAVIXO.HIS", DosFile::Mode::ReadWrite);
      failing.seek(0, SEEK_END);
      failing.keepWholeOrNothingBehind(static_cast<long>(old.size()));
      ASSERT_TRUE(failing.writesBehind());
      DosFile other;
      other.open("COSTS.KVX", DosFile::Mode::Replace);
      // The first chunk fits; the second crosses the limit with the writer.
      FileSizeLimit limit(old.size() + Chunk + Chunk / 2);
      e = exitOf([&] {
        for (unsigned i = 0; i < 2; ++i) {
          std::string chunk = placedBytes(Chunk, i);
          failing.handOver(chunk);
        }
        other.write("new report");
        c.after(failing, other);
      });
    }
    // (Let go, the failure may still have been raised by the hand-over that met it.)
    if (c.fatal || e.status != -1) {
      EXPECT_EQ(e.status, IoDiskWriteError);
      EXPECT_EQ(e.message, expected);
    }
    EXPECT_EQ(dir.read("KAVIXO.HIS"), old);
    EXPECT_EQ(dir.read("COSTS.KVX"), "last night's report");
    EXPECT_EQ(dir.entryCount(), 2u);
  }
}

// A buffer handed over goes to the file as it is (a file written behind takes the buffer itself
// and gives another back), after the bytes written before it, with the bytes past the count left
// at the start of the buffer given back; a file written directly writes the bytes the same way.
TEST(DosFileWrittenBehind, ABufferHandedOverGoesWholeAndInOrder) {
  ScratchDir dir;
  struct Case {
    const char* name;
    DosFile::Mode mode;
    bool behind;
  };
  const Case cases[] = {{"created, written behind", DosFile::Mode::Create, true},
                        {"read and written, written directly", DosFile::Mode::ReadWrite, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("OUT.TXT", "");
    DosFile file;
    file.open("OUT.TXT", c.mode);
    ASSERT_EQ(file.writesBehind(), c.behind);
    std::string expected = "head";
    file.write("head");
    std::string buffer;
    for (unsigned i = 0; i < 6; ++i) {
      // A chunk and a part of the next, every second time a full buffer.
      const std::string bytes = placedBytes(i % 2 ? Chunk : Chunk + 1000 * i, i);
      buffer += bytes;
      const std::size_t count = i % 2 ? buffer.size() : buffer.size() - 300;
      const std::string rest = buffer.substr(count);
      const char* before = buffer.data();
      expected += buffer.substr(0, count);
      file.handOver(buffer, count);
      EXPECT_EQ(buffer, rest);
      if (c.behind) {
        EXPECT_NE(buffer.data(), before) << "the buffer handed over stays with the caller";
        EXPECT_GE(buffer.capacity(), Chunk);
      }
      file.write("|");
      expected += "|";
    }
    std::string empty;
    file.handOver(empty);  // nothing to hand over
    expected += buffer;
    file.handOver(buffer);
    EXPECT_TRUE(buffer.empty());
    file.close();
    EXPECT_EQ(dir.read("OUT.TXT"), expected);
  }
}

// A fork copies the program but not its writer thread: the child, after a parent that has
// written behind, writes behind with a writer of its own and its files come out whole.
TEST(DosFileWrittenBehind, AChildOfAForkWritesBehindToo) {
  ScratchDir dir;
  const std::string bytes = placedBytes(3 * Chunk + 11, 5);
  DosFile parentFile;
  parentFile.open("PARENT.TXT", DosFile::Mode::Create);
  parentFile.write(bytes);  // chunks with the writer while the fork is made
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 1;
    try {
      DosFile file;
      file.open("CHILD.TXT", DosFile::Mode::Replace);
      file.write(bytes);
      file.close();
      status = 0;
    } catch (...) {
    }
    ::_exit(status);
  }
  parentFile.close();
  // The child's end, waited for up to a deadline (a child that hangs fails the test).
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the child did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.read("CHILD.TXT"), bytes);
  EXPECT_EQ(dir.read("PARENT.TXT"), bytes);
}

}  // namespace
}  // namespace kavix
