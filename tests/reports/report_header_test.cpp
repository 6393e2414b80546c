// The opening of a scan: the Step #1 frame, the banner of the costs report, the destination
// summary, the Step #2 message and the Enter pause, and the test write that turns an output that
// takes nothing into "Device Write Fault".
#include "reports/report_header.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video_memory.h"
#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "screen/screen_output.h"
#include "services/mailer_log_services.h"
#include "support/env_override.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/scratch_program.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using testsupport::exitStatusOf;
using testsupport::PathOverride;
using testsupport::resetProgramState;
using testsupport::ScratchProgramTest;
using testsupport::screenShows;

// The scan's opening runs in a scratch directory that FD names, on settings in English.
class ReportHeaderTest : public ScratchProgramTest {
 protected:
  void SetUp() override {
    ScratchProgramTest::SetUp();
    testRun().settings.english = true;
    testRun().settings.systemName = "Test Node";
  }

  // The costs report to a file, enabled, created as the driver does.
  void openCostsFile() {
    nameReportOutput(costsReportOutput(), "COSTS.KVX");
    testRun().options.costsReportEnabled = true;
    createReportOutput(costsReportOutput());
  }

  std::string closedCostsFile() {
    closeReportOutput(costsReportOutput());
    return file("COSTS.KVX");
  }
};

// Columns 3..79 of a row (the work window's width), without trailing spaces.
std::string windowRow(int row) {
  std::string text = screenRowText(row).substr(2, 77);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST_F(ReportHeaderTest, BannerLinesHaveTheirWidths) {
  const std::string name32(32, 'N');
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    const std::vector<std::size_t> widths = {74, 75, 75, english ? 75u : 76u, 75, 75, 75, 75, 75};
    for (int i = 0; i < BannerLineCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(bannerLine(i, english, name32, "Juan Perez", "2:341/14").size(), widths[i]);
    }
  }
  // Every framed line starts and ends with "|" or "+".
  for (int i : {1, 2, 3, 4}) {
    const std::string line = bannerLine(i, true, "", "", "");
    EXPECT_EQ(line.front(), '|');
    EXPECT_EQ(line.back(), '|');
  }
}

