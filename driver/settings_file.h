// Loading and saving the system settings file KAVIX.SYS (the record and its 424-byte layout are
// in records/system_settings.h), and the dialogs about it.
//
// The settings file is opened only for the length of one read or write; saving replaces it whole
// or not at all. Read and write failures are the fatal I/O error.
#pragma once

#include <string>

#include "records/run_record.h"
#include "records/system_settings.h"

namespace kavix {

// Path of KAVIX.SYS as a DOS path: the value of FD, with a "\" added when it is not empty and does
// not end in one, then "KAVIX.SYS". FD unset or empty: "KAVIX.SYS" in the current directory.
std::string settingsPath();

// ---- Operations ----

// Sets every default of the run's settings and run options, in the program's order (the
// destination list's count and file name too). `english` and `directVideo` are left as they are.
void applyDefaults(RunRecord& run);

// Exit status of an unattended run (/A) that finds no usable KAVIX.SYS.
constexpr int SettingsUnusableStatus = 78;

// Reads KAVIX.SYS into the run's settings and sets the derived values (taxApplies, the report flags of
// the run options, the names of the three report outputs). A missing file first runs the creation
// dialog; in automatic mode, where nothing is asked, it ends the program with
// SettingsUnusableStatus and a message naming the file and the directory looked in and how to
// create the file. An old version (below 4) shows the old-version warning and loading goes on. A
// bad signature, or a file shorter than 424 bytes, writes "¡KAVIX.SYS corrupto!" (the version is
// looked at first); in automatic mode it then ends the program with SettingsUnusableStatus and a
// message that tells the way out. Interactively it offers the way out: the damaged file kept
// aside as KAVIX.SYS.BAD (or BAD2, BAD3... when that name is taken: no earlier one is
// overwritten) and the defaults stored in its place, which are then loaded (the history is not
// started afresh); refused, the program ends with exit status 0 and nothing changed. Also sets
// the screen toolkit's path switch from directVideo.
void loadSettings(RunRecord& run);

// Writes the whole file from the settings `s`, replacing any existing one atomically.
void saveSettings(const SystemSettings& s);

// Re-reads only tariffCount and the tariff table of the run's settings from the file. A missing file shows
// "KAVIX.SYS not found!" / "¡KAVIX.SYS no encontrado!" in a box and ends the program with exit
// status 0; a file too short to hold the table is refused like a corrupt one (with the same way
// out).
void reloadTariffs(RunRecord& run);

// The creation dialog of a missing file: asks the language (I/S), then whether to create the file
// (Y/S yes, N no). No: ends the program with exit status 0 and writes nothing. Yes: installation
// set-up, applyDefaults, saveSettings, and the screen is put back.
void runSettingsCreationDialog(RunRecord& run);

// The old-version warning: five beeps, five lines on the whole screen, a pause of one second.
void showOldVersionWarning();

}  // namespace kavix
