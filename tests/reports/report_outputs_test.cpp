// The report outputs: files through a buffer, the console for an empty name, checked
// writes and the test write that reports its failure.
#include "reports/report_outputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/system_settings.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/display.h"
#include "platform/pc/dos_files.h"
#include "reports/report_header.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"
#include "support/program_run.h"
#include "support/program_state.h"
#include "support/scratch_dir.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using testsupport::exitStatusOf;
using testsupport::ScratchDir;
using namespace std::string_literals;

// A device that takes nothing: every write fails (ENOSPC).
constexpr char FullDevice[] = "/dev/full";

class ReportOutputsTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::resetWholeProgram(); }
  void TearDown() override { resetReportOutputs(); }

  ScratchDir dir;
};

TEST_F(ReportOutputsTest, PrinterNamesAreKnownInAnyCase) {
  struct Case {
    const char* name;
    bool printer;
  };
  const std::vector<Case> cases = {{"PRN", true},      {"prn", true},        {"Lpt1", true},  {"LPT2", true},
                                   {"lpt3:", true},    {"LPT4", false},      {"LPT", false},  {"", false},
                                   {"Costs.KVX", false}, {"C:\\PRN", false}, {"lpt1.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isPrinterName(c.name), c.printer);
  }
}

TEST_F(ReportOutputsTest, OutputsAreNamedAfterTheSettings) {
  testRun().settings.costsReportName = "C.KVX";
  testRun().settings.outboundReportName = "";
  testRun().settings.inboundReportName = "lpt2";
  nameReportOutputs(testRun().settings);
  EXPECT_EQ(costsReportOutput().name, "C.KVX");
  EXPECT_EQ(costsReportOutput().target, ReportTarget::File);
  EXPECT_EQ(outboundReportOutput().name, "");
  EXPECT_EQ(outboundReportOutput().target, ReportTarget::Console);
  EXPECT_EQ(inboundReportOutput().name, "lpt2");
  EXPECT_EQ(inboundReportOutput().target, ReportTarget::Printer);
}

TEST_F(ReportOutputsTest, AFileIsCreatedAfreshAndWrittenThroughAFullBuffer) {
  dir.write("REPORT.KVX", "old contents that must go");
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "report.kvx");  // found without regard to case
  createReportOutput(out);
  // The new report is written beside the old one, which stays whole until the new one is done.
  const std::string writing = out.file.writingPath();
  ASSERT_NE(writing, out.file.path());
  EXPECT_EQ(dir.read(writing), "");
  EXPECT_EQ(dir.read("REPORT.KVX"), "old contents that must go");

  // What the report has handed on to its file (which writes it behind), brought out to be seen.
  auto handedOn = [&] {
    out.file.flush();
    return dir.read(writing).size();
  };
  // The file is written behind: the buffer's whole blocks go once it holds three.
  ASSERT_TRUE(out.file.writesBehind());
  const std::size_t n = ReportBufferSize, h = ReportBehindHandOnSize;
  writeReport(out, std::string(h - 24, 'a'));
  EXPECT_EQ(handedOn(), 0u);  // still in the buffer
  writeReportLine(out, std::string(30, 'b'));
  EXPECT_EQ(handedOn(), h);  // h + 8 bytes so far: its whole blocks handed on
  writeReport(out, std::string(2 * h - 1000, 'c'));
  EXPECT_EQ(handedOn(), (3 * h - 992) / n * n);  // the whole blocks of 3h - 992 bytes
  closeReportOutput(out);

  const std::string expected = std::string(h - 24, 'a') + std::string(30, 'b') + "\r\n" + std::string(2 * h - 1000, 'c');
  EXPECT_EQ(dir.read("REPORT.KVX"), expected);
  EXPECT_EQ(dir.entryCount(), 1u);  // no temporary file left beside it
  EXPECT_FALSE(out.open);
  closeReportOutput(out);  // closing a closed output does nothing
}

TEST_F(ReportOutputsTest, AReportLeftUnfinishedKeepsTheOldOneWhole) {
  // The program can end in the middle of a scan (a missing log, a fatal error): the previous
  // report must survive, and no half-written one may be left.
  dir.write("COSTS.KVX", "last night's report");
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "Costs.KVX");
  createReportOutput(out);
  writeReport(out, std::string(5000, 'x'));
  resetReportOutputs();  // what the end of the program does to an output still open
  EXPECT_EQ(dir.read("COSTS.KVX"), "last night's report");
  EXPECT_EQ(dir.entryCount(), 1u);
}

TEST_F(ReportOutputsTest, AnOutputWithoutANameWritesToTheConsole) {
  ReportOutput& out = inboundReportOutput();
  nameReportOutput(out, "");
  createReportOutput(out);
  writeReportLine(out, "First line");
  writeReport(out, "Second ");
  EXPECT_TRUE(tryWrite(out, "line"));
  closeReportOutput(out);
  EXPECT_EQ(screenRowText(1).substr(0, 10), "First line");
  EXPECT_EQ(screenRowText(2).substr(0, 11), "Second line");
  EXPECT_EQ(dir.entryCount(), 0u);
}

