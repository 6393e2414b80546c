// The program driver in-process: start-up, the main loop with scripted keys, the sequence of one
// scan, the output selection, the desktop, the end of the scan's screen and Ctrl-C.
#include "driver/program_driver.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "driver_test_support.h"
#include "support/env_override.h"
#include "logscan/log_scan.h"
#include "platform/pc/ctrl_break.h"
#include "platform/host/node_lock.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using drivertest::DriverTest;
using testsupport::exitStatusOf;
using testsupport::screenShows;

// The mailer-log lines a scan appends with the fixed clock of the fixture.
const std::string scanStartLines =
    "\r\n----------  Tue 03 Jan 95, Kavix v1.14 processing log file.\r\n";
const std::string automaticLine = "- 09:30:15  Working in automatic mode..\r\n";
const std::string rescanLine = "- 09:30:15  ... re-scanning entire log file.\r\n";

// Keys from a list; a key marked so asks for a Ctrl-Break as it is read (as Ctrl+C typed just
// before it would).
std::deque<std::pair<std::uint16_t, bool>> breakingKeys;
bool breakingAvailable() { return !breakingKeys.empty(); }
bool breakingRead(std::uint16_t& key) {
  if (breakingKeys.empty()) return false;
  key = breakingKeys.front().first;
  if (breakingKeys.front().second) requestBreak();
  breakingKeys.pop_front();
  return true;
}
const KeySource breakingSource{breakingAvailable, breakingRead};

using testsupport::PathOverride;

class ProgramDriverTest : public DriverTest {
 protected:
  // A print spooler `lp` in the scratch directory that appends what it is given to PRINTED.
  std::string installFakeSpooler() const {
    std::filesystem::create_directory(dir.file("bin"));
    const std::string script = "#!/bin/sh\n/bin/cat >> '" + dir.file("PRINTED").string() + "'\n";
    dir.write("bin/lp", script);
    ::chmod(dir.file("bin/lp").c_str(), 0755);
    return dir.file("bin").string();
  }
};

TEST_F(ProgramDriverTest, AutomaticRunScansOnceAndShowsTheBannerLine) {
  writeNode();
  const int status = runWith({"/A"});
  EXPECT_EQ(status, 0);
  // The report: the banner, then the body of the scan.
  const std::string costs = file("COSTS.KVX");
  EXPECT_EQ(costs.substr(0, 2), "\r\n");
  EXPECT_NE(costs.find("Report on  :Test Node"), std::string::npos);
  EXPECT_NE(costs.find("02 Jan 10:00:05  2:341/14                     12345        0   01:15    25.00\r\n"),
            std::string::npos);
  EXPECT_NE(costs.find("                 Total                        12345        0    1:43    32.50\r\n"),
            std::string::npos);
  // The call lists and the history files.
  EXPECT_TRUE(exists("FILEO.KVX"));
  EXPECT_TRUE(exists("FILEI.KVX"));
  EXPECT_EQ(file("KAVIXo.HIS").size(), 2u * HistorySlotSize);
  EXPECT_EQ(file("KAVIXi.HIS").size(), 2u * HistorySlotSize);
  // The mailer log's status lines, in order.
  EXPECT_EQ(file("FD.LOG"), std::string(drivertest::nodeLog()) + scanStartLines + automaticLine + rescanLine);
  // The two bottom rows: the banner line, then black.
  EXPECT_EQ(rowText(24), "          Barcelona'92                                 Expo'92 Sevilla");
  EXPECT_EQ(cellAttr(1, 24), 0x07);
  EXPECT_EQ(rowText(25), "");
  EXPECT_EQ(cellAttr(80, 25), 0x07);
  // The desktop is under the frame's shadow, the cursor is shown again.
  EXPECT_EQ(cellChar(80, 23), 177);
  EXPECT_EQ(cellAttr(80, 23), 0x32);
  EXPECT_TRUE(keyboardCursor().cursorVisible);
  EXPECT_EQ(testRun().options.dayNames[0], "Monday");
}

