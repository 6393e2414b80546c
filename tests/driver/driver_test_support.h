// In-process runs of the program's code: a fixture that puts every module back to its start-up
// state in a scratch directory that FD names, with helpers to lay out a node (settings, list,
// log), run code that may end the program, and look at the screen and the files.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "records/destination_list.h"
#include "driver/command_line.h"
#include "driver/program_driver.h"
#include "records/run_options.h"
#include "logscan/scan_history.h"
#include "driver/settings_file.h"
#include "logscan/call_cost.h"
#include "logscan/log_scan.h"
#include "logscan/report_body.h"
#include "records/scan_state.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/ctrl_break.h"
#include "platform/pc/display.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"
#include "reports/call_lists.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "services/mailer_log_services.h"
#include "support/program_run.h"
#include "support/program_state.h"
#include "support/scratch_dir.h"
#include "support/scratch_program.h"

namespace kavix::drivertest {

using testsupport::exitStatusOf;
using testsupport::ScratchDir;
using testsupport::screenShows;

using testsupport::resetProgramState;

// A settings file: English unless told otherwise, the report names given, one tariff covering
// every hour of every day, step price 5, no tax.
inline std::string nodeSettings(bool english = true, std::string costs = "COSTS.KVX", std::string outbound = "FILEO.KVX",
                                std::string inbound = "FILEI.KVX") {
  SystemSettings s;
  s.english = english;
  s.systemName = "Test Node";
  s.costsReportName = std::move(costs);
  s.outboundReportName = std::move(outbound);
  s.inboundReportName = std::move(inbound);
  s.stepPrice = 5;
  s.tariffCount = 1;
  for (int day = 1; day <= 7; ++day)
    for (int hour = 1; hour <= 24; ++hour) setTariffHour(s.tariffs.at(1, day), hour, true);
  return encodeSettings(s);
}

inline const char* nodeList() {
  return "%The_Big_BBS    10.00   30\r\n"
         "%Sur_Point       2.50   60\r\n";
}

// Two costed calls and an inbound session with one received file.
inline const char* nodeLog() {
  return "----------  Mon 02 Jan 95, FrontDoor 2.12\r\n"
         "+ 10:00:05  Calling 2:341/14, The Big BBS\r\n"
         "+ 10:00:30  2:341/14, The Big BBS\r\n"
         "~ 10:00:30  SysOp: Juan Perez\r\n"
         "~ 10:00:30  Using: FrontDoor 2.12\r\n"
         "* 10:00:40  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS\r\n"
         "$ 10:01:20  Summary To 2:341/14, 01:15, 1 file\r\n"
         "+ 10:30:00  Calling 2:341/27, Sur Point\r\n"
         "+ 10:30:20  2:341/27, Sur Point\r\n"
         "~ 10:30:20  SysOp: Ana Gil\r\n"
         "~ 10:30:20  Using: BinkleyTerm 2.50\r\n"
         "$ 10:30:52  Summary To 2:341/27, 00:28, 0 files\r\n"
         "+ 11:00:00  2:341/27, Sur Point\r\n"
         "~ 11:00:00  SysOp: Ana Gil\r\n"
         "~ 11:00:00  Using: BinkleyTerm 2.50\r\n"
         "* 11:00:10  Rcvd C:\\FD\\IN\\00020002.PKT; 2000b, 1000 CPS\r\n"
         "$ 11:00:30  Summary From 2:341/27, 00:30, 1 file\r\n";
}

class DriverTest : public testsupport::ScratchProgramTest {
 protected:
  // The history writer of the test's scans, made closed for each test.
  ScanHistory history_;
  // The totals of the test's scans, zero for each test.
  ScanTotals totals_;

  // What the call lists read: the run's settings, options and list, and the test's figures.
  CallListSources sources() {
    RunRecord& run = testsupport::testRun();
    return {run.settings, run.options, run.destinations, totals_.destinations};
  }

  // The node: settings, destination list and log in the scratch directory.
  void writeNode(const std::string& settingsBytes = nodeSettings()) const {
    dir.write("KAVIX.SYS", settingsBytes);
    dir.write("KAVIX.CFG", nodeList());
    dir.write("FD.LOG", nodeLog());
  }

  // The whole program with these arguments and keys; its exit status (runProgram's result when
  // it returns).
  static int runWith(std::vector<std::string> arguments, std::vector<std::uint16_t> keys = {}) {
    testsupport::testRun().arguments = std::vector<std::string>(std::move(arguments));
    scriptKeys(keys);
    try {
      return runProgram(testsupport::testRun());
    } catch (const ProgramExit& e) {
      return e.status;
    }
  }

  // Row as text without its trailing spaces.
  static std::string rowText(int row) {
    std::string text = screenRowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

};

}  // namespace kavix::drivertest
