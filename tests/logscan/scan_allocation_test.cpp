// The scan reads a log of any length in constant memory: the number of memory allocations made
// during a scan does not grow with the number of lines, on the set-up an unattended run uses
// (report file, history files, direct video, the unknown-destination dialog). Counted by
// replacing the global allocation functions of this test program (they forward to malloc and free
// and count only while a count is running).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "destinations/unknown_destination.h"
#include "scan_test_support.h"

namespace {

using kavix::testsupport::testRun;

bool counting = false;
long allocations = 0;

void* allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kavix {
namespace {

using scantest::ScanTest;

class ScanAllocationTest : public ScanTest {
 protected:
  // Allocations made by scanMailerLog over `copies` copies of a stretch of log that holds every
  // kind of line: costed calls, failures, inbound sessions, transfers, junk. The costs report goes
  // to the file the settings name (Costs.KVX), or with `reportFile` to COSTS.TXT; the monthly
  // bill, the page and the export go beside it.
  long allocationsFor(int copies, bool reportFile = false) {
    restart();
    testRun().settings.english = true;
    testRun().settings.tariffCount = 1;
    testRun().settings.stepPrice = 5;
    tariffAllDay(1);
    scantest::writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
    useDestinations("%The_Big_BBS 10 30\r\n%Sur_Point 2.5 60\r\n%Caller_BBS 0 60\r\n");
    const std::string stretch =
        "----------  Mon 02 Jan 95, FrontDoor 2.12\r\n"
        "= 09:59:58  Begin FrontDoor 2.12 task 1\r\n"
        "\r\n"
        "+ 10:00:05  Calling 2:341/14, The Big BBS\r\n"
        "  10:00:31  Connect 14400/ARQ/V32b\r\n"
        "+ 10:00:34  2:341/14, The Big BBS\r\n"
        "~ 10:00:34  AKA 2:341/14.0@fidonet\r\n"
        "~ 10:00:34  SysOp: Juan Perez of the Very Long Named System\r\n"
        "~ 10:00:34  Using: FrontDoor 2.12 with a long mailer name too\r\n"
        "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS\r\n"
        "* 10:00:58  Rcvd C:\\FD\\IN\\0A1B2C3D.SU1\r\n"
        "  10:00:58  Effic 97% (20480 bytes), 2012 Cps.\r\n"
        "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files\r\n"
        "+ 11:30:00  2:341/30, Caller BBS with a name longer than twenty-five\r\n"
        "~ 11:30:00  SysOp: Pedro Ruiz\r\n"
        "~ 11:30:00  Using: D'Bridge 1.58\r\n"
        "* 11:30:12  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS\r\n"
        "? 11:30:15  Password? none\r\n"
        "+ 11:31:00  Calling 2:341/27, Sur Point\r\n"
        "! 11:31:40  No response\r\n"
        "+ 14:00:00  Calling 2:341/27, Sur Point\r\n"
        "+ 14:00:27  2:341/27, Sur Point\r\n"
        "~ 14:00:27  SysOp: Ana Gil\r\n"
        "~ 14:00:27  Using: BinkleyTerm 2.50\r\n"
        "+ 14:01:40  End of session\r\n"
        "$ 14:01:41  Summary To 2:341/27, 01:40\r\n" +
        std::string(600, 'J') + "\r\n" + std::string("\x1A\0\xFF junk\r\n", 10);
    std::string log;
    for (int i = 0; i < copies; ++i) log += stretch;
    scantest::writeFile(dir_ / "FD.LOG", log);

    // The program's own set-up of an unattended scan: the costs report written to its file, the
    // history files open and taking the records of new calls, the screen written straight into
    // video memory (the settings' default), and the unknown-destination dialog in place (a
    // caller whose name the list lacks opens it once per stretch).
    testRun().options.automaticMode = true;
    testRun().unknownDestination = askDefineDestination;
    EXPECT_TRUE(toolkit().directVideo);
    if (reportFile) {
      reportToFile();
    } else {
      nameReportOutputs(testRun().settings);
      testRun().options.costsReportEnabled = true;
      createReportOutput(costsReportOutput());
    }
    testRun().options.callListsEnabled = true;
    openScanHistory(history_, testRun().options);
    allocations = 0;
    counting = true;
    scanMailerLog(testRun(), history_, totals_);
    counting = false;
    // Everything went where the default set-up sends it: three call lines a stretch in the
    // report; two outbound records (00010002.MO0, 0A1B2C3D.SU1) and one inbound (00020001.PKT)
    // a stretch after the resume record of each history file.
    closeReportOutput(costsReportOutput());
    EXPECT_GT(scantest::readFile(dir_ / (reportFile ? "COSTS.TXT" : "Costs.KVX")).size(),
              static_cast<std::size_t>(copies) * 3 * 70);
    EXPECT_EQ(scantest::readFile(dir_ / "KAVIXo.HIS").size(), static_cast<std::size_t>(1 + 2 * copies) * HistorySlotSize);
    EXPECT_EQ(scantest::readFile(dir_ / "KAVIXi.HIS").size(), static_cast<std::size_t>(1 + copies) * HistorySlotSize);
    return allocations;
  }
};

TEST_F(ScanAllocationTest, AllocationsDoNotGrowWithTheNumberOfLines) {
  allocationsFor(4);  // first use of what lives for the whole run
  const long small = allocationsFor(40);     // about 1,100 lines
  const long large = allocationsFor(400);    // about 11,000 lines
  EXPECT_EQ(large, small) << "the scan allocates memory per line or per call";
  // Three calls a stretch were costed: 1:15, 0:40 and 1:40, 215 seconds.
  EXPECT_EQ(totals_.totalMinutes, 400u * 215 / 60);
}

TEST_F(ScanAllocationTest, TheMonthlyBillThePageAndTheExportKeepNothingPerCall) {
  allocationsFor(4, true);
  const long small = allocationsFor(40, true);
  const long large = allocationsFor(400, true);
  // Ten times the calls; a few texts of the totals may differ by a string or two, since longer
  // figures no longer fit a short string, but nothing is allocated per call.
  EXPECT_LT(std::labs(large - small), 5) << "the costs report, the bill, the page or the export allocates per line or per call";
  EXPECT_TRUE(scantest::fs::exists(dir_ / "MONTHLY.KVX"));
  EXPECT_TRUE(scantest::fs::exists(dir_ / "MONTHLY.HTM"));
  EXPECT_GT(scantest::fs::file_size(dir_ / "COSTS.CSV"), 400u * 3 * 60);
}

}  // namespace
}  // namespace kavix
