// The files of a scan: the table of its outputs, and the one check that no two of its files are
// one file on the disk, whatever the names.
#include "reports/scan_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/program_exit.h"
#include "records/system_settings.h"
#include "reports/report_outputs.h"
#include "support/program_state.h"
#include "support/scratch_dir.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using testsupport::ScratchDir;

// Each test starts from a whole-program reset with the three report names set through nameReports,
// and the teardown resets again, so names and report outputs set by one test never reach the next.
class ScanFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::resetWholeProgram();
    // These three default names give the first three rows that OneRowPerOutputTheScanWrites
    // expects.
    nameReports("COSTS.KVX", "FILEO.KVX", "FILEI.KVX");
  }
  void TearDown() override { testsupport::resetWholeProgram(); }

  // Writes the names into the run's settings and then names the report outputs from those same
  // settings, so the outputs and the settings agree; calling it again replaces all three.
  static void nameReports(const char* costs, const char* outbound, const char* inbound) {
    SystemSettings& s = testRun().settings;
    s.costsReportName = costs;
    s.outboundReportName = outbound;
    s.inboundReportName = inbound;
    nameReportOutputs(testRun().settings);
  }

  // The message the check ends the program with; empty when it lets the files pass.
  static std::string clash(const std::vector<ScanFile>& files) {
    // refuseFileClashes ends the program by throwing ProgramExit; a normal return yields an empty
    // string, which is why an empty expected message in the cases means "no clash".
    try {
      refuseFileClashes(files);
    } catch (const ProgramExit& e) {
      // Checked inside the helper so that a wrong status is reported while the message is still
      // returned for comparison.
      EXPECT_EQ(e.status, FileClashStatus);
      return e.message;
    }
    return {};
  }

  // The messages show names resolved to full paths inside the scratch directory, so expected
  // messages are built from this.
  std::string at(const char* name) const { return dir.file(name).string(); }

  ScratchDir dir;
};

// Keeps only each file's description and DOS path, in order, so a whole table can be compared with
// one EXPECT_EQ; the NamedBy field is not compared.
std::vector<std::pair<std::string, std::string>> rows(const std::vector<ScanFile>& files) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const ScanFile& f : files) out.emplace_back(f.what, f.dosPath);
  return out;
}

TEST_F(ScanFilesTest, OneRowPerOutputTheScanWrites) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  // With the defaults, the bill and page take the name MONTHLY beside the costs report, and the
  // export takes the costs report's base name with CSV.
  const Rows all = {{"the costs report", "COSTS.KVX"},
                    {"the outbound calls report", "FILEO.KVX"},
                    {"the inbound calls report", "FILEI.KVX"},
                    {"the monthly bill", "MONTHLY.KVX"},
                    {"the monthly page", "MONTHLY.HTM"},
                    {"the spreadsheet export", "COSTS.CSV"}};
  // Both flags true gives all six rows; both false gives none.
  EXPECT_EQ(rows(scanOutputFiles(testRun().settings, true, true)), all);
  // Results to the screen: nothing is written.
  EXPECT_TRUE(scanOutputFiles(testRun().settings, false, false).empty());

  // The files beside the report keep to its directory; one named like a report is left out.
  nameReports("OUT\\C.KVX", "OUT\\MONTHLY.KVX", "");
  // Worked case: costs "OUT\C.KVX" gives the export "OUT\C.CSV"; the outbound name equals the
  // bill's name "OUT\MONTHLY.KVX", so the bill row is dropped while the page stays; the empty
  // inbound name goes to the console and has no row.
  EXPECT_EQ(rows(scanOutputFiles(testRun().settings, true, true)), (Rows{{"the costs report", "OUT\\C.KVX"},
                                                   {"the outbound calls report", "OUT\\MONTHLY.KVX"},
                                                   {"the monthly page", "OUT\\MONTHLY.HTM"},
                                                   {"the spreadsheet export", "OUT\\C.CSV"}}));

  // A report to a device or the printer has nothing beside it; the printer and the console are
  // no file.
  nameReports("/dev/null", "LPT1", "");
  // "/dev/null" stays as the costs report but gets no bill, page or export; LPT1 and the empty
  // name give no row.
  EXPECT_EQ(rows(scanOutputFiles(testRun().settings, true, true)), (Rows{{"the costs report", "/dev/null"}}));
}

