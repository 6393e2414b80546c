// Fuzz entry: one whole automatic scan of a mailer log given as bytes, with the example node's
// settings and destination list, as the driver runs it: settings loaded, list read, costs report
// created, history files started afresh, the log scanned (with the monthly bill and the export),
// the call lists written, the resume point moved on and the costs summary left as netmail. The
// program ending itself (a fatal I/O error, say) is an answer; a crash, a sanitizer report or any
// other exception is a finding, and so is a control byte from the log in a report.
#include <cstddef>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "logscan/report_body.h"
#include "reports/call_lists.h"
#include "destinations/destination_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace kavix;
namespace fs = std::filesystem;

std::string readNodeFile(const char* name) {
  std::ifstream in(std::string(KAVIX_FUZZ_NODE_DIR) + "/" + name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::fprintf(stderr, "kavix fuzz: cannot read %s/%s\n", KAVIX_FUZZ_NODE_DIR, name);
    std::abort();
  }
  return bytes;
}

void runScan() {
  RunRecord run;
  RunOptions& r = run.options;
  r.automaticMode = true;  // an unknown system's dialog answers no at once
  // The example node's installation, for the netmail message the call lists leave.
  r.systemSysop = "Marta Soler";
  r.systemAddress = "2:343/41@fidonet";
  run.unknownDestination = askDefineDestination;
  loadSettings(run);
  readDestinationList(run.destinations, run.settings);
  r.costsReportEnabled = true;
  r.callListsEnabled = true;
  r.rescanLog = false;
  createReportOutput(costsReportOutput());
  ScanHistory history;
  openScanHistory(history, r);
  ScanTotals totals;
  scanMailerLog(run, history, totals);
  writeCallLists({.cursorRow = whereY(),
                  .taxPercent = run.settings.taxPercent,
                  .chargeTotal = totals.grandTotal,
                  .reportBackground = r.reportBackground,
                  .reportHighlightColour = r.reportHighlightColour,
                  .listBackground = r.listBackground,
                  .mailerLogName = r.mailerLogName},
                 {run.settings, r, run.destinations, totals.destinations});
  closeReportOutput(costsReportOutput());
}

// No control byte from the log reaches a report: the reports (costs report, call lists, monthly
// bill, export) hold no byte below 32 or 127 but the program's own CR, LF and form feed.
void checkReports() {
  for (const auto& entry : fs::directory_iterator(fuzz::scratchDirectory())) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!entry.is_regular_file() || (ext != ".KVX" && ext != ".CSV")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if ((c < 32 && c != '\r' && c != '\n' && c != '\f') || c == 127) {
        std::fprintf(stderr, "report %s holds the control byte %d at offset %zu:", entry.path().filename().c_str(), c, i);
        const std::size_t from = i >= 60 ? i - 60 : 0;
        for (std::size_t j = from; j < std::min(bytes.size(), i + 20); ++j) {
          const auto b = static_cast<unsigned char>(bytes[j]);
          if (b >= 32 && b < 127) std::fputc(b, stderr);
          else std::fprintf(stderr, "\\x%02X", b);
        }
        std::fputc('\n', stderr);
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string settingsBytes = readNodeFile("KAVIX.SYS");
  static const std::string listBytes = readNodeFile("KAVIX.CFG");
  fuzz::resetModules();
  fuzz::clearScratch();
  fuzz::writeBytes("KAVIX.SYS", settingsBytes);
  fuzz::writeBytes("KAVIX.CFG", listBytes);
  fuzz::writeBytes("FD.LOG", fuzz::asText(data, size));
  // A fresh netmail directory: the costs summary goes there as a message.
  static const std::string netmail = (fuzz::scratchDirectory() / "netmail").string();
  fs::create_directory(netmail);
  setenv("KAVIX_NETMAIL", netmail.c_str(), 1);
  try {
    runScan();
  } catch (const ProgramExit& e) {
    fuzz::programEnded(e);
  }
  fuzz::resetModules();
  checkReports();
  return 0;
}
