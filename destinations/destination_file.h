// Reading and appending the destination list file (the list itself, its tokenizer and its line
// layout are in records/destination_list.h).
#pragma once

#include <string>

#include "records/destination_list.h"
#include "records/system_settings.h"

namespace kavix {

// The list file's path: the value of FD, a "\" added when it is not empty and does not end in
// one, then the list file name. FD unset or empty: the bare file name (current directory).
std::string destinationListPath(const DestinationList& list);

// Reads the list file (path above, the tariffCount and the language of `s`) into `list`.
// A missing file is first created by createDestinationList. Entries past the 140th are ignored
// (entriesPastLimit); the doubtful places are counted (doubtfulPlaces) and told to `doubts` when
// one is given. The file is read through a fixed buffer, in constant memory whatever its size. A
// file that cannot be opened or read, or something other than a regular file at the name, is
// the fatal I/O error.
void readDestinationList(DestinationList& list, const SystemSettings& s, const ListDoubtSink* doubts = nullptr);

// The line that says the last read found entries past the 140th, in the settings' language
// ("Only the first 140 destinations of KAVIX.CFG are used."); empty when it found none.
std::string listLimitWarning(const DestinationList& list, const SystemSettings& s);

// Reads the list again when the number of tariffs in `s` is not the one the list was
// read with (the tariffs were changed from the menus and stored), so that every entry's charge
// frequencies are those of the tariffs now in use.
void rereadDestinationListIfTariffsChanged(DestinationList& list, const SystemSettings& s);

// Adds the entry standing in slot count + 1 (name and charges already filled in memory) to the
// end of the list file and counts it: count := count + 1. Returns the new destination number,
// or 0 when the list is full (nothing is written). The line always starts on a line of its own
// and before an end-of-file mark (Ctrl-Z), so the reader finds it. The file is changed whole or
// not at all: an append that fails is cut back off, a file with a Ctrl-Z is rewritten through a
// temporary file. The caller reads the list again afterwards. Failures to open or write the file
// are the fatal I/O error.
[[nodiscard]] int appendNextDestination(DestinationList& list, int tariffCount);

}  // namespace kavix
