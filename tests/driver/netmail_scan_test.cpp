// A scan with KAVIX_NETMAIL set: the call lists are followed by one stored message for the sysop
// in that directory; a directory that cannot take it, or a node without an address, is told on
// the screen and in the mailer log, and the scan ends as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "reports/costs_netmail.h"
#include "support/env_override.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using drivertest::DriverTest;
using testsupport::exitStatusOf;
using testsupport::screenShows;
using drivertest::resetProgramState;
using testsupport::EnvOverride;

// Fixture for the netmail scans: each test starts from the usual node plus a KAVIX.INF naming the
// sysop and an address; the tests then set the netmail directory through the environment and run
// `/A`.
class NetmailScanTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    writeNode();
    // The address carries an @domain suffix; the header checked below still holds net 341, node 1
    // for both ends.
    dir.write("KAVIX.INF", "SysOp=Juan Perez\r\nAddress=2:341/1@fidonet\r\n");
  }
  // Absolute path of a scratch entry, as the environment variable and the expected messages spell
  // it.
  std::string path(const std::string& name) const { return dir.file(name).string(); }
  // The last line of the mailer log, without its line end.
  std::string lastLogLine() const {
    std::string log = file("FD.LOG");
    // One trailing CRLF is dropped first, so the rfind below finds the break before the last line
    // and not the one ending it.
    if (log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0) log.resize(log.size() - 2);
    return log.substr(log.rfind("\r\n") + 2);
  }
  // The scan went through to its end: both reports written, the totals in the costs report.
  void expectCompleteScan() const {
    // A Total line in the costs report shows the scan ran past the netmail step to the end of its
    // report.
    EXPECT_NE(file("COSTS.KVX").find("Total"), std::string::npos);
    EXPECT_TRUE(exists("FILEO.KVX"));
    EXPECT_TRUE(exists("FILEI.KVX"));
  }
};

TEST_F(NetmailScanTest, TheScanLeavesTheSummaryForTheSysop) {
  std::filesystem::create_directory(dir.file("netmail"));
  // A message already in the directory: the new one must take the next number and leave this one
  // as it was.
  dir.write("netmail/300.MSG", "someone else's");
  EnvOverride netmail(NetmailDirectoryVariable, path("netmail"));
  ASSERT_EQ(runWith({"/A"}), 0);
  expectCompleteScan();

  const std::string written = path("netmail") + "/301.msg";
  EXPECT_TRUE(screenShows("  Netmail to the sysop: " + written));
  // 09:30:15 comes from the fixture's fixed clock, the same moment the mailer log's scan lines
  // carry.
  EXPECT_EQ(lastLogLine(), "- 09:30:15  Netmail to the sysop: " + written);
  EXPECT_EQ(dir.read("netmail/300.MSG"), "someone else's");

  // The stored message image: header fields at fixed offsets (sender at 0, receiver at 36, subject
  // at 72, date at 144, addresses at 166, attributes at 186), text from 190.
  const std::string image = dir.read("netmail/301.msg");
  ASSERT_GT(image.size(), 190u);
  EXPECT_EQ(image.substr(0, 6), std::string("Kavix\0", 6));
  EXPECT_EQ(image.substr(36, 11), "Juan Perez" + std::string(1, '\0'));
  EXPECT_EQ(image.substr(72, 26), "Costs of calls: Test Node" + std::string(1, '\0'));
  EXPECT_EQ(image.substr(144, 20), "03 Jan 95  09:30:15" + std::string(1, '\0'));
  EXPECT_EQ(image.substr(166, 10), std::string("\x01\x00\x01\x00\x00\x00\x55\x01\x55\x01", 10));  // 341/1 both
  EXPECT_EQ(image.substr(186, 2), std::string("\x01\x01", 2));  // private, local
  // The text: MSGID first, the two destinations, the totals (5.00 a step, no tax), PID last.
  const std::string text = image.substr(190);
  // The text opens with a control-A MSGID line carrying the node address.
  EXPECT_EQ(text.substr(0, 24), "\x01MSGID: 2:341/1 2f091927");
  EXPECT_NE(text.find("The Big BBS                         1"), std::string::npos) << text;
  EXPECT_NE(text.find("Sur Point                           1"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nTotal                               2"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nTotal charge"), std::string::npos) << text;
  // The last 19 bytes are the control-A PID line, its CRLF and the terminating NUL.
  EXPECT_EQ(text.substr(text.size() - 19), "\x01PID: Kavix 1.14\r\n" + std::string(1, '\0'));
}

