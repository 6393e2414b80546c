// The program's main routine: start-up, the main loop and the fixed sequence of one scan.
//
// Start-up prepares the screen, sets the defaults, loads the installation texts (KAVIX.INF), the
// settings (KAVIX.SYS, offering to create a missing one) and the destination list, and applies
// the command line before and after the settings are read. Each cycle of the main loop re-reads
// the settings, re-applies the command line and draws the desktop; interactively it then runs the
// main menu, which comes back only with a scan to run or settings to store. In automatic mode
// (/A) the loop runs exactly once, without menus.
//
// A scan: choose the outputs, check its files (none may be another: reports/scan_files.h; the
// log must be readable), take the node's lock (one scan at a time per directory), create the
// costs report, the destination list read again from its file, the Step #1 screen and report
// header, the mailer-log status lines, the history files, the tariffs read again from the
// settings file, the scan of the log, the call lists (when enabled), what the list's read found
// (entries past the 140th on the screen; in automatic mode its doubtful places counted on
// standard error at the end), and the end of the screen (a key wait and the desktop put back
// interactively, the banner line in automatic mode).
//
// Ctrl-C ends the program while break checking is on: at start-up, and from the return of the
// main menu to the end of the call lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/run_record.h"

namespace kavix {

// Exit status of an automatic run that found another scan of the node running for the whole
// wait (platform/host/node_lock.h): nothing is written; try again later.
constexpr int NodeBusyStatus = 75;

// Whether `name` (a report, call list or printer name, as a DOS path) names one of the program's
// own files in the run `run`: the mailer log, the history files, the settings, the destination
// list, the installation record. System Files asks it when a name is typed.
bool namesOwnFile(const RunRecord& run, std::string_view name);

// The whole program on the run record `run` (its arguments set, the rest as made): start-up, the
// main loop; returns the exit status 0 when the loop ends (the program may also end from inside,
// through endProgram). The record is the run's for as long as the program runs.
int runProgram(RunRecord& run);

// Start-up, steps in order (no overlay file in this build).
void startUp(RunRecord& run);

// One cycle of the main loop.
void runCycle(RunRecord& run);

// The output selection of a scan: call lists and the costs report only with file output; the
// printer when printing was chosen for this scan, with the costs and outbound calls reports sent
// to the printer device and both report flags on.
void selectOutputs(RunRecord& run);

// One scan, in its fixed order. An automatic run whose netmail could not be addressed (the
// address of KAVIX.INF out of range) ends after the scan with SettingsUnusableStatus.
// `desktop`: the screen the menus left, put back after the key wait (80 x 25 cells).
void performScan(RunRecord& run, const std::vector<std::uint8_t>& desktop);

// The two bottom rows black, then the key wait and the saved desktop (interactive) or the banner
// line (automatic).
void finishScanScreen(const RunRecord& run, const std::vector<std::uint8_t>& desktop);

// The shaded desktop: rows 1 to 24 of "▒" in the desktop attribute, rows 24 and 25 black first.
void drawDesktop(const RunOptions& r);

}  // namespace kavix
