#include "reports/scan_files.h"

#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/program_exit.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "reports/call_export.h"
#include "reports/monthly_bill.h"
#include "reports/monthly_page.h"
#include "reports/report_outputs.h"

namespace kavix {

namespace {

// The files beside the costs report: what each is, and its name from the report's.
struct BesideRow {
  BesideId id;
  const char* what;
  std::string (*name)(std::string_view costsReportName);
};

constexpr BesideRow besideRows[] = {
    {BesideId::MonthlyBill, "the monthly bill", monthlyBillName},
    {BesideId::MonthlyPage, "the monthly page", monthlyPageName},
    {BesideId::CallExport, "the spreadsheet export", callExportName},
};

// The two names lead to the same file by name alone: the same DOS name in any case, or the same
// host path.
bool sameName(std::string_view a, std::string_view b) {
  return upperAscii(a) == upperAscii(b) || hostPath(a) == hostPath(b);
}

// The name is free of the three reports'.
bool clearOfReports(std::string_view name) {
  for (ReportId id : {ReportId::Costs, ReportId::Outbound, ReportId::Inbound}) {
    const std::string& report = reportOutput(id).name;
    if (!report.empty() && sameName(name, report)) return false;
  }
  return true;
}

NamedBy reportNamer(const ReportOutput& out, const std::string& settingsName) {
  return out.name == settingsName ? NamedBy::Settings : NamedBy::Printer;
}

// A row that is compared: a name that leads to a regular file or to nothing yet.
bool comparable(const ScanFile& file) {
  if (file.dosPath.empty() || isPrinterName(file.dosPath)) return false;
  const FileKind kind = fileKindAt(hostPath(file.dosPath));
  return kind == FileKind::Missing || kind == FileKind::Regular;
}

// The host path as a message shows it (from the root).
std::string shown(const ScanFile& file) { return utf8FromCp437(shownPath(hostPath(file.dosPath))); }

// What the sysop changes when two rows are one name: the name the sysop chose most freely.
std::string remedy(const ScanFile& a, const ScanFile& b) {
  const NamedBy by = a.namedBy > b.namedBy ? a.namedBy : b.namedBy;
  switch (by) {
    case NamedBy::CommandLine: return "name another log with /L";
    case NamedBy::Printer: return "give the printer another name in Configure, System Files";
    case NamedBy::Settings:
      return (a.namedBy == by ? "give it" : "give " + b.what) + " another name in Configure, System Files";
    case NamedBy::CostsReport: return "give the costs report another name in Configure, System Files";
    case NamedBy::Program: break;
  }
  return "rename one of them";
}

[[noreturn]] void refuseClash(const ScanFile& a, const ScanFile& b) {
  const std::string pathA = shown(a);
  const std::string pathB = shown(b);
  // One name (in any case, from any directory form): today's message, with what to rename.
  if (upperAscii(pathA) == upperAscii(pathB))
    endProgram(FileClashStatus, "kavix: " + a.what + " would be written over " + b.what + " " + pathB + "; " +
                                    remedy(a, b));
  endProgram(FileClashStatus, "kavix: " + a.what + " " + pathA + " would be written over " + b.what + " " + pathB +
                                  ": both names lead to one file; nothing was written");
}

}  // namespace

std::vector<BesideFile> filesBesideCostsReport(std::string_view costsReportName) {
  std::vector<BesideFile> files;
  for (const BesideRow& row : besideRows) {
    std::string name = row.name(costsReportName);
    if (clearOfReports(name)) files.push_back({row.id, row.what, std::move(name)});
  }
  return files;
}

std::vector<ScanFile> scanOutputFiles(const SystemSettings& s, bool costsReportEnabled, bool callListsEnabled) {
  std::vector<ScanFile> files;
  const ReportOutput& costs = costsReportOutput();
  if (costsReportEnabled && costs.target == ReportTarget::File)
    files.push_back({"the costs report", costs.name, reportNamer(costs, s.costsReportName)});
  if (callListsEnabled) {
    const ReportOutput& outbound = outboundReportOutput();
    const ReportOutput& inbound = inboundReportOutput();
    if (outbound.target == ReportTarget::File)
      files.push_back({"the outbound calls report", outbound.name, reportNamer(outbound, s.outboundReportName)});
    if (inbound.target == ReportTarget::File)
      files.push_back({"the inbound calls report", inbound.name, NamedBy::Settings});
  }
  // Only a report that replaces a regular file has a directory to put more files beside it.
  const FileKind kind = costs.target == ReportTarget::File ? fileKindAt(hostPath(costs.name)) : FileKind::Device;
  if (costsReportEnabled && (kind == FileKind::Missing || kind == FileKind::Regular)) {
    for (BesideFile& beside : filesBesideCostsReport(costs.name))
      files.push_back({beside.what, std::move(beside.dosPath), NamedBy::CostsReport});
  }
  return files;
}

void refuseFileClashes(const std::vector<ScanFile>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!comparable(files[i])) continue;
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (!comparable(files[j])) continue;
      // The reports sent to the printer go to its one device by design.
      if (files[i].namedBy == NamedBy::Printer && files[j].namedBy == NamedBy::Printer) continue;
      if (sameDosFile(files[i].dosPath, files[j].dosPath)) refuseClash(files[i], files[j]);
    }
  }
}

}  // namespace kavix