TEST_F(ReportHeaderTest, ReportBeginsWithAnEmptyLineAndTheBanner) {
  struct Case {
    const char* name;
    bool english;
    std::string title;
    std::string reportOn;
    std::string address;
  };
  const std::vector<Case> cases = {
      {"English", true, "|                         COSTs report & Calls list.                      |",
       "       Report on  :", "       Address    :"},
      {"Spanish", false, "|                 Informe de COSTes. - Relación de LLamadas.              | "_cp,
       "       Informe en :", "       Dirección  :"_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    testRun().settings.english = c.english;
    // A name of the full 32 characters fills the labelled field exactly.
    testRun().settings.systemName = "Node with a name of 32 character";
    testRun().options.systemSysop = "Juan Perez";
    testRun().options.systemAddress = "";
    openCostsFile();

    writeReportHeader(testRun().settings, testRun().options);

    const std::string frame = "|" + std::string(73, ' ') + "|";
    std::string expected = "\r\n";
    expected += "   +===========================| K a v i x  v1.14 |=========================+\r\n";
    expected += "  " + frame + "\r\n";
    expected += "  |         Kavix for Linux  -  (c) 1992-2026 the Kavix developers          |\r\n";
    expected += "  " + c.title + "\r\n";
    expected += "  " + frame + "\r\n";
    expected += "  +" + std::string(73, '=') + "+\r\n";
    expected += "  " + std::string(12, ' ') + c.reportOn + "Node with a name of 32 character" + std::string(12, ' ') + "\r\n";
    expected += "  " + std::string(12, ' ') + "       SysOp      :Juan Perez" + std::string(22 + 12, ' ') + "\r\n";
    expected += "  " + std::string(12, ' ') + c.address + std::string(32 + 12, ' ') + "\r\n";
    expected += "\r\n\r\n";
    EXPECT_EQ(closedCostsFile(), expected);
  }
}

TEST_F(ReportHeaderTest, StepOneScreenFrameAndMessages) {
  const RunOptions& r = testRun().options;
  openCostsFile();
  showStepOneSummary(testRun().settings, testRun().options, testRun().destinations);

  // The frame with its shadows.
  EXPECT_EQ(cellChar(2, 1), 0xDA);
  EXPECT_EQ(cellChar(80, 22), 0xD9);
  EXPECT_EQ(cellAttr(2, 1), 0x0F);
  EXPECT_EQ(cellChar(1, 4), 177);
  EXPECT_EQ(cellAttr(1, 4), 0x08);
  EXPECT_EQ(cellChar(1, 23), 177);
  EXPECT_EQ(cellChar(72, 23), 177);
  EXPECT_EQ(cellAttr(72, 23), 0x08);
  EXPECT_EQ(cellChar(73, 23), ' ');
  EXPECT_EQ(toolkit().growDelayMs, 0);

  // The work window: Step #1 on its second row, in the report colours.
  EXPECT_EQ(windowRow(3), std::string(14, ' ') + "- Step #1: Reading Configuration file Kavix.CFG:");
  EXPECT_EQ(cellAttr(20, 3), makeAttr(r.reportTextColour, r.reportBackground));
  EXPECT_TRUE(screenShows("Report created by K a v i x  v1.14"));
  EXPECT_TRUE(screenShows("- Step #2: Reading the FrontDoor LOG file..."));
  // The window is left for the scan, the colour at the highlight.
  EXPECT_EQ(console().windowMin.col, 2);
  EXPECT_EQ(console().windowMin.row, 1);
  EXPECT_EQ(console().windowMax.col, 78);
  EXPECT_EQ(console().windowMax.row, 20);
  EXPECT_EQ(console().textAttr & 0x0F, r.reportHighlightColour);
}

// The line under "Report created by" is the authorship notice, in the language of the run.
TEST_F(ReportHeaderTest, StepOneNoticeLineInTheRunsLanguage) {
  struct Case {
    bool english;
    std::string created;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {true, "Report created by K a v i x  v1.14", "Kavix for Linux  -  (c) 1992-2026 the Kavix developers"},
      {false, "Informe creado por K a v i x  v1.14", "Kavix para Linux  -  (c) 1992-2026 los autores de Kavix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.created);
    resetProgramState();
    testRun().settings.english = c.english;
    testRun().options.automaticMode = true;
    showStepOneSummary(testRun().settings, testRun().options, testRun().destinations);
    int createdRow = 0;
    for (int row = 1; row <= 25 && createdRow == 0; ++row)
      if (windowRow(row).find(c.created) != std::string::npos) createdRow = row;
    ASSERT_NE(createdRow, 0);
    std::string notice = windowRow(createdRow + 1);
    notice.erase(0, notice.find_first_not_of(' '));
    EXPECT_EQ(notice, c.notice);
    EXPECT_EQ(notice, authorshipNotice(c.english));
  }
}

TEST_F(ReportHeaderTest, DestinationSummaryNumbersRightAlignedInThree) {
  DestinationList& list = testRun().destinations;
  list.count = 12;
  for (int i = 1; i <= 12; ++i) list.names[i] = "System " + std::to_string(i);
  openCostsFile();
  showStepOneSummary(testRun().settings, testRun().options, testRun().destinations);
  // The window scrolls as it fills; the last entries are still on the screen.
  EXPECT_TRUE(screenShows("     * System  Nº  9: System 9"_cp));
  EXPECT_TRUE(screenShows("     * System  Nº 10: System 10"_cp));
  EXPECT_TRUE(screenShows("     * System  Nº 12: System 12"_cp));
}

TEST_F(ReportHeaderTest, EmptyListShowsNoSystemLines) {
  openCostsFile();
  showStepOneSummary(testRun().settings, testRun().options, testRun().destinations);
  // Step #1 on row 3, then two empty lines, then the dashes.
  EXPECT_EQ(windowRow(4), "");
  EXPECT_EQ(windowRow(5), "");
  EXPECT_EQ(windowRow(6), "    " + std::string(67, '-'));
}

TEST_F(ReportHeaderTest, ScreenOnlyWritesNoReportAndPausesForEnter) {
  struct Case {
    const char* name;
    bool directVideo;
    bool promptStays;
  };
  const std::vector<Case> cases = {
      {"video memory: the prompt goes", true, false},
      {"video BIOS: the typed line goes, the prompt stays", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    setDirectVideo(testRun().settings, c.directVideo);
    testRun().settings.english = false;
    nameReportOutput(costsReportOutput(), "COSTS.KVX");
    testRun().options.costsReportEnabled = false;
    scriptKeys(keys("qz\bXq\r"));

    showStepOneSummary(testRun().settings, testRun().options, testRun().destinations);

    EXPECT_EQ(scriptedKeysLeft(), 0u);
    EXPECT_FALSE(exists("COSTS.KVX"));
    EXPECT_EQ(dir.entryCount(), 0u);
    EXPECT_TRUE(screenShows("- Paso #2: Leyendo el LOG del FrontDoor..."));
    EXPECT_EQ(screenShows("Pulse ENTER"), c.promptStays);
    // The typed text was echoed and then cleared.
    EXPECT_FALSE(screenShows("qXq"));
    EXPECT_FALSE(screenShows("qz"));
  }
}

TEST_F(ReportHeaderTest, NoEnterPauseWhenUnattended) {
  testRun().options.costsReportEnabled = false;
  testRun().options.automaticMode = true;
  showStepOneSummary(testRun().settings, testRun().options, testRun().destinations);
  EXPECT_FALSE(screenShows("Press ENTER"));
}

TEST_F(ReportHeaderTest, AnOutputThatTakesNothingIsADeviceWriteFault) {
  struct Case {
    const char* name;
    bool english;
    bool automatic;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"English, a key ends it", true, false, "      Device Write Fault"},
      {"Spanish, a key ends it", false, false, "      Error de escritura"},
      {"unattended: no key is waited for", true, true, "      Device Write Fault"},
  };
  // No print spooler on the PATH: the printer cannot take the first write.
  PathOverride path(dir.path().string() + "/no-such-dir");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    testRun().settings.english = c.english;
    testRun().options.automaticMode = c.automatic;
    nameReportOutput(costsReportOutput(), "Lpt1");
    testRun().options.costsReportEnabled = true;
    createReportOutput(costsReportOutput());
    scriptKeys(c.automatic ? std::vector<std::uint16_t>{} : keys("x"));

    EXPECT_EQ(exitStatusOf([] { showStepOneSummary(testRun().settings, testRun().options, testRun().destinations); }), 0);

    EXPECT_EQ(scriptedKeysLeft(), 0u);
    EXPECT_TRUE(screenShows(c.message));
    // The message stands after an empty line below Step #1's own empty line.
    EXPECT_EQ(windowRow(5), "");
    EXPECT_EQ(windowRow(6), c.message);
    EXPECT_EQ(costsReportOutput().pendingError, 0);
    EXPECT_FALSE(screenShows("Step #2"));
    // Nothing was written as a file either.
    EXPECT_EQ(dir.entryCount(), 0u);
  }
}

TEST_F(ReportHeaderTest, CentredToFilePadsByByteArithmetic) {
  struct Case {
    const char* name;
    std::size_t length;
    std::uint8_t width;
    std::size_t pad;
  };
  const std::vector<Case> cases = {
      {"74 in 80", 74, 80, 3},
      {"75 in 80", 75, 80, 2},
      {"as wide as the field", 80, 80, 0},
      {"longer than the field wraps round", 85, 80, 125},
      {"empty", 0, 80, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openCostsFile();
    const std::string text(c.length, 'x');
    writeCenteredToFile(costsReportOutput(), text, c.width);
    EXPECT_EQ(closedCostsFile(), std::string(c.pad, ' ') + text + "\r\n");
  }
}

TEST_F(ReportHeaderTest, CentredToFileDropsALineWhoseSpacesFail) {
  // A printer that takes nothing: the line is dropped and the failure forgotten.
  ReportOutput& printer = costsReportOutput();
  nameReportOutput(printer, "LPT1");
  writeCenteredToFile(printer, "text", 80);
  EXPECT_EQ(printer.pendingError, 0);
  // A file's failure is never forgotten: it stays pending for the next checked write.
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "COSTS.KVX");
  writeCenteredToFile(out, "text", 80);
  EXPECT_NE(out.pendingError, 0);
  clearPendingError(out);
  // Without leading spaces the text's own failure stays pending for the next checked write.
  writeCenteredToFile(out, std::string(80, 'x'), 80);
  EXPECT_NE(out.pendingError, 0);
}

}  // namespace
}  // namespace kavix
