// Fuzz entry: one whole automatic scan of a mailer log given as bytes, with the example node's
// settings and destination list, as the driver runs it: settings loaded, list read, costs report
// created, history files started afresh, the log scanned (with the monthly bill and the export),
// the call lists written, the resume point moved on and the costs summary left as netmail. The
// program ending itself (a fatal I/O error, say) is an answer; a crash, a sanitizer report or any
// other exception is a finding.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/call_lists.h"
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
  RunOptions& r = runOptions();
  r.automaticMode = true;  // an unknown system's dialog answers no at once
  // The example node's installation, for the netmail message the call lists leave.
  r.systemSysop = "Marta Soler";
  r.systemAddress = "2:343/41@fidonet";
  installUnknownDestinationDialog();
  loadSettings();
  readDestinationList();
  r.costsReportEnabled = true;
  r.callListsEnabled = true;
  r.rescanLog = false;
  createReportOutput(costsReportOutput());
  openScanHistory();
  scanMailerLog();
  writeCallLists(whereY(), settings().taxPercent, r.reportBackground, r.reportHighlightColour, r.listBackground,
                 r.mailerLogName);
  closeReportOutput(costsReportOutput());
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
  return 0;
}
