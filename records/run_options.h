// The driver's run-time state: what one execution of the program decides and nothing stores in
// KAVIX.SYS (mailer log name, run mode, output selection, report colours, desktop attribute), and
// the three installation texts handed to the services at set-up.
//
// One instance, part of the run record the driver makes (records/run_record.h) and hands to
// whoever reads it; changed only where the program says (the command line, the results and
// history menus, the settings load).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pc/colours.h"
#include "records/version.h"

namespace kavix {


// Longest text held in a long text field (mailer log name, installation texts); a longer value
// is cut to it.
inline constexpr std::size_t MaxLongTextLength = 255;

// What the results menu asked for (scanRequest); the main menu returns when it is not NoScan.
enum ScanRequest : std::uint8_t { NoScan = 0, ScanToScreen = 1, ScanToPrinter = 2, ScanToFile = 3 };

struct RunOptions {
  // Mailer log to read and to append the status lines to. Option /L.
  std::string mailerLogName = "FD.LOG";
  // One unattended scan, no menus, then the end. Option /A.
  bool automaticMode = false;
  // The next scan starts the history files afresh. applyDefaults sets it true, the start-up
  // false; option /R and the history menu switch it.
  bool rescanLog = false;
  // Output selection of the results menu.
  bool outputToFile = true;
  bool outputToPrinter = false;
  // True after applyDefaults; the scan preparation ANDs it with outputToPrinter.
  bool printerEnabled = true;
  // The costs report output is written (set on load from costsReportName, then by the menus and
  // the scan preparation).
  bool costsReportEnabled = false;
  // The call lists (outbound and inbound calls reports) are produced after the scan.
  bool callListsEnabled = false;
  // The configuration menu asks the driver to store the settings.
  bool saveRequested = false;
  // ScanRequest, 0..3.
  std::uint8_t scanRequest = NoScan;
  // Colour presentation allowed; every command-line pass sets it true, /M clears it.
  bool colourAllowed = true;
  // Report colours: backgrounds blue on a colour display, else black; /M sets black.
  std::uint8_t reportBackground = Blue;
  std::uint8_t listBackground = Blue;
  std::uint8_t reportTextColour = Green;
  std::uint8_t reportHighlightColour = Yellow;
  // Attribute of the shaded desktop: green on cyan (32h) on a colour display with colour
  // allowed, else light grey on black (07h). Recomputed at every cycle of the main loop.
  std::uint8_t desktopAttribute = makeAttr(Green, Cyan);
  // Frame colours of the scan's work window.
  std::uint8_t frameForeground = White;
  std::uint8_t frameBackground = Black;
  // Installation texts (at most 255 characters each): the sysop's name and the node's address
  // shown in every report header, and a third text nothing else uses. Empty at start; only the
  // installation set-up of the services fills them.
  std::string systemSysop;
  std::string systemAddress;
  std::string installationExtra;
  // Why systemAddress cannot address a netmail message ("PATH:LINE: node 65536 is outside
  // 0..65535 (Address=...)"), found when it was read or typed; empty when it can, or when it
  // reads as no address at all.
  std::string systemAddressFault;
  // Weekday names, Monday first, in the language of the start-up (not refilled later).
  std::array<std::string, 7> dayNames;
};

// Fills the run's dayNames in English or Spanish.
void fillDayNames(RunOptions& run, bool english);

// The run-time half of applyDefaults, in its order: backgrounds from isColorDisplay, both report
// flags false, log name "FD.LOG", text colour 2, highlight 14, frame 15 on 0, automaticMode
// false, outputToFile true, outputToPrinter false, printerEnabled true, rescanLog true.
// The installation texts, saveRequested, scanRequest, colourAllowed and desktopAttribute are
// not touched.
void applyRunOptionDefaults(RunOptions& r);

}  // namespace kavix