TEST_F(ProgramDriverTest, SecondAutomaticRunRecordsOnlyNewCalls) {
  writeNode();
  ASSERT_EQ(runWith({"/A"}), 0);
  const std::string outbound = file("KAVIXo.HIS");
  const std::string inbound = file("KAVIXi.HIS");
  // The resume record holds the newest call recorded.
  EXPECT_NE(historySlotText(outbound.substr(0, HistorySlotSize)).substr(0, 10), std::string(10, ' '));

  drivertest::resetProgramState();
  dir.write("FD.LOG", file("FD.LOG") +
                          "----------  Mon 02 Jan 95, FrontDoor 2.12\r\n"
                          "+ 12:00:05  Calling 2:341/14, The Big BBS\r\n"
                          "+ 12:00:30  2:341/14, The Big BBS\r\n"
                          "~ 12:00:30  SysOp: Juan Perez\r\n"
                          "~ 12:00:30  Using: FrontDoor 2.12\r\n"
                          "* 12:00:40  Sent C:\\FD\\OUT\\NEWFILE1.ZIP; 500b, 100 CPS\r\n"
                          "$ 12:01:20  Summary To 2:341/14, 00:45, 1 file\r\n");
  ASSERT_EQ(runWith({"/A"}), 0);
  // Only the new call's record is appended; the old ones are not recorded twice.
  const std::string after = file("KAVIXo.HIS");
  ASSERT_EQ(after.size(), outbound.size() + HistorySlotSize);
  EXPECT_EQ(after.substr(HistorySlotSize, outbound.size() - HistorySlotSize), outbound.substr(HistorySlotSize));
  EXPECT_NE(after.find("NEWFILE1.ZIP"), std::string::npos);
  EXPECT_EQ(file("KAVIXi.HIS").substr(HistorySlotSize), inbound.substr(HistorySlotSize));
  EXPECT_NE(file("FD.LOG").find("  ... scanning log file from:\r\n"), std::string::npos);
}

TEST_F(ProgramDriverTest, LeavingAtOnceWritesNothing) {
  writeNode();
  EXPECT_EQ(runWith({}, keys("Q")), 0);
  EXPECT_EQ(file("FD.LOG"), drivertest::nodeLog());
  EXPECT_FALSE(exists("COSTS.KVX"));
  EXPECT_FALSE(exists("KAVIXo.HIS"));
  // The credits box is left on the screen.
  EXPECT_TRUE(screenShows("FrontDoor is a registered trademark of its owner."));
}