// Every failure to write the message is reported and the scan still ends with status 0 and both
// reports written.
TEST_F(NetmailScanTest, ProblemsAreToldAndTheScanGoesOn) {
  dir.write("plain-file", "not a directory");
  std::filesystem::create_directory(dir.file("netmail"));
  struct Case {
    const char* what;
    std::string directory;
    const char* installation;  // KAVIX.INF, nullptr for none
    std::string message;       // after "Netmail not written: "
  };
  std::vector<Case> cases = {
      {"missing directory", path("missing"), "SysOp=Juan Perez\r\nAddress=2:341/1\r\n",
       "directory " + path("missing") + ": No such file or directory"},
      {"a regular file on the way", path("plain-file/netmail"), "SysOp=Juan Perez\r\nAddress=2:341/1\r\n",
       "directory " + path("plain-file/netmail") + ": Not a directory"},
      {"no address", path("netmail"), "SysOp=Juan Perez\r\n", "KAVIX.INF holds no node address (zone:net/node)"},
      {"an address that is none", path("netmail"), "SysOp=Juan Perez\r\nAddress=Barcelona\r\n",
       "KAVIX.INF holds no node address (zone:net/node)"},
      {"no KAVIX.INF", path("netmail"), nullptr, "KAVIX.INF holds no node address (zone:net/node)"},
  };
  // Nobody, root included, creates files in sysfs.
  if (std::filesystem::is_directory("/sys"))
    cases.push_back({"directory that takes no files", "/sys", "SysOp=Juan Perez\r\nAddress=2:341/1\r\n", "/sys/2.msg: "});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetProgramState();
    dir.setFdHere();
    dir.write("FD.LOG", drivertest::nodeLog());
    std::filesystem::remove("KAVIX.INF");
    // Removed so that expectCompleteScan judges this case's report and not the one left by the
    // case before.
    std::filesystem::remove("COSTS.KVX");
    if (c.installation) dir.write("KAVIX.INF", c.installation);
    EnvOverride netmail(NetmailDirectoryVariable, c.directory);
    ASSERT_EQ(runWith({"/A"}), 0);
    expectCompleteScan();
    EXPECT_TRUE(screenShows("  Netmail not written: ")) << rowText(22);
    const std::string line = lastLogLine();
    EXPECT_EQ(line.substr(0, 33), "- 09:30:15  Netmail not written: ");
    EXPECT_EQ(line.substr(33, c.message.size()), c.message);
    // Nothing reaches the usable netmail directory either, in the address cases as well.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("netmail")));
  }
}

// An out-of-range node fails the automatic run with SettingsUnusableStatus, yet the scan's reports
// are still complete.
TEST_F(NetmailScanTest, AnAddressBeyondSixteenBitsWritesNoMessageAndFailsAnAutomaticRun) {
  // The header would say node 0 (the net's host) while the MSGID said 65536: no message at all.
  std::filesystem::create_directory(dir.file("netmail"));
  dir.write("KAVIX.INF", "SysOp=Juan Perez\r\nAddress=2:341/65536\r\n");
  const std::string fault = path("KAVIX.INF") + ":2: node 65536 is outside 0..65535 (Address=2:341/65536)";
  EnvOverride netmail(NetmailDirectoryVariable, path("netmail"));
  testRun().arguments = std::vector<std::string>({"/A"});
  // Status -1 stays only if runProgram returns without throwing ProgramExit.
  ProgramExit end{-1, {}};
  try {
    runProgram(testRun());
  } catch (const ProgramExit& e) {
    end = e;
  }
  EXPECT_EQ(end.status, SettingsUnusableStatus);
  EXPECT_EQ(end.message, "kavix: netmail not written: " + fault);
  expectCompleteScan();
  EXPECT_TRUE(screenShows("  Netmail not written: " + path("KAVIX.INF") + ":2: node 65536"));
  EXPECT_EQ(lastLogLine(), "- 09:30:15  Netmail not written: " + fault);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("netmail")));
}

// Spanish settings change the screen line and the message text; an empty netmail directory here
// gets 2.msg.
TEST_F(NetmailScanTest, SpanishScreenLines) {
  dir.write("KAVIX.SYS", drivertest::nodeSettings(false));
  std::filesystem::create_directory(dir.file("netmail"));
  {
    EnvOverride netmail(NetmailDirectoryVariable, path("netmail"));
    ASSERT_EQ(runWith({"/A"}), 0);
    EXPECT_TRUE(screenShows("  Netmail al sysop: " + path("netmail") + "/2.msg"));
    EXPECT_NE(dir.read("netmail/2.msg").find("Total factura"), std::string::npos);
  }
  resetProgramState();
  dir.setFdHere();
  // The second run's KAVIX.INF has a sysop but no address, which gives the Spanish refusal.
  dir.write("KAVIX.INF", "SysOp=Juan Perez\r\n");
  EnvOverride netmail(NetmailDirectoryVariable, path("netmail"));
  ASSERT_EQ(runWith({"/A"}), 0);
  EXPECT_TRUE(screenShows("  Netmail no escrito: KAVIX.INF sin dirección del nodo (zona:red/nodo)"_cp));
}

// An unset variable and an empty one both mean no netmail: nothing on the screen and nothing in
// the mailer log.
TEST_F(NetmailScanTest, NothingWithoutTheVariable) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(value ? "empty" : "unset");
    resetProgramState();
    dir.setFdHere();
    dir.write("FD.LOG", drivertest::nodeLog());
    std::optional<EnvOverride> netmail;
    // The optional holds an override only for the empty value; the unset case just removes the
    // variable.
    if (value) netmail.emplace(NetmailDirectoryVariable, value);
    else ::unsetenv(NetmailDirectoryVariable);
    ASSERT_EQ(runWith({"/A"}), 0);
    expectCompleteScan();
    EXPECT_FALSE(screenShows("Netmail"));
    EXPECT_EQ(file("FD.LOG").find("Netmail"), std::string::npos);
  }
}

}  // namespace
}  // namespace kavix
