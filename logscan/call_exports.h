// The scan's hand-over to the monthly bill, the monthly page and the spreadsheet export
// (reports/monthly_bill.h, reports/monthly_page.h, reports/call_export.h): all three are written
// when the costs report goes to a file, beside it, while the scan runs, and take their names only
// when the scan has ended.
#pragma once

#include <cstdint>

#include "logscan/call_line_writer.h"
#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"
#include "reports/call_export.h"
#include "reports/monthly_bill.h"
#include "reports/monthly_page.h"

namespace kavix {

// The three of one scan, each open or not: made for the scan and dropped after it (a file not
// closed by then never takes its name). About 270 KB: the scan keeps them off the stack.
struct CallExports {
  MonthlyBill bill;
  MonthlyPage page;
  CallExport callExport;
};

// At the start of a scan whose costs report is open: when it is being written to a regular file,
// opens the files beside it that reports/scan_files.h lists (the monthly bill, MONTHLY.KVX in its
// directory, the monthly page, MONTHLY.HTM there, and the export, its name with the extension
// .CSV). Each is left out when its name is that of one of the three reports (the costs report,
// the outbound or the inbound calls report), so that no report is overwritten. Nothing is opened
// for the printer, the console or a device. The page's rates and the export's language come from
// the settings `s` and the destination list `list`.
void openCallExports(CallExports& exports, const SystemSettings& s, const DestinationList& list);

// Hands the call just costed (its line already written, its date/time with the day's leading
// zero; `weekday`, the weekday it was priced for) to whichever of the three is open.
// Its day, month and year are the call's date (those of the one date header it belongs to, see
// the scan); its time is that of its date/time text. `figures`: the texts of its bytes and
// charge that its line printed, which the export writes as they are.
void exportCostedCall(CallExports& exports, const CallRecord& call, int weekday, int destination, int tariff,
                      std::int64_t seconds, double charge, const CallLineFigures& figures);

// At the end of the scan, after the totals: writes the monthly bill and the page and closes all
// three, which then replace the files of the previous scan. Their headings come from the settings
// `s`, the mailer log's name from the run options `run`, the list's name from `list`.
void closeCallExports(CallExports& exports, const SystemSettings& s, const RunOptions& run,
                      const DestinationList& list);

}  // namespace kavix
