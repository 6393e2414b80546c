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
// A directory that is missing or cannot be written, or a KAVIX.INF without a node address, is
// told on the screen and in the mailer log; the scan goes on either way.
#pragma once

#include <string>
#include <string_view>

#include "reports/netmail_message.h"
#include "services/mailer_log_services.h"

namespace kavix {

inline constexpr char NetmailDirectoryVariable[] = "KAVIX_NETMAIL";
inline constexpr char NetmailFromName[] = "Kavix";
// Names and subjects keep room for the terminating zero that every reader expects.
inline constexpr std::size_t NetmailNameLength = 35;
inline constexpr std::size_t NetmailSubjectLength = 71;

// A FidoNet address, "zone:net/node", optionally ".point" and "@domain"; numbers as decimal texts.
struct NodeAddress {
  std::string zone;
  std::string net;
  std::string node;
  std::string point = "0";
  std::string domain;
};

// Reads an address (surrounding spaces ignored); false when the text is not one (a zone, net and
// node of 1 to 5 digits each are required, a point of 1 to 5 digits is optional).
bool parseNodeAddress(std::string_view text, NodeAddress& address);

// "zone:net/node", with ".point" when the point is not 0.
std::string addressText(const NodeAddress& address);

// The stored message's date: "08 Jan 26  03:15:00" (English month names, as readers expect).
std::string messageDateText(const LocalMoment& moment);

// The summary message of the scan just made, from the scan's figures per destination, its total
// charge before tax (`total`), the destination list and the settings, for `sysop` at `address`,
// dated `now`.
NetmailMessage costsNetmailMessage(const NodeAddress& address, std::string_view sysop, const LocalMoment& now,
                                   double total);

// The product identifier of the PID line: "Kavix 1.14".
std::string netmailProductId();

// Leaves the summary message in the directory KAVIX_NETMAIL names (nothing at all when it is unset
// or empty) and writes one line on the screen at the cursor and one status line in the mailer
// log: the file written, or why none was. `total` is the scan's total charge before tax.
void leaveCostsNetmail(double total);

}  // namespace kavix
