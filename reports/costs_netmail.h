// The costs summary by netmail: when the environment variable KAVIX_NETMAIL names a netmail
// directory, every scan that writes the call lists also leaves there one stored message for the
// sysop, so that the figures reach the sysop's mail reader or the next tosser run.
//
// The message goes from "Kavix" to the sysop of KAVIX.INF, at the node's address of KAVIX.INF on
// both sides; it is private and local, dated "DD Mon YY  HH:MM:SS", and carries an MSGID line.
// Its text, in the interface language, holds each costed destination's calls and charge, the
// totals, the tax (when it applies) and the total charge:
//
//   Kavix v1.14 - costs summary of Puerto Azul BBS
//   Log file: FD.LOG
//
//   System                          Calls      Charge
//   ------------------------------  -----  ----------
//   Hub Barcelona                       2       26.20
//   ...
//   ------------------------------  -----  ----------
//   Total                               6      116.20
//   +16.00% tax                                 18.59
//   Total charge                               134.79
//
// Every text the message takes from a file (the system name of KAVIX.SYS, the sysop of KAVIX.INF,
// the names of KAVIX.CFG, the log's name) has its control bytes as "?", as in the reports.
//
// A directory that is missing or cannot be written, or a KAVIX.INF without a node address, is
// told on the screen and in the mailer log; the scan goes on either way. An address whose zone,
// net, node or point passes 65535 writes no message either, and is told with its line of
// KAVIX.INF; the driver then ends an automatic run with a failing status.
#pragma once

#include <string>
#include <string_view>

#include "records/destination_list.h"
#include "records/node_address.h"
#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"
#include "reports/netmail_message.h"
#include "services/mailer_log_services.h"

namespace kavix {

inline constexpr char NetmailDirectoryVariable[] = "KAVIX_NETMAIL";
inline constexpr char NetmailFromName[] = "Kavix";
// Names and subjects keep room for the terminating zero that every reader expects.
inline constexpr std::size_t NetmailNameLength = 35;
inline constexpr std::size_t NetmailSubjectLength = 71;

// The stored message's date: "08 Jan 26  03:15:00" (English month names, as readers expect).
std::string messageDateText(const LocalMoment& moment);

// The summary message of the scan just made, from the scan's figures per destination (`figures`),
// its total charge before tax (`total`), the destination list `list` and the settings `s`, for
// `sysop` at `address`, dated `now`; `logName` is the mailer log the scan read.
NetmailMessage costsNetmailMessage(const NodeAddress& address, std::string_view sysop, const LocalMoment& now,
                                   double total, const SystemSettings& s, std::string_view logName,
                                   const DestinationList& list, const DestinationSlots& figures);

// The product identifier of the PID line: "Kavix 1.14".
std::string netmailProductId();

// What became of the summary message of a scan.
enum class NetmailOutcome {
  NotAsked,    // KAVIX_NETMAIL unset or empty
  Written,
  NotWritten,  // no address, a directory that takes no file: told on the screen and in the log
  BadAddress,  // KAVIX.INF's address has a number outside 16 bits (systemAddressFault)
};

// Leaves the summary message in the directory KAVIX_NETMAIL names (nothing at all when it is unset
// or empty) and writes one line on the screen at the cursor and one status line in the mailer
// log: the file written, or why none was. `total` is the scan's total charge before tax, `list`
// and `figures` the destination list and the scan's figures per destination.
NetmailOutcome leaveCostsNetmail(double total, const SystemSettings& s, const RunOptions& r,
                                 const DestinationList& list, const DestinationSlots& figures);

}  // namespace kavix
