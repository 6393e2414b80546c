// The files of a scan, and the one check that no file the scan writes is another of its files.
//
// A scan writes its outputs (the costs report, the two call lists, and the files beside the costs
// report: the monthly bill, the monthly page and the spreadsheet export), appends its status lines
// to the mailer log and its records to the history files; it reads or keeps the settings, the
// destination list (which its dialog extends) and the installation record. Before anything is
// written, every one of these files is checked against every other: two of them that lead to one
// file (the same file on the disk after links, hard links included, or, for a name that does not
// exist yet, the same name in the same directory without regard to case) end the run with
// FileClashStatus and a message naming both, and nothing is written. A device, FIFO or socket is
// not compared (two reports may go to /dev/null), nor the printer, nor the console.
//
// Netmail messages and pending files (platform/host/temp_files.h) need no row: each is made only
// where nothing stands yet (an exclusive create, or a link that fails on an existing name), so
// it never meets another file.
//
// The outputs are one table: scanOutputFiles gives a row per output the coming scan writes, and
// the files beside the costs report come from filesBesideCostsReport, which the scan also opens
// them from; a new output beside the report is one more row there (and its opening by its id).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/system_settings.h"

namespace kavix {

// Exit status of a scan refused because two of its files are one: nothing is written.
inline constexpr int FileClashStatus = 73;

// Who gives a file its name: what a clash message tells the sysop to change.
enum class NamedBy {
  Program,      // a fixed name (history files, settings, list, installation record)
  CostsReport,  // beside the costs report, named after it
  Settings,     // a report name of the settings (Configure, System Files)
  Printer,      // the printer device of the settings, for the reports sent to the printer
  CommandLine,  // the mailer log given with /L
};

struct ScanFile {
  std::string what;     // as a message names it: "the costs report", "the mailer log"
  std::string dosPath;  // empty: none (nothing is compared)
  NamedBy namedBy = NamedBy::Program;
};

// The files written beside the costs report, in the order they are opened.
enum class BesideId { MonthlyBill, MonthlyPage, CallExport };

struct BesideFile {
  BesideId id;
  const char* what;
  std::string dosPath;
};

// The files beside a costs report named `costsReportName`, one row each, leaving out a file whose
// name is that of one of the three reports (a costs report named MONTHLY.KVX, say, is never
// overwritten by the bill). Pre: the reports' outputs are named for the coming scan.
std::vector<BesideFile> filesBesideCostsReport(std::string_view costsReportName);

// The outputs the coming scan writes to files, one row each: the costs report (when enabled),
// the outbound and inbound calls reports (when the call lists are), and the files beside the
// costs report when it replaces a regular file (not a printer, the console, a device or a pipe).
// Pre: selectOutputs has run for the scan.
std::vector<ScanFile> scanOutputFiles(const SystemSettings& s, bool costsReportEnabled, bool callListsEnabled);

// Every pair of rows is looked at, in order; for the first two that lead to one file the program
// ends with FileClashStatus and "kavix: the <first> would be written over <second> <path>; <what
// to change>" when they are one name, or "kavix: the <first> <path> would be written over
// <second> <path>: both names lead to one file" when a link (or a hard link) joins two names.
void refuseFileClashes(const std::vector<ScanFile>& files);

}  // namespace kavix