TEST_F(ProgramDriverTest, InteractiveRunsOfEveryKind) {
  struct Case {
    const char* name;
    const char* keys;
    bool costsFile;
    bool callLists;
  };
  const std::vector<Case> cases = {
      {"results to file", "RW Q", true, true},
      // Screen only: the Enter pause, then the key wait.
      {"results to the screen", "RV\r Q", false, false},
      {"main menu item of the results menu: no scan", "RMQ", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drivertest::resetProgramState();
    for (const char* name : {"COSTS.KVX", "FILEO.KVX", "FILEI.KVX", "KAVIXi.HIS", "KAVIXo.HIS"})
      std::filesystem::remove(dir.file(name));
    writeNode();
    EXPECT_EQ(runWith({}, keys(c.keys)), 0);
    EXPECT_EQ(scriptedKeysLeft(), 0u);
    EXPECT_EQ(exists("COSTS.KVX"), c.costsFile);
    EXPECT_EQ(exists("FILEO.KVX"), c.callLists);
    EXPECT_EQ(exists("FILEI.KVX"), c.callLists);
    const bool scanned = c.costsFile || std::string(c.keys).find('V') != std::string::npos;
    EXPECT_EQ(file("FD.LOG"), std::string(drivertest::nodeLog()) + (scanned ? scanStartLines + rescanLine : ""));
    // The history files are opened by every scan; records only go in with call lists on.
    EXPECT_EQ(exists("KAVIXo.HIS"), scanned);
    if (scanned) {
      EXPECT_EQ(file("KAVIXo.HIS").size(), (c.callLists ? 2u : 1u) * HistorySlotSize);
    }
  }
}

TEST_F(ProgramDriverTest, AfterTheKeyWaitTheDesktopComesBack) {
  writeNode();
  // The input ends at the main menu shown after the first scan: the screen is that menu over the
  // desktop put back.
  EXPECT_EQ(runWith({}, keys("RW ")), InputEndedStatus);
  EXPECT_FALSE(screenShows("Press any key to continue"));
  EXPECT_FALSE(screenShows("Step #2"));
  EXPECT_EQ(cellChar(80, 1), 177);
  EXPECT_EQ(cellChar(80, 24), 177);
  EXPECT_EQ(rowText(25), "");
  EXPECT_TRUE(screenShows("   Results   "));
}

TEST_F(ProgramDriverTest, KeyWaitAfterTheScan) {
  writeNode(drivertest::nodeSettings(false));
  // Spanish: the results menu is worked with the arrows (two items start with V).
  EXPECT_EQ(runWith({}, {'R', bioskey::Enter}), InputEndedStatus);
  EXPECT_EQ(rowText(24), std::string(24, ' ') + "Pulse una Tecla Para continuar");
  EXPECT_EQ(rowText(25), "");
  EXPECT_FALSE(keyboardCursor().cursorVisible);
  EXPECT_TRUE(exists("COSTS.KVX"));
}

TEST_F(ProgramDriverTest, OutputSelection) {
  struct Case {
    const char* name;
    bool toFile, toPrinter, callLists, printerBefore;
    bool expectCallLists, expectCosts, expectPrinter;
    const char* costsName;
    const char* outboundName;
  };
  const std::vector<Case> cases = {
      {"file", true, false, true, true, true, true, false, "COSTS.KVX", "FILEO.KVX"},
      {"file without call lists", true, false, false, true, false, false, false, "COSTS.KVX", "FILEO.KVX"},
      {"screen", false, false, false, true, false, false, false, "COSTS.KVX", "FILEO.KVX"},
      {"screen with call lists left on", false, false, true, true, false, false, false, "COSTS.KVX", "FILEO.KVX"},
      {"printer", false, true, true, true, true, true, true, "Lpt1", "Lpt1"},
      // A printer run after a run of another kind still prints.
      {"printer after another run", false, true, true, false, true, true, true, "Lpt1", "Lpt1"},
      {"printer chosen, call lists off", false, true, false, true, true, true, true, "Lpt1", "Lpt1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drivertest::resetProgramState();
    testRun().settings.printerDevice = "Lpt1";
    nameReportOutput(costsReportOutput(), "COSTS.KVX");
    nameReportOutput(outboundReportOutput(), "FILEO.KVX");
    nameReportOutput(inboundReportOutput(), "FILEI.KVX");
    RunOptions& r = testRun().options;
    r.outputToFile = c.toFile;
    r.outputToPrinter = c.toPrinter;
    r.callListsEnabled = c.callLists;
    r.costsReportEnabled = true;
    r.printerEnabled = c.printerBefore;
    selectOutputs(testRun());
    EXPECT_EQ(r.callListsEnabled, c.expectCallLists);
    EXPECT_EQ(r.costsReportEnabled, c.expectCosts);
    EXPECT_EQ(r.printerEnabled, c.expectPrinter);
    EXPECT_EQ(costsReportOutput().name, c.costsName);
    EXPECT_EQ(outboundReportOutput().name, c.outboundName);
    // The inbound calls report keeps its file.
    EXPECT_EQ(inboundReportOutput().name, "FILEI.KVX");
  }
}

TEST_F(ProgramDriverTest, PrinterAfterAFileRunStillPrints) {
  writeNode();
  PathOverride path(installFakeSpooler() + ":" + ::getenv("PATH"));
  EXPECT_EQ(runWith({}, keys("RW RP Q")), 0);
  const std::string printed = file("PRINTED");
  // The costs report (banner and body), then the outbound calls list; the inbound list is a file.
  const std::string costs = file("COSTS.KVX");
  ASSERT_FALSE(costs.empty());
  EXPECT_EQ(printed.substr(0, costs.size()), costs);
  EXPECT_NE(printed.find("Kavix v1.14  -  Outbound calls"), std::string::npos);
  EXPECT_EQ(printed.find("Inbound calls"), std::string::npos);
  EXPECT_NE(file("FILEI.KVX").find("Kavix v1.14  -  Inbound calls"), std::string::npos);
  // Nothing was written as a file named after the printer.
  EXPECT_FALSE(exists("Lpt1"));
}

TEST_F(ProgramDriverTest, EmptyCostsNameWritesTheReportToTheConsole) {
  writeNode(drivertest::nodeSettings(true, "", "FILEO.KVX", "FILEI.KVX"));
  EXPECT_EQ(runWith({"/A"}), 0);
  EXPECT_FALSE(exists("COSTS.KVX"));
  EXPECT_TRUE(exists("FILEO.KVX"));
}

TEST_F(ProgramDriverTest, EmptyInboundNameTurnsTheReportsOffInAutomaticMode) {
  writeNode(drivertest::nodeSettings(true, "COSTS.KVX", "FILEO.KVX", ""));
  // No Enter pause either: nobody is there to press it.
  EXPECT_EQ(runWith({"/A"}), 0);
  EXPECT_FALSE(exists("COSTS.KVX"));
  EXPECT_FALSE(exists("FILEO.KVX"));
  EXPECT_EQ(file("KAVIXo.HIS").size(), static_cast<std::size_t>(HistorySlotSize));
  EXPECT_FALSE(screenShows("Press ENTER"));
}

TEST_F(ProgramDriverTest, CommandLineOverridesTheStoredSettingsAtEveryCycle) {
  writeNode();
  dir.write("OTHER.LOG", drivertest::nodeLog());
  // /E: Spanish whatever the file says; /M: monochrome desktop; /L: another log.
  EXPECT_EQ(runWith({"/l", "other.log", "/E", "/M", "/A"}), 0);
  EXPECT_FALSE(testRun().settings.english);
  EXPECT_EQ(testRun().options.dayNames[2], "Miércoles"_cp);
  EXPECT_EQ(cellAttr(80, 23), 0x07);
  EXPECT_EQ(file("FD.LOG"), drivertest::nodeLog());
  EXPECT_NE(file("OTHER.LOG").find("Kavix v1.14 processing log file."), std::string::npos);
  EXPECT_TRUE(exists("COSTS.KVX"));
}

TEST_F(ProgramDriverTest, MissingLogEndsWithItsMessageAndWritesNothing) {
  // Unattended, standard error says it too, with the path looked for, and the status is 66;
  // interactively the screen says it and the end is an ordinary one.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* keys;
    int status;
    std::string shown;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing, /A", {"/A"}, "", LogUnusableStatus, "The FD LOG file FD.LOG has not been found!!",
       "kavix: the mailer log was not found: there is no file " + dir.path().string() + "/FD.LOG"},
      {"/L given no name, /A", {"/A", "/L"}, "", LogUnusableStatus, "The FD LOG file  has not been found!!",
       "kavix: the mailer log was not found: /L was given no file name"},
      {"missing, Results, Write on File", {}, "RW", 0, "The FD LOG file FD.LOG has not been found!!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drivertest::resetProgramState();
    dir.setFdHere();
    writeNode();
    std::filesystem::remove(dir.file("FD.LOG"));
    testRun().arguments = std::vector<std::string>(c.arguments);
    scriptKeys(keys(c.keys));
    ProgramExit end{-1, {}};
    try {
      runProgram(testRun());
    } catch (const ProgramExit& e) {
      end = e;
    }
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.message, c.message);
    EXPECT_TRUE(screenShows(c.shown));
    EXPECT_TRUE(screenShows("Program aborted!"));
    // Nothing was written: not the log by the status lines, no report, no history file.
    EXPECT_EQ(dir.entryCount(), 2u);
  }
}

