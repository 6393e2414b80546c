// The unknown-destination dialog: when the scan meets a call to a system that the destination
// list lacks, a warning box names the system and asks whether to define it. On Yes an entry
// dialog asks for the initial call charge and the charge frequency of every tariff in use, the
// new entry is appended to the list file and the list is read again, so the call is charged with
// it at once. Nobody answering for ten counts of timeCount (ten seconds) is a No; in automatic
// mode the answer is No at once, so an unattended scan never stops here.
#pragma once

#include <string_view>

#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/system_settings.h"

namespace kavix {

// Seconds the question waits for a key before it answers No by itself.
inline constexpr int DefineDestinationTimeout = 10;

// Asks, in the language of the settings `s` and the colours of the run `run`, about the system
// `remoteName` (its net/node text `remoteNode` is only shown); the new entry is typed into slot
// count + 1 of the node's destination list `list`. Once the entry is defined, appended to the
// list file and the list read again, returns the number of the entry of that name in the list as
// read back (the file may have gained entries by hand since it was last read, which moves the new
// one further down); 0 when no entry was defined (No, no answer in time, automatic mode) or the
// list read back does not hold it. When the list is full it answers 0 at once, without drawing or
// asking: no slot may lie outside the tables.
// Puts back the window and the cursor position it found, leaves the text colours at the report
// text colour on the report background, and leaves the cursor shown.
// The driver hands it to the scan as the run's answer to a system missing from the list
// (RunRecord's unknownDestination, records/run_record.h).
// Pre: called while a scan runs; remoteName and remoteNode of at most 25 characters.
int askDefineDestination(const SystemSettings& s, const RunOptions& run, DestinationList& list,
                         std::string_view remoteName, std::string_view remoteNode);

}  // namespace kavix
