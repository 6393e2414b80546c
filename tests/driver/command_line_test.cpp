// The command line: every option in both forms and any case, the /L value, passes that only set
// values, and /UPDATE of an old settings file.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver_test_support.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using drivertest::DriverTest;
using testsupport::exitStatusOf;
using testsupport::screenShows;

class CommandLineTest : public DriverTest {};

struct Effect {
  std::string log = "FD.LOG";
  bool directVideo = true;
  bool english = false;
  bool snow = false;
  bool rescan = false;
  bool colour = true;
  bool automatic = false;
};

Effect currentEffect() {
  Effect e;
  e.log = testRun().options.mailerLogName;
  e.directVideo = testRun().settings.directVideo;
  e.english = testRun().settings.english;
  e.snow = console().checkSnow;
  e.rescan = testRun().options.rescanLog;
  e.colour = testRun().options.colourAllowed;
  e.automatic = testRun().options.automaticMode;
  return e;
}

TEST_F(CommandLineTest, OptionsInBothFormsAndAnyCase) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(Effect&)> expect;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, [](Effect&) {}},
      {"/L and the next argument in capitals", {"/l", "fd2.log"}, [](Effect& e) { e.log = "FD2.LOG"; }},
      {"-L", {"-L", "C:\\fd\\Mail.Log"}, [](Effect& e) { e.log = "C:\\FD\\MAIL.LOG"; }},
      {"/L glued to its value is no option", {"/Lfd.log"}, [](Effect&) {}},
      {"/L as the last argument", {"/A", "/L"}, [](Effect& e) {
         e.log = "";
         e.automatic = true;
       }},
      {"/L takes /A and /A still counts", {"/L", "/A"}, [](Effect& e) {
         e.log = "/A";
         e.automatic = true;
       }},
      {"/B then /D", {"/B", "/D"}, [](Effect&) {}},
      {"/D then -b", {"/D", "-b"}, [](Effect& e) { e.directVideo = false; }},
      {"/E then /I", {"/E", "/I"}, [](Effect& e) { e.english = true; }},
      {"-i then -e", {"-i", "-e"}, [](Effect& e) { e.english = false; }},
      {"/S", {"/s"}, [](Effect& e) { e.snow = true; }},
      {"-R", {"-R"}, [](Effect& e) { e.rescan = true; }},
      {"/M", {"/m"}, [](Effect& e) { e.colour = false; }},
      {"-a", {"-a"}, [](Effect& e) { e.automatic = true; }},
      {"unknown options and plain words", {"/X", "-", "/", "hello", "/AA", "//A"}, [](Effect&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drivertest::resetProgramState();
    testRun().options.reportBackground = 1;
    testRun().options.listBackground = 1;
    testRun().arguments = std::vector<std::string>(c.arguments);
    applyCommandLine(testRun());
    Effect expected;
    c.expect(expected);
    const Effect got = currentEffect();
    EXPECT_EQ(got.log, expected.log);
    EXPECT_EQ(got.directVideo, expected.directVideo);
    EXPECT_EQ(toolkit().directVideo, expected.directVideo);
    EXPECT_EQ(got.english, expected.english);
    EXPECT_EQ(got.snow, expected.snow);
    EXPECT_EQ(got.rescan, expected.rescan);
    EXPECT_EQ(got.colour, expected.colour);
    EXPECT_EQ(got.automatic, expected.automatic);
    EXPECT_EQ(testRun().options.reportBackground, expected.colour ? 1 : 0);
    EXPECT_EQ(testRun().options.listBackground, expected.colour ? 1 : 0);
    // Nothing here touches the settings file.
    EXPECT_FALSE(exists("KAVIX.SYS"));
  }
}

TEST_F(CommandLineTest, UnknownArgumentsAreNamedOnceEach) {
  struct Case {
    std::vector<std::string> arguments;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"/A", "-a", "/b", "-D", "/E", "/i", "/S", "/r", "/M", "/update", "-UPDATE"}, ""},
      {{"/AUTO"}, "kavix: ignoring unknown argument /AUTO\n"},
      {{"/A", "--chek", "/x"}, "kavix: ignoring unknown argument --chek\nkavix: ignoring unknown argument /x\n"},
      // The argument after /L is the log's name; /L is still an option when it is that name.
      {{"/L", "fd.log", "/A"}, ""},
      {{"/L", "/nolog"}, ""},
      {{"/L", "/L", "x.log"}, ""},
      {{"/L"}, ""},
      {{"/Lfd.log"}, "kavix: ignoring unknown argument /Lfd.log\n"},
      {{"fd.log", "/A"}, "kavix: ignoring unknown argument fd.log\n"},
      // Control bytes are not sent to the terminal.
      {{"/A\x1b[2J\a"}, "kavix: ignoring unknown argument /A?[2J?\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    testRun().arguments = std::vector<std::string>(c.arguments);
    EXPECT_EQ(unknownArgumentsNotice(testRun().arguments), c.notice);
    EXPECT_EQ(unknownArgumentsNotice(testRun().arguments), c.notice) << "the same when asked again";
  }
}