TEST_F(ScanFilesTest, TwoNamesOfOneFileAreRefusedNamingBoth) {
  dir.write("FD.LOG", "log");
  dir.write("KAVIX.SYS", "settings");
  dir.write("KAVIXo.HIS", "history");
  // MONTHLY.KVX is a second name for FD.LOG, so the check must look past the names to the file on
  // the disk.
  std::filesystem::create_symlink("FD.LOG", dir.file("MONTHLY.KVX"));
  std::filesystem::create_hard_link(dir.file("KAVIXo.HIS"), dir.file("COSTS.CSV"));
  // A link whose target NEW.KVX does not exist yet; the check still has to see that both names
  // would reach one file.
  std::filesystem::create_symlink("NEW.KVX", dir.file("DANGLING.KVX"));
  struct Case {
    const char* what;
    std::vector<ScanFile> files;
    std::string message;  // empty: no clash
  };
  const ScanFile log{"the mailer log", "FD.LOG", NamedBy::Program};
  const ScanFile loggedWithL{"the mailer log", "fd.log", NamedBy::CommandLine};
  // Given as an absolute path with a backslash and in lower case, so matching must ignore case and
  // the path's form.
  const ScanFile settingsFile{"the settings file", dir.path().string() + "\\kavix.sys", NamedBy::Program};
  const ScanFile outboundHistory{"the outbound history file", "KAVIXo.HIS", NamedBy::Program};
  // The message's second half follows the first file's NamedBy: links get "both names lead to one
  // file", Settings the Configure advice, CommandLine the /L advice, and Printer the printer
  // advice. The last four cases must pass: devices, printer names, empty names and a printer file
  // named by Printer twice.
  const std::vector<Case> cases = {
      {"a symbolic link at the bill",
       {{"the monthly bill", "MONTHLY.KVX", NamedBy::CostsReport}, log},
       "kavix: the monthly bill " + at("MONTHLY.KVX") + " would be written over the mailer log " + at("FD.LOG") +
           ": both names lead to one file; nothing was written"},
      {"a hard link at the export",
       {{"the spreadsheet export", "COSTS.CSV", NamedBy::CostsReport}, outboundHistory},
       "kavix: the spreadsheet export " + at("COSTS.CSV") + " would be written over the outbound history file " +
           at("KAVIXo.HIS") + ": both names lead to one file; nothing was written"},
      {"a report named after the settings file, in another case and form",
       {{"the costs report", "Kavix.Sys", NamedBy::Settings}, settingsFile},
       "kavix: the costs report would be written over the settings file " + at("KAVIX.SYS") +
           "; give it another name in Configure, System Files"},
      {"the log given with /L names the settings",
       {{"the mailer log", "KAVIX.SYS", NamedBy::CommandLine}, settingsFile},
       "kavix: the mailer log would be written over the settings file " + at("KAVIX.SYS") +
           "; name another log with /L"},
      {"an output named like the log given with /L",
       {{"the monthly bill", "FD.LOG", NamedBy::CostsReport}, loggedWithL},
       "kavix: the monthly bill would be written over the mailer log " + at("FD.LOG") + "; name another log with /L"},
      {"two reports under one name that does not exist yet",
       {{"the costs report", "NEW.KVX", NamedBy::Settings}, {"the outbound calls report", "new.kvx", NamedBy::Settings}},
       "kavix: the costs report would be written over the outbound calls report " + at("new.kvx") +
           "; give it another name in Configure, System Files"},
      {"a settings name over a printer redirection",
       {{"the costs report", "x.prn", NamedBy::Printer}, {"the inbound calls report", "X.PRN", NamedBy::Settings}},
       "kavix: the costs report would be written over the inbound calls report " + at("X.PRN") +
           "; give the printer another name in Configure, System Files"},
      {"a report named like another",
       {{"the costs report", "x.kvx", NamedBy::Program}, {"the inbound calls report", "X.KVX", NamedBy::Settings}},
       "kavix: the costs report would be written over the inbound calls report " + at("X.KVX") +
           "; give the inbound calls report another name in Configure, System Files"},
      {"a link to nothing yet, and the name it leads to",
       {{"the costs report", "DANGLING.KVX", NamedBy::Settings}, {"the outbound calls report", "NEW.KVX", NamedBy::Settings}},
       "kavix: the costs report " + at("DANGLING.KVX") + " would be written over the outbound calls report " +
           at("NEW.KVX") + ": both names lead to one file; nothing was written"},
      {"different files", {{"the costs report", "COSTS.KVX", NamedBy::Settings}, log, settingsFile, outboundHistory}, ""},
      {"two reports to one device",
       {{"the costs report", "/dev/null", NamedBy::Settings}, {"the outbound calls report", "/dev/null", NamedBy::Settings}},
       ""},
      {"the reports sent to a printer file",
       {{"the costs report", "LPT.TXT", NamedBy::Printer}, {"the outbound calls report", "LPT.TXT", NamedBy::Printer}},
       ""},
      {"printer names and empty names",
       {{"the costs report", "LPT1", NamedBy::Settings}, {"the outbound calls report", "lpt1", NamedBy::Settings},
        {"the mailer log", "", NamedBy::CommandLine}, {"the inbound calls report", "", NamedBy::Settings}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clash(c.files), c.message);
  }
  // After every case the log still holds its text: the check only refuses and writes nothing.
  EXPECT_EQ(dir.read("FD.LOG"), "log");
}

}  // namespace
}  // namespace kavix