TEST_F(ReportOutputsTest, TryWriteAnswersAFailureAndKeepsItPending) {
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, FullDevice);
  createReportOutput(out);
  EXPECT_FALSE(tryWrite(out, "\r\n"));
  EXPECT_NE(out.pendingError, 0);
  EXPECT_FALSE(tryWrite(out, "more"));  // nothing more is taken while the failure is pending
  EXPECT_EQ(exitStatusOf([&] { writeReport(out, "x"); }), IoDiskWriteError);
}

TEST_F(ReportOutputsTest, AClearedFailureIsForgotten) {
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, FullDevice);
  createReportOutput(out);
  EXPECT_FALSE(tryWrite(out, " "));
  clearPendingError(out);
  EXPECT_EQ(out.pendingError, 0);
  writeReport(out, "buffered");  // not handed on yet: no failure
  // Closing hands the buffer on, which fails.
  EXPECT_EQ(exitStatusOf([&] { closeReportOutput(out); }), IoDiskWriteError);
}

TEST_F(ReportOutputsTest, TryWriteToAWritableFileSucceedsAtOnce) {
  ReportOutput& out = outboundReportOutput();
  nameReportOutput(out, "FileO.KVX");
  createReportOutput(out);
  writeReport(out, "buffered ");
  EXPECT_TRUE(tryWrite(out, "\r\n"));
  EXPECT_EQ(dir.read(out.file.writingPath()), "buffered \r\n");
  closeReportOutput(out);
}

TEST_F(ReportOutputsTest, ControlBytesFromTheLogReachAFileAsQuestionMarks) {
  // Every byte below 32, and 127, in report text is written as "?"; the program's own line and
  // page ends stay. The console keeps every byte (the screen shows each as its glyph).
  const std::string hostile = "2:341/14\x1B[2J\x07\t\r\n\f\x1A\x7F\0end"s;
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "COSTS.KVX");
  createReportOutput(out);
  writeReportLine(out, hostile);
  writeReport(out, hostile);
  writeReportBreaks(out, "\r\n\f\x07");
  EXPECT_TRUE(tryWrite(out, "\r\n\x1B"));
  writeCenteredToFile(out, "\x1B[5m", 8);
  const std::string shown = "2:341/14?[2J????????end";
  EXPECT_EQ(dir.read(out.file.writingPath()),
            shown + "\r\n" + shown + "\r\n\f?" + "\r\n?" + "  ?[5m\r\n");
  closeReportOutput(out);
  EXPECT_EQ(reportSafeText("a\x1B" "b\x7F"), "a?b?");
}

// Every byte at every place of texts short and long (shorter than one vector, a few vectors and
// some bytes more): a control byte as "?" in report text; in the program's breaks CR, LF and form
// feed as they are.
TEST_F(ReportOutputsTest, EveryControlByteAtEveryPlaceIsMadeSafe) {
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "COSTS.KVX");
  createReportOutput(out);
  std::string expected;
  auto safe = [](unsigned char c, bool keepBreaks) {
    if (keepBreaks && (c == '\r' || c == '\n' || c == '\f')) return static_cast<char>(c);
    return c < 32 || c == 127 ? '?' : static_cast<char>(c);
  };
  for (std::size_t length = 1; length <= 50; ++length) {
    for (int first = 0; first < 256; first += 7) {
      std::string text(length, 'x');
      for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((first + 37 * i) % 256);
      const bool keepBreaks = first % 2 == 1;
      // Every way in: copied from the text, or made safe where it was written into the buffer.
      const bool inPlace = !keepBreaks && first % 3 != 0 && first % 4 == 0;
      if (keepBreaks) {
        writeReportBreaks(out, text);
      } else if (first % 3 == 0) {
        writeReportLine(out, text);
      } else if (inPlace) {
        TextWriter line = reportTextWriter(out, length);
        writeText(line, text);
        endReportLine(out, line);
      } else {
        writeReport(out, text);
      }
      for (const char c : text) expected.push_back(safe(static_cast<unsigned char>(c), keepBreaks));
      if (!keepBreaks && (first % 3 == 0 || inPlace)) expected += "\r\n";
    }
  }
  closeReportOutput(out);
  EXPECT_EQ(dir.read("COSTS.KVX"), expected);
}

