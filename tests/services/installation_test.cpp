// The installation texts in KAVIX.INF, the installation set-up that asks for them, and the
// start-up screen.
#include "services/installation.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video_memory.h"
#include "records/run_options.h"
#include "screen/screen_output.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/scratch_program.h"

namespace kavix {
namespace {

using testsupport::resetProgramState;
using testsupport::ScratchProgramTest;
using testsupport::exitStatusOf;
using testsupport::ScratchDir;
using testsupport::screenShows;

// The fixture adds nothing of its own; the scratch directory and the file, exists and scriptKeys
// helpers used below all come from ScratchProgramTest.
class InstallationTest : public ScratchProgramTest {};

TEST_F(InstallationTest, FileTextsRoundTripAndReadLeniently) {
  // The _cp literal turns the accented letter into the single byte 0x82; the file puts SysOp
  // before Address, each line ended by CR LF.
  EXPECT_EQ(encodeInstallationInfo("Juan Pérez"_cp, "2:341/14"), "SysOp=Juan P\x82rez\r\nAddress=2:341/14\r\n");

  struct Case {
    const char* name;
    std::string bytes;
    std::string sysop;
    std::string address;
  };
  // 300 characters, longer than the 255 that decoding keeps.
  const std::string long300(300, 'x');
  const std::vector<Case> cases = {
      {"as written", encodeInstallationInfo("Ana Gil", "4:900/1"), "Ana Gil", "4:900/1"},
      {"keys in any case, LF only, other lines ignored", "; node\nSYSOP=Ana\naddress=1:1/1\nOther=9\n", "Ana", "1:1/1"},
      {"a key missing keeps the text", "Address=2:2/2\r\n", "old sysop", "2:2/2"},
      {"no line end at the end", "SysOp=Last", "Last", "old address"},
      {"spaces are kept", "SysOp= spaced \r\n", " spaced ", "old address"},
      {"a long value is cut to 255", "SysOp=" + long300 + "\r\n", std::string(255, 'x'), "old address"},
      {"empty file", "", "old sysop", "old address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from these old texts, so a key absent from the bytes shows up as the old
    // text kept.
    std::string sysop = "old sysop";
    std::string address = "old address";
    decodeInstallationInfo(c.bytes, sysop, address);
    EXPECT_EQ(sysop, c.sysop);
    EXPECT_EQ(address, c.address);
  }
}

TEST_F(InstallationTest, FileLivesWhereFdPoints) {
  // With FD pointing at the scratch directory the file sits inside it; FD given with a trailing
  // backslash gets no second one, and with FD unset the bare name is used.
  EXPECT_EQ(installationInfoPath(), dir.path().string() + "\\KAVIX.INF");
  ScratchDir::setFd("C:\\FD\\");
  EXPECT_EQ(installationInfoPath(), "C:\\FD\\KAVIX.INF");
  ScratchDir::unsetFd();
  EXPECT_EQ(installationInfoPath(), "KAVIX.INF");
}

TEST_F(InstallationTest, LoadAndSave) {
  std::string sysop = "kept";
  std::string address = "kept too";
  // No file exists yet: loading reports false and both texts stay as they were.
  EXPECT_FALSE(loadInstallationInfo(sysop, address));
  EXPECT_EQ(sysop, "kept");
  EXPECT_EQ(address, "kept too");

  saveInstallationInfo("Juan", "2:341/14");
  EXPECT_EQ(file("KAVIX.INF"), "SysOp=Juan\r\nAddress=2:341/14\r\n");
  // Only the file itself is left (it is written beside and renamed over).
  EXPECT_EQ(dir.entryCount(), 1u);
  // Found without regard to case.
  std::filesystem::rename(dir.file("KAVIX.INF"), dir.file("kavix.inf"));
  EXPECT_TRUE(loadInstallationInfo(sysop, address));
  EXPECT_EQ(sysop, "Juan");
  EXPECT_EQ(address, "2:341/14");
}

TEST_F(InstallationTest, SetUpAsksForBothTextsAndStoresThem) {
  struct Case {
    const char* name;
    bool english;
    const char* keys;
    std::string sysop;
    std::string address;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"both typed", true, "Juan Perez\r2:341/14\r", "Juan Perez", "2:341/14", "SysOp's name, for the reports"},
      {"Esc keeps both", false, "\x1b\x1b", "Old One", "1:1/1", "Nombre del SysOp, para los informes"},
      {"an empty Enter keeps the old text", true, "\r9:9/9\r", "Old One", "9:9/9", "SysOp's name, for the reports"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    std::string sysop = "Old One";
    std::string address = "1:1/1";
    std::string extra = "extra";
    // Text on row 12 with attribute 0x1E, checked after the set-up to prove the screen under the
    // dialogs is restored.
    fastWrite(1, 12, 0x1E, "under the dialog");
    scriptKeys(keys(c.keys));

    // The final false is the unattended flag; with true, as tested below, nothing is asked or
    // written.
    setupInstallation(c.english, "1.14", sysop, address, extra, false);

    // All scripted keys are used up, so each field read exactly the keys meant for it.
    EXPECT_EQ(scriptedKeysLeft(), 0u);
    EXPECT_EQ(sysop, c.sysop);
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(extra, "extra");
    // The file is written in every case, even when Esc kept both old texts.
    EXPECT_EQ(file("KAVIX.INF"), encodeInstallationInfo(c.sysop, c.address));
    // The screen is put back.
    EXPECT_EQ(screenRowText(12).substr(0, 16), "under the dialog");
    EXPECT_EQ(cellAttr(1, 12), 0x1E);
  }
}

TEST_F(InstallationTest, SetUpShowsItsFieldTitles) {
  std::string sysop, address, extra;
  // The input ends while the first field waits: its dialog is on the screen.
  scriptKeys({});
  // With no keys left the set-up ends the run with InputEndedStatus, which exitStatusOf captures,
  // before anything is written.
  EXPECT_EQ(exitStatusOf([&] { setupInstallation(true, "1.14", sysop, address, extra, false); }), InputEndedStatus);
  EXPECT_TRUE(screenShows("SysOp's name, for the reports"));
  EXPECT_FALSE(exists("KAVIX.INF"));
}

TEST_F(InstallationTest, UnattendedSetUpAsksAndWritesNothing) {
  std::string sysop = "a", address = "b", extra = "c";
  scriptKeys(keys("typed"));
  setupInstallation(true, "1.14", sysop, address, extra, true);
  // All five keys of "typed" remain, so the unattended set-up read none of them.
  EXPECT_EQ(scriptedKeysLeft(), 5u);
  EXPECT_EQ(sysop, "a");
  EXPECT_EQ(address, "b");
  EXPECT_FALSE(exists("KAVIX.INF"));
}

TEST_F(InstallationTest, StartupScreenSaysWhatAndWhere) {
  struct Case {
    const char* name;
    bool english;
    std::optional<std::string> fd;
    std::string line;
  };
  // 5 + 60 + 5 = 70 characters, too long for the line, so only its last 41 characters are shown
  // after "...".
  const std::string longFd = "/srv/" + std::string(60, 'd') + "/node";
  const std::vector<Case> cases = {
      {"FD set", true, "/home/fido/fd", "Files in FD = /home/fido/fd"},
      {"FD unset, Spanish", false, std::nullopt, "FD sin definir: ficheros en el directorio actual"},
      {"a long FD shows its end", true, longFd, "Files in FD = ..." + longFd.substr(longFd.size() - 41)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    if (c.fd) ScratchDir::setFd(*c.fd);
    else ScratchDir::unsetFd();
    scriptKeys(keys("k"));
    showStartup(2, 14, 1, c.english, false);
    EXPECT_TRUE(screenShows("K a v i x  v1.14"));
    EXPECT_TRUE(screenShows(c.line));
    // The 14 and 1 passed to showStartup appear as the attribute of the cell at column 40, row 8.
    EXPECT_EQ(cellAttr(40, 8), makeAttr(14, 1));
    // Without a terminal it does not wait, and never takes a key.
    EXPECT_EQ(scriptedKeysLeft(), 1u);
  }
}

}  // namespace
}  // namespace kavix

namespace kavix {
namespace {

// The address is checked when KAVIX.INF is read or the address is typed: one with a number
// beyond 16 bits gets a fault that names the file and the line it stands on; a free text or no
// address is no fault.
TEST_F(InstallationTest, AnAddressBeyondSixteenBitsIsAFaultNamingItsLine) {
  const std::string path = dir.path().string() + "/KAVIX.INF";
  struct Case {
    const char* name;
    std::string bytes;
    std::string fault;
  };
  // Line numbers count every line from 1, comment lines included; the fault repeats the key as
  // Address whatever case the file used, and shows a control byte as '?'.
  const std::vector<Case> cases = {
      {"usable", "SysOp=Ana\r\nAddress=2:343/41\r\n", ""},
      {"node too large, line 3", "; node\r\nSysOp=Ana\r\nAddress=2:343/65536\r\n",
       path + ":3: node 65536 is outside 0..65535 (Address=2:343/65536)"},
      {"the last address line counts", "Address=1:1/1\nSysOp=Ana\naddress=2:99999/1\n",
       path + ":3: net 99999 is outside 0..65535 (Address=2:99999/1)"},
      {"control bytes of the domain as ?", "Address=2:343/41.70000@fido\x1bnet\r\n",
       path + ":1: point 70000 is outside 0..65535 (Address=2:343/41.70000@fido?net)"},
      {"a free text is no address", "Address=Barcelona\r\n", ""},
      {"no address", "SysOp=Ana\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("KAVIX.INF", c.bytes);
    // The fault starts as "not set", so a usable file must actively clear it to an empty text.
    std::string sysop, address, fault = "not set";
    // A fault does not make loading fail: the texts still load and the call returns true.
    EXPECT_TRUE(loadInstallationInfo(sysop, address, &fault));
    EXPECT_EQ(fault, c.fault);
  }

  // Typed in the set-up: the fault of the address as stored (its second line).
  std::string sysop = "Ana", address = "1:1/1", extra, fault;
  scriptKeys(keys("\r2:343/65536\r"));
  setupInstallation(true, "1.14", sysop, address, extra, false, &fault);
  EXPECT_EQ(fault, path + ":2: node 65536 is outside 0..65535 (Address=2:343/65536)");
  scriptKeys(keys("\r2:343/41\r"));
  // A second set-up with a usable address clears the fault left by the first.
  setupInstallation(true, "1.14", sysop, address, extra, false, &fault);
  EXPECT_EQ(fault, "");
}

}  // namespace
}  // namespace kavix