TEST_F(ProgramDriverTest, AScanWaitsForTheNodesLockThenGivesUp) {
  // Another scan holds the node's directory: the automatic run ends with 75 and its message, the
  // menus' scan says it on the screen and goes back to the menu; neither writes anything.
  writeNode();
  NodeLock other;
  ASSERT_EQ(other.take(dir.path().string(), 0), NodeLock::Result::Taken);
  testsupport::EnvOverride shortWait(NodeLockWaitVariable, "0");
  testRun().arguments = std::vector<std::string>({"/A"});
  ProgramExit end{-1, {}};
  try {
    runProgram(testRun());
  } catch (const ProgramExit& e) {
    end = e;
  }
  EXPECT_EQ(end.status, NodeBusyStatus);
  EXPECT_EQ(end.message, "kavix: another kavix scan of this node is running: the directory " + dir.path().string() +
                             " stayed locked for 0 seconds; try again later");
  EXPECT_EQ(dir.entryCount(), 3u);
  EXPECT_EQ(file("FD.LOG"), drivertest::nodeLog());

  drivertest::resetProgramState();
  dir.setFdHere();
  // Results, Write on File; the input ends at the key the message waits for.
  EXPECT_EQ(runWith({}, keys("RW")), InputEndedStatus);
  EXPECT_EQ(rowText(24), "         Another Kavix scan of this node is running: try again later.");
  EXPECT_EQ(rowText(25), "                           Press any key to continue");
  EXPECT_EQ(dir.entryCount(), 3u);
  // A key takes it back to the main menu, where the input ends.
  drivertest::resetProgramState();
  dir.setFdHere();
  EXPECT_EQ(runWith({}, keys("RW ")), InputEndedStatus);
  EXPECT_TRUE(screenShows("Results"));
  EXPECT_EQ(dir.entryCount(), 3u);

  // Let go, the menus' scan runs.
  other.release();
  drivertest::resetProgramState();
  dir.setFdHere();
  EXPECT_EQ(runWith({"/A"}), 0);
  EXPECT_TRUE(exists("COSTS.KVX"));
}