// A line written straight into the buffer goes out as writeReportLine would write it: control
// bytes as "?" in a file (kept on the console), CR LF after it, the room it did not use dropped,
// and full buffers handed on as they fill.
TEST_F(ReportOutputsTest, ALineWrittenIntoTheBufferIsWrittenAsWriteReportLineWritesIt) {
  const std::string hostile = "2:341/14\x1B[2J\x07\t\r\n\f\x1A\x7F\0end"s;
  auto writeInto = [](ReportOutput& out, std::string_view text, std::size_t room) {
    TextWriter line = reportTextWriter(out, room);
    writeText(line, text);
    endReportLine(out, line);
  };
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "COSTS.KVX");
  createReportOutput(out);
  writeReport(out, std::string(ReportBehindHandOnSize - 10, 'a'));
  writeInto(out, hostile, 200);
  out.file.flush();  // what the file writes behind brought out to be seen
  EXPECT_EQ(dir.read(out.file.writingPath()).size(), ReportBehindHandOnSize);  // the full blocks are handed on
  writeInto(out, "cut here", 3);  // what does not fit the room is cut
  writeInto(out, "", 10);
  writeReportLine(out, "after");
  closeReportOutput(out);
  EXPECT_EQ(dir.read("COSTS.KVX"), std::string(ReportBehindHandOnSize - 10, 'a') + "2:341/14?[2J????????end\r\n" +
                                       "cut\r\n\r\nafter\r\n");

  ReportOutput& console = inboundReportOutput();
  nameReportOutput(console, "");
  createReportOutput(console);
  writeInto(console, "First\x01line", 40);
  writeInto(console, "Second line", 40);
  closeReportOutput(console);
  EXPECT_EQ(screenRowText(1).substr(0, 10), "First\x01line");
  EXPECT_EQ(screenRowText(2).substr(0, 11), "Second line");
}

TEST_F(ReportOutputsTest, FailuresOfCheckedOperationsAreTheFatalIoError) {
  struct Case {
    const char* name;
    void (*body)(ReportOutput&);
  };
  const std::vector<Case> cases = {
      {"create in a missing directory",
       [](ReportOutput& out) {
         nameReportOutput(out, "no-such-dir\\R.KVX");
         createReportOutput(out);
       }},
      {"write to an output never created", [](ReportOutput& out) { writeReport(out, "x"); }},
      {"a full buffer on a full device",
       [](ReportOutput& out) {
         nameReportOutput(out, FullDevice);
         createReportOutput(out);
         writeReport(out, std::string(ReportBufferSize + 1000, 'x'));
       }},
      {"flush on a full device",
       [](ReportOutput& out) {
         nameReportOutput(out, FullDevice);
         createReportOutput(out);
         writeReport(out, "x");
         flushReportOutput(out);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetReportOutputs();
    const int status = exitStatusOf([&] { c.body(costsReportOutput()); });
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
  }
  EXPECT_FALSE(dir.exists("no-such-dir"));
}

TEST_F(ReportOutputsTest, CreatingAgainStartsTheFileAfresh) {
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "Costs.KVX");
  createReportOutput(out);
  writeReport(out, "first scan");
  createReportOutput(out);  // the open output is closed (its buffer written) and truncated
  writeReport(out, "second");
  closeReportOutput(out);
  EXPECT_EQ(dir.read("Costs.KVX"), "second");
}

// A print spooler of our own on the PATH for the printer tests.
class ReportPrinterTest : public ReportOutputsTest {
 protected:
  void SetUp() override {
    ReportOutputsTest::SetUp();
    if (const char* path = ::getenv("PATH")) oldPath_ = path;
    std::filesystem::create_directory(dir.file("bin"));
    ::setenv("PATH", dir.file("bin").c_str(), 1);
  }
  void TearDown() override {
    resetReportOutputs();
    ::setenv("PATH", oldPath_.c_str(), 1);
    ReportOutputsTest::TearDown();
  }
  // An `lp` that keeps the job it receives in the file "job".
  void installSpooler() const {
    const auto lp = dir.file("bin/lp");
    dir.write("bin/lp", "#!/bin/sh\n/bin/cat > '" + dir.file("job").string() + "'\n");
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
  }

 private:
  std::string oldPath_;
};

TEST_F(ReportPrinterTest, APrinterNameSendsTheReportToTheSpooler) {
  installSpooler();
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "lpt1");
  createReportOutput(out);
  EXPECT_TRUE(tryWrite(out, "\r\n"));
  writeReportLine(out, "Costs report");
  closeReportOutput(out);
  EXPECT_EQ(dir.read("job"), "\r\nCosts report\r\n");
  EXPECT_FALSE(dir.exists("lpt1"));
  EXPECT_FALSE(dir.exists("LPT1"));
}

TEST_F(ReportPrinterTest, WithoutASpoolerTheTestWriteFails) {
  ReportOutput& out = costsReportOutput();
  nameReportOutput(out, "PRN");
  createReportOutput(out);
  EXPECT_FALSE(tryWrite(out, "\r\n"));
  clearPendingError(out);
  EXPECT_EQ(exitStatusOf([&] { writeReport(out, "x"); }), IoDeviceWriteFault);
}

}  // namespace
}  // namespace kavix
