// The printer (the host's print spooler) and report outputs that are files or devices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/printer.h"

namespace kavix {
namespace {

TEST(PrinterName, ShouldKnowTheDosPrinterNamesInAnyCase) {
  struct Case {
    const char* name;
    bool printer;
  };
  const Case cases[] = {
      {"PRN", true},    {"prn", true},     {"Lpt1", true},    {"LPT2:", true},  {"lpt3:", true},
      {"LPT4", false},  {"LPT", false},    {"LPT1.TXT", false}, {"PRN::", false}, {"", false},
      {"C:\\PRN", false}, {"Costs.KVX", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isPrinterDevice(c.name), c.printer);
  }
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kavix-printer-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // A PATH of one empty directory: no spooler until a test puts one there.
    bin_ = dir_ + "/bin";
    ASSERT_EQ(::mkdir(bin_.c_str(), 0755), 0);
    ::setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // A fake spooler command in the PATH: a shell script (the PATH holds nothing else, so it
  // names other programs by their full paths).
  void spooler(const std::string& name, const std::string& script) {
    const std::string path = bin_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, bin_, savedPath_;
};

TEST_F(PrinterTest, ShouldWriteAFileNamedByAnyOtherName) {
  std::ofstream(dir_ + "/COSTS.KVX") << "old contents, longer than the new ones";
  // A DOS-style name: backslashes, and a name found without regard to case.
  PrinterOrFile out = openPrinterOrFile(dir_ + "\\costs.kvx");
  ASSERT_TRUE(out.isOpen());
  EXPECT_FALSE(out.isPrinter());
  EXPECT_TRUE(out.write("\r\n"));
  EXPECT_TRUE(out.write("Línea\r\n"));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read(dir_ + "/COSTS.KVX"), "\r\nLínea\r\n");
}

TEST_F(PrinterTest, ShouldFailTheFirstWriteWhenTheOutputCannotTakeIt) {
  struct Case {
    const char* name;
    std::string target;
  };
  const Case cases[] = {
      {"file in a missing directory", dir_ + "/no/such/dir/COSTS.KVX"},
      {"printer without any spooler", "LPT1"},
      {"PRN: without any spooler", "prn:"},
      {"full device", "/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterOrFile out = openPrinterOrFile(c.target);
    EXPECT_FALSE(out.write("\r\n"));
    EXPECT_NE(out.error(), 0);
  }
}

TEST_F(PrinterTest, ShouldSendPrinterOutputToLpWithItsSilentOption) {
  spooler("lp", "echo \"$@\" > '" + dir_ + "/args'; /bin/cat > '" + dir_ + "/job'");
  spooler("lpr", "/bin/cat > '" + dir_ + "/lpr-job'");
  PrinterOrFile out = openPrinterOrFile("Lpt1");
  ASSERT_TRUE(out.isOpen());
  EXPECT_TRUE(out.isPrinter());
  EXPECT_TRUE(out.write("Kavix\r\n"));
  EXPECT_TRUE(out.write("\x0C"));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read(dir_ + "/job"), "Kavix\r\n\x0C");
  EXPECT_EQ(read(dir_ + "/args"), "-s\n");
  EXPECT_EQ(read(dir_ + "/lpr-job"), "");
}

TEST_F(PrinterTest, ShouldUseLprWhenThereIsNoLp) {
  spooler("lpr", "/bin/cat > '" + dir_ + "/job'");
  PrinterOrFile out = openPrinterOrFile("PRN");
  EXPECT_TRUE(out.write("page"));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read(dir_ + "/job"), "page");
}

TEST_F(PrinterTest, ShouldReportAJobTheSpoolerRefused) {
  // No default destination: the spooler gives up without reading its input.
  spooler("lp", "exit 1");
  PrinterOrFile out = openPrinterOrFile("LPT2");
  bool ok = true;
  for (int i = 0; i < 100 && ok; ++i) ok = out.write(std::string(1000, 'x'));
  ok = out.close() && ok;
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace kavix