TEST_F(ProgramDriverTest, DesktopOnBothPathsAndDisplays) {
  struct Case {
    const char* name;
    bool directVideo;
    bool mono;
    std::uint8_t desktop;
    std::uint8_t expected;
  };
  const std::vector<Case> cases = {
      {"video memory, colour", true, false, 0x32, 0x32},
      {"console, colour", false, false, 0x32, 0x32},
      {"console, monochrome allowed colours", false, false, 0x07, 0x07},
      {"video memory, monochrome display", true, true, 0x32, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drivertest::resetProgramState();
    for (int row = 1; row <= 25; ++row) fastWrite(1, row, 0x4F, std::string(80, 'x'));
    setDirectVideo(testRun().settings, c.directVideo);
    keyboardCursor().forceMono = c.mono;
    testRun().options.desktopAttribute = c.desktop;
    setWindow(1, 1, 80, 25);
    drawDesktop(testRun().options);
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(screenRowText(row), std::string(80, '\xB1'));
      EXPECT_EQ(cellAttr(1, row), c.expected);
      EXPECT_EQ(cellAttr(80, row), c.expected);
    }
    EXPECT_EQ(screenRowText(25), std::string(80, ' '));
    EXPECT_EQ(cellAttr(1, 25), 0x00);
    EXPECT_FALSE(keyboardCursor().cursorVisible);
  }
}