TEST_F(CommandLineTest, PassesOnlySetValuesExceptColourAllowed) {
  testRun().arguments = std::vector<std::string>({"/R"});
  testRun().options.colourAllowed = false;
  testRun().options.automaticMode = true;
  testRun().settings.english = true;
  applyCommandLine(testRun());
  // Colours are allowed again at every pass unless /M is given; nothing else is cleared.
  EXPECT_TRUE(testRun().options.colourAllowed);
  EXPECT_TRUE(testRun().options.automaticMode);
  EXPECT_TRUE(testRun().settings.english);

  // /R sets the re-scan switch at every pass, even after something switched it off.
  testRun().options.rescanLog = false;
  applyCommandLine(testRun());
  EXPECT_TRUE(testRun().options.rescanLog);
}

TEST_F(CommandLineTest, ArgumentsComeFromMainOnce) {
  const char* argv[] = {"kavix", "/a", "-L", "x.log"};
  testRun().arguments = programArguments(4, argv);
  EXPECT_EQ(testRun().arguments, (std::vector<std::string>{"/a", "-L", "x.log"}));
  applyCommandLine(testRun());
  EXPECT_EQ(testRun().options.mailerLogName, "X.LOG");
  EXPECT_TRUE(testRun().options.automaticMode);
}

TEST_F(CommandLineTest, UpdateRewritesAnOldFileWithTheCurrentVersionOnly) {
  std::string old = drivertest::nodeSettings();
  old[5] = 3;
  // A zero byte inside the system name ("Test Node") is removed by the load, so by the rewrite.
  old[10] = '\0';
  dir.write("KAVIX.SYS", old);
  testRun().arguments = std::vector<std::string>({"/UPDATE"});
  // The installation set-up asks for the sysop and the address.
  scriptKeys(keys("Juan Perez\r2:341/1\r"));

  applyCommandLine(testRun());

  std::string expected = old;
  expected[5] = 4;
  expected.replace(6, 32, "TestNode" + std::string(24, '\0'));
  EXPECT_EQ(file("KAVIX.SYS"), expected);
  EXPECT_EQ(testRun().settings.settingsVersion, 4);
  EXPECT_EQ(scriptedKeysLeft(), 0u);
  EXPECT_EQ(testRun().options.systemSysop, "Juan Perez");
  EXPECT_EQ(testRun().options.systemAddress, "2:341/1");
  EXPECT_EQ(file("KAVIX.INF"), "SysOp=Juan Perez\r\nAddress=2:341/1\r\n");
  // The old-version warning was shown before the rewrite.
  EXPECT_TRUE(screenShows(">>> KAVIX /Update <<<"));

  // A second pass finds the current version: it reads and writes nothing, asks nothing.
  resetVideoMemory();
  std::filesystem::remove(dir.file("KAVIX.INF"));
  applyCommandLine(testRun());
  EXPECT_EQ(file("KAVIX.SYS"), expected);
  EXPECT_FALSE(exists("KAVIX.INF"));
  EXPECT_FALSE(screenShows(">>> KAVIX /Update <<<"));
}

TEST_F(CommandLineTest, UpdateInAnyFormAndVersionAboveCurrentIsRewrittenToo) {
  struct Case {
    const char* name;
    const char* option;
    std::uint8_t version;
    bool rewritten;
  };
  const std::vector<Case> cases = {
      {"version 5 with -update", "-update", 5, true},
      {"version 4 with /Update", "/Update", 4, false},
      {"version 0 with /UPDATE", "/UPDATE", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drivertest::resetProgramState();
    std::string bytes = drivertest::nodeSettings();
    bytes[5] = static_cast<char>(c.version);
    dir.write("KAVIX.SYS", bytes);
    testRun().arguments = std::vector<std::string>({c.option});
    // Unattended: the installation set-up asks nothing.
    testRun().options.automaticMode = true;
    applyCommandLine(testRun());
    std::string expected = bytes;
    expected[5] = 4;
    EXPECT_EQ(file("KAVIX.SYS"), c.rewritten ? expected : bytes);
    EXPECT_FALSE(exists("KAVIX.INF"));
  }
}

TEST_F(CommandLineTest, UpdateRefusesACorruptFileLikeTheLoad) {
  std::string bytes = drivertest::nodeSettings();
  bytes[0] = 'z';
  bytes[5] = 3;
  dir.write("KAVIX.SYS", bytes);
  testRun().arguments = std::vector<std::string>({"/UPDATE"});
  scriptKeys({'n'});  // the way out (keep the file aside) refused
  EXPECT_EQ(exitStatusOf([] { applyCommandLine(testRun()); }), 0);
  EXPECT_TRUE(screenShows("¡KAVIX.SYS corrupto!"_cp));
  EXPECT_EQ(file("KAVIX.SYS"), bytes);
}

}  // namespace
}  // namespace kavix
