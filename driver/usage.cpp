/*
 * Answers the information requests on the command line. informationRequest walks the arguments in
 * order, turns each one to capitals, compares it with a small table of request words, and returns
 * the first match. usageText and versionText build the texts printed for those requests. An
 * argument that directly follows /L or -L is never taken as a request, because it names the mailer
 * log.
 */
#include "driver/usage.h"

#include <string_view>

#include "records/text_helpers.h"
#include "records/version.h"

namespace kavix {

namespace {

// The request words, as an argument in capitals must read to match.
struct RequestText {
  // In capitals, because every argument is turned to capitals before the comparison.
  std::string_view text;
  InformationRequest request;
};

// Four spellings lead to Help. An entry written with a lowercase letter could never match an
// upper-cased argument.
constexpr RequestText requestTable[] = {
    {"--HELP", InformationRequest::Help},       {"-H", InformationRequest::Help},
    {"/?", InformationRequest::Help},           {"-?", InformationRequest::Help},
    {"--VERSION", InformationRequest::Version}, {"--CHECK", InformationRequest::Check},
};

// Fixed text that usageText returns whole: plain ASCII, and every line, the last included, ends in
// a line feed.
constexpr std::string_view usageBody =
    "Usage: kavix [option]...\n"
    "Costs the calls of a FidoNet node from the FrontDoor mailer's log, in\n"
    "full-screen menus (a terminal of at least 80 x 25) or, with /A, unattended.\n"
    "\n"
    "Options (\"-\" works as well as \"/\", letters in any case):\n"
    "  /A          automatic mode: one scan with the stored settings, then the end\n"
    "  /L name     the mailer log to read and to append to (default FD.LOG)\n"
    "  /R          the next scan reads the whole log and starts the history afresh\n"
    "  /I          English interface\n"
    "  /E          Spanish interface\n"
    "  /M          monochrome: no colours\n"
    "  /B          screen output through the video BIOS\n"
    "  /D          screen output straight to video memory\n"
    "  /S          wait for the display's retrace (no effect on a terminal)\n"
    "  /UPDATE     brings KAVIX.SYS to the current format\n"
    "  -h, --help, /?, -?\n"
    "              this text\n"
    "  --version   the version and the edition\n"
    "  --check     looks KAVIX.SYS and KAVIX.CFG over: one line per doubtful place\n"
    "              (PATH:LINE: message) on standard output; changes no file\n"
    "Any other argument is ignored, and named on standard error.\n"
    "\n"
    "Environment:\n"
    "  FD              directory of KAVIX.SYS, KAVIX.CFG and KAVIX.INF (unset: the\n"
    "                  current directory)\n"
    "  KAVIX_NETMAIL   netmail directory: each scan that writes the call lists\n"
    "                  leaves a message with the costs to the sysop there\n"
    "  TERM            the terminal; when standard output is no terminal nothing is\n"
    "                  drawn and the final screen is printed as text at the end;\n"
    "                  unset or unknown, a VT100-compatible terminal is assumed\n"
    "\n"
    "Files (names matched in any case, CP437 texts with CR LF line ends):\n"
    "  in $FD:     KAVIX.SYS settings, KAVIX.CFG destinations, KAVIX.INF sysop and\n"
    "              address; created on the first interactive run\n"
    "  here:       FD.LOG (or /L name) read, with status lines appended;\n"
    "              KAVIXi.HIS and KAVIXo.HIS history files; the reports Costs.KVX,\n"
    "              FileO.KVX and FileI.KVX unless configured otherwise\n"
    "  beside the costs report, when it is a file:\n"
    "              MONTHLY.KVX the monthly bill (calls, time, charge, tax and total\n"
    "              per month, a bar per month); MONTHLY.HTM the same costs as a page\n"
    "              for a browser (charts by month, system and hour, and what the\n"
    "              cheapest tariff would have saved); Costs.CSV (its name, extension\n"
    "              .CSV) one row per costed call for a spreadsheet, UTF-8, RFC 4180\n"
    "\n"
    "Exit status:\n"
    "  0           ordinary end, also after a message on screen (no log in a\n"
    "              terminal, no KAVIX.SYS, a report device that takes no output\n"
    "              at all); --check: nothing doubtful\n"
    "  1           --check: doubtful places found\n"
    "  2, 3, 5     a file not found, a path not found, access denied\n"
    "  100, 101    a read or a write failed; 103 a file not open\n"
    "  160         the printer failed in the middle of a report\n"
    "  4           quit at the \"terminal too small\" message\n"
    "  66          /A: the mailer log missing or unreadable (or /L without a\n"
    "              name); or keyboard input ended while a key was awaited\n"
    "  70          an unexpected internal error\n"
    "  73          a report, call list or printer name names one of the\n"
    "              program's own files or another report's: nothing written\n"
    "  75          another scan of the same node directory held its lock for\n"
    "              the whole 60-second wait: try again later\n"
    "  78          /A without a usable KAVIX.SYS (missing, corrupt, FD not a\n"
    "              directory): standard error says where it was looked for; or\n"
    "              /A with a netmail address out of range in KAVIX.INF\n"
    "  255         ended by Ctrl-C\n"
    "\n"
    "Example, from cron:  15 3 * * * cd /fido && FD=/fido kavix /A >/dev/null\n"
    "See kavix(1).\n";

}  // namespace

InformationRequest informationRequest(const std::vector<std::string>& arguments) {
  bool logName = false;  // the argument follows /L: the DOS command line takes it as the log
  for (const std::string& original : arguments) {
    const std::string argument = upperAscii(original);
    // Traced on {"/l", "-h", "-h"}: the first argument sets logName, the second is skipped as the
    // log's name and clears it, and the third returns Help.
    if (!logName) {
      for (const RequestText& entry : requestTable) {
        if (argument == entry.text) return entry.request;
      }
    }
    // Recomputed for each argument, so only the argument right after /L is shielded. In "/L /L
    // -h", the second /L sets logName again, and "-h" is then read as the log name, not as a
    // request.
    logName = argument == "/L" || argument == "-L";
  }
  // Also the answer for an empty argument list.
  return InformationRequest::None;
}

// Returns a fresh copy of the fixed text on each call.
std::string usageText() { return std::string(usageBody); }

// KavixVersion goes between the program name and the edition; the rest is fixed text that ends
// with a line end.
std::string versionText() {
  return "kavix " + std::string(KavixVersion) +
         " (Linux edition)\n"
         "Its files (KAVIX.SYS, KAVIX.CFG, the history files, the reports) are those of\n"
         "the MS-DOS edition, byte for byte.\n";
}

}  // namespace kavix