TEST_F(ProgramDriverTest, DayNamesInTheStartUpLanguage) {
  fillDayNames(testRun().options, true);
  EXPECT_EQ(testRun().options.dayNames,
            (std::array<std::string, 7>{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
  fillDayNames(testRun().options, false);
  EXPECT_EQ(testRun().options.dayNames, (std::array<std::string, 7>{"Lunes", "Martes", "Miércoles"_cp, "Jueves",
                                                                 "Viernes", "Sábado"_cp, "Domingo"}));
}

TEST_F(ProgramDriverTest, CtrlCEndsTheProgramOnlyWhileBreakCheckingIsOn) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint16_t, bool>> keys;
    int status;
    bool scanLinesInLog;
  };
  const std::vector<Case> cases = {
      {"at the main menu: ignored", {{'Q', true}}, 0, false},
      {"at the key wait after a scan: ignored", {{'R', false}, {'W', false}, {' ', true}, {'Q', false}}, 0, true},
      // The Enter pause belongs to the scan, which runs with break checking on.
      {"at the Enter pause of a scan: ends", {{'R', false}, {'V', false}, {'\r', true}, {'Q', false}}, BreakStatus,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drivertest::resetProgramState();
    writeNode();
    testRun().arguments = std::vector<std::string>({});
    breakingKeys.assign(c.keys.begin(), c.keys.end());
    setKeySource(&breakingSource);
    const int status = exitStatusOf([] { runProgram(testRun()); });
    setKeySource(nullptr);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(file("FD.LOG").size() > std::string(drivertest::nodeLog()).size(), c.scanLinesInLog);
  }
}

TEST_F(ProgramDriverTest, CtrlCAtStartUpEnds) {
  writeNode();
  requestBreak();
  EXPECT_EQ(runWith({"/A"}), BreakStatus);
  EXPECT_EQ(file("FD.LOG"), drivertest::nodeLog());
  EXPECT_FALSE(exists("COSTS.KVX"));
}

TEST_F(ProgramDriverTest, MissingSettingsFileIsCreatedAtStartUp) {
  dir.write("KAVIX.CFG", drivertest::nodeList());
  dir.write("FD.LOG", drivertest::nodeLog());
  // Language, yes, the two installation texts, then leave from the main menu.
  EXPECT_EQ(runWith({}, keys("iyJuan\r2:341/1\rQ")), 0);
  SystemSettings expected;
  expected.english = true;
  EXPECT_EQ(file("KAVIX.SYS"), encodeSettings(expected));
  EXPECT_EQ(file("KAVIX.INF"), "SysOp=Juan\r\nAddress=2:341/1\r\n");
}

TEST_F(ProgramDriverTest, InstallationTextsReachTheReportHeader) {
  writeNode();
  dir.write("KAVIX.INF", "SysOp=Juan Perez\r\nAddress=2:341/14\r\n");
  EXPECT_EQ(runWith({"/A"}), 0);
  const std::string costs = file("COSTS.KVX");
  EXPECT_NE(costs.find("       SysOp      :Juan Perez"), std::string::npos);
  EXPECT_NE(costs.find("       Address    :2:341/14"), std::string::npos);
}

TEST_F(ProgramDriverTest, StoringTheConfigurationWritesTheCurrentVersionAndScansNothing) {
  std::string old = drivertest::nodeSettings();
  old[5] = 3;
  writeNode(old);
  // Configure, Store Configuration (the fourth item), then Quit from the main menu shown again.
  EXPECT_EQ(runWith({}, {'C', bioskey::Down, bioskey::Down, bioskey::Down, bioskey::Enter, 'Q'}), 0);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  std::string expected = old;
  expected[5] = 4;
  EXPECT_EQ(file("KAVIX.SYS"), expected);
  EXPECT_EQ(file("FD.LOG"), drivertest::nodeLog());
  EXPECT_FALSE(exists("COSTS.KVX"));
  EXPECT_FALSE(exists("KAVIXo.HIS"));
}

TEST_F(ProgramDriverTest, ALanguageChangedInTheMenusShowsAtTheNextCycleButNotInTheDayNames) {
  writeNode();
  // Configure, Miscellanea, the language flipped (Enter) and left (Esc), Return, Store
  // Configuration, yes to saving; the main menu of the next cycle is Spanish: Quitar.
  EXPECT_EQ(runWith({}, {'C', bioskey::Down, bioskey::Down, bioskey::Enter, 'E', bioskey::Enter, bioskey::Esc,
                         'R', bioskey::Down, bioskey::Enter, 'y', 'Q'}),
            0);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  EXPECT_FALSE(testRun().settings.english);
  EXPECT_EQ(static_cast<std::uint8_t>(file("KAVIX.SYS")[38]), 128);
  EXPECT_TRUE(screenShows("FrontDoor es una marca registrada de su propietario."));
  EXPECT_EQ(testRun().options.dayNames[0], "Monday");
}

TEST_F(ProgramDriverTest, ANumberOfTariffsStoredFromTheMenusCostsTheNextScanOfTheSameRun) {
  // Stored with no tariffs in use: the list's step lengths are not read at start-up.
  SystemSettings stored;
  decodeSettings(drivertest::nodeSettings(), stored);
  stored.tariffCount = 0;
  writeNode(encodeSettings(stored));
  // Configure, Tariffication, Number of Tariffs := 1, Return, Store Configuration, yes; then in
  // the next cycle Results, Write on File, a key after the scan, Quit.
  EXPECT_EQ(runWith({}, {'C', 'T', 'N', '1', bioskey::Enter, 'R', bioskey::Down, bioskey::Down, bioskey::Down,
                         bioskey::Enter, 'y', 'R', 'W', bioskey::Enter, 'Q'}),
            0);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  EXPECT_EQ(static_cast<std::uint8_t>(file("KAVIX.SYS")[171]), 1);
  // 01:15 + 7 s at 30 s a step: 10.00 + 3 steps of 5.00 (the initial charge alone without them).
  EXPECT_NE(file("COSTS.KVX").find("02 Jan 10:00:05  2:341/14                     12345        0   01:15    25.00\r\n"),
            std::string::npos)
      << file("COSTS.KVX");
}

TEST_F(ProgramDriverTest, NamesOwnFileKnowsEveryFileTheProgramReadsOrKeeps) {
  testRun().options.mailerLogName = "MAIL.LOG";
  const std::string fd = dir.path().string();
  struct Case {
    std::string name;
    bool own;
  };
  const std::vector<Case> cases = {
      {fd + "/KAVIX.SYS", true},  {fd + "/kavix.sys", true},      {fd + "\\KAVIX.CFG", true},
      {fd + "/KAVIX.INF", true},  {"kavixo.his", true},           {"KAVIXi.HIS", true},
      {"mail.log", true},         {"./MAIL.LOG", true},           {"FD.LOG", false},
      {"KAVIX.SYS", true},  // FD is the current directory here
      {"Costs.KVX", false},       {"FileO.KVX", false},           {fd + "/other/KAVIX.SYS", false},
      {"KAVIX.SYS.BAD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(namesOwnFile(testRun(), c.name), c.own);
  }
}

TEST_F(ProgramDriverTest, SystemFilesRefusesAnOwnFileAsItIsTyped) {
  writeNode();
  // Configure, System Files, Costs report: the settings file's name typed; the refusal waits for
  // its key.
  std::vector<std::uint16_t> typed = keys("C");
  for (const std::uint16_t key : {bioskey::Down, bioskey::Enter}) typed.push_back(key);
  for (const std::uint16_t key : keys("ckavix.sys\r")) typed.push_back(key);
  EXPECT_EQ(runWith({}, typed), InputEndedStatus);
  EXPECT_TRUE(screenShows("is one of the program's own files:"));
  // Answered; the outbound calls report renamed; Return, Store Configuration, yes; Quit: the
  // costs report's name stored is the old one, the other the new one.
  SetUp();
  writeNode();
  for (const std::uint16_t key : keys("\roOUT.KVX\rr")) typed.push_back(key);
  for (const std::uint16_t key : {bioskey::End, bioskey::Up, bioskey::Enter}) typed.push_back(key);
  for (const std::uint16_t key : keys("yQ")) typed.push_back(key);
  EXPECT_EQ(runWith({}, typed), 0);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  SystemSettings stored;
  decodeSettings(file("KAVIX.SYS"), stored);
  EXPECT_EQ(stored.costsReportName, "COSTS.KVX");
  EXPECT_EQ(stored.outboundReportName, "OUT.KVX");
}

}  // namespace
}  // namespace kavix
