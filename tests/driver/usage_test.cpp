// Help and version requests: which argument lists ask for them (and that the DOS options and a
// log's name never do), and a usage text that tells the truth about the program's exit statuses.
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/configuration_check.h"
#include "driver/program_driver.h"
#include "driver/settings_file.h"
#include "platform/pc/ctrl_break.h"
#include "platform/pc/dos_files.h"
#include "platform/host/host.h"
#include "platform/pc/keyboard.h"
#include "platform/host/terminal.h"
#include "records/version.h"
#include "reports/scan_files.h"

namespace kavix {
namespace {

TEST(Usage, ShouldFindTheRequestOnlyWhereItIsNoDosOptionOrLogName) {
  using R = InformationRequest;
  struct Case {
    std::vector<std::string> arguments;
    R expected;
  };
  const std::vector<Case> cases = {
      {{}, R::None},
      {{"--help"}, R::Help},
      {{"-h"}, R::Help},
      {{"-H"}, R::Help},
      {{"/?"}, R::Help},
      {{"-?"}, R::Help},
      {{"--HELP"}, R::Help},
      {{"--version"}, R::Version},
      {{"--Version"}, R::Version},
      {{"--check"}, R::Check},
      {{"--CHECK"}, R::Check},
      {{"/A", "--check"}, R::Check},
      {{"/L", "--check"}, R::None},
      {{"--chek"}, R::None},
      {{"/CHECK"}, R::None},
      // Anywhere on the line; the first request decides.
      {{"/A", "/M", "--help"}, R::Help},
      {{"--version", "--help"}, R::Version},
      {{"-?", "--version"}, R::Help},
      // Every DOS option in both forms is left to the DOS command line.
      {{"/A", "-a", "/B", "-b", "/D", "-d", "/E", "-e", "/I", "-i", "/S", "-s", "/R", "-r", "/M",
        "-m", "/UPDATE", "-update"},
       R::None},
      {{"/L", "FD.LOG", "-L", "fd.log"}, R::None},
      // The argument after /L is the log's name, even when it reads like a request.
      {{"/L", "-h"}, R::None},
      {{"-l", "--version"}, R::None},
      {{"/L", "/?", "-h"}, R::Help},
      // /L read as the log's name is still /L for the argument after it (as the DOS loop does).
      {{"/L", "/L", "--help"}, R::None},
      // Near misses are no requests.
      {{"-help"}, R::None},
      {{"--help=all"}, R::None},
      {{"/h"}, R::None},
      {{"/H"}, R::None},
      {{"?"}, R::None},
      {{"-V"}, R::None},
      {{"--versions"}, R::None},
      {{"/?x"}, R::None},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(informationRequest(c.arguments), c.expected);
  }
}

TEST(Usage, ShouldNameEveryExitStatusTheProgramCanEndWith) {
  const std::string text = usageText();
  const int statuses[] = {0,
                          CheckDoubtsStatus,
                          FileClashStatus,
                          NodeBusyStatus,
                          SettingsUnusableStatus,
                          IoFileNotFound,
                          IoPathNotFound,
                          IoAccessDenied,
                          IoDiskReadError,
                          IoDiskWriteError,
                          IoFileNotOpen,
                          IoDeviceWriteFault,
                          TerminalTooSmallStatus,
                          InputEndedStatus,
                          UnexpectedErrorStatus,
                          BreakStatus};
  const std::size_t section = text.find("Exit status:\n");
  ASSERT_NE(section, std::string::npos);
  const std::string statusPart = text.substr(section);
  for (int status : statuses) {
    SCOPED_TRACE(status);
    // The number stands alone: at the start of an entry, or after a comma or a semicolon.
    const std::string number = std::to_string(status);
    bool found = false;
    for (const std::string before : {"\n  ", ", ", "; "}) {
      for (const char after : {' ', ','}) {
        if (statusPart.find(before + number + after) != std::string::npos) found = true;
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(Usage, ShouldListTheOptionsTheEnvironmentAndTheFiles) {
  const std::string text = usageText();
  const char* expected[] = {"/A ", "/L name", "/R ", "/I ", "/E ", "/M ", "/B ", "/D ", "/S ",
                            "/UPDATE", "--help", "-h", "/?", "-?", "--version", "--check",
                            "\"-\" works as well as \"/\"", "\n  FD ", "\n  KAVIX_NETMAIL ",
                            "\n  TERM ", "KAVIX.SYS", "KAVIX.CFG", "KAVIX.INF", "FD.LOG",
                            "KAVIXi.HIS", "KAVIXo.HIS", "Costs.KVX", "FileO.KVX", "FileI.KVX",
                            "MONTHLY.KVX", "MONTHLY.HTM", "Costs.CSV"};
  for (const char* piece : expected) {
    SCOPED_TRACE(piece);
    EXPECT_NE(text.find(piece), std::string::npos);
  }
  // Plain ASCII in lines that fit an 80-column terminal, ending with a line end.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 79u);
    for (const char ch : line) {
      EXPECT_TRUE(ch >= 0x20 && ch < 0x7f);
    }
  }
}

TEST(Usage, ShouldShowTheProgramsVersionAndEdition) {
  const std::string text = versionText();
  EXPECT_EQ(text.substr(0, text.find('\n')), "kavix " + std::string(KavixVersion) + " (Linux edition)");
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace kavix
