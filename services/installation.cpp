/*
 * Reads, writes and edits the installation texts kept in KAVIX.INF, and draws the start-up screen.
 * decodeInstallationInfo splits the bytes into lines, takes values by key through takeValue and
 * notes the address's line number. addressFaultOf turns an out-of-range parsed address into a
 * report naming path and line. Loading and set-up both end there, the set-up after writing the
 * file and decoding its own encoded bytes again.
 */
#include "services/installation.h"

#include <cstdlib>

#include "records/node_address.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "services/fd_directory.h"
#include "records/version.h"
#include "screen/data_entry.h"
#include "platform/host/clock.h"
#include "platform/host/environment.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/display.h"
#include "platform/pc/dos_files.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"

namespace kavix {

namespace {

constexpr char SysopKey[] = "SYSOP=";
constexpr char AddressKey[] = "ADDRESS=";

// How long the start-up screen stays up with a terminal, in steps of 50 ms.
constexpr int StartupWaitSteps = 30;

// The line, when it starts with `key` (no regard to case): the rest of it.
bool takeValue(std::string_view line, std::string_view key, std::string& value) {
  // Only the line's prefix is upper-cased, so keys must be written in capitals; a line shorter
  // than the key never matches.
  if (line.size() < key.size() || upperAscii(line.substr(0, key.size())) != key) return false;
  value = cutText(line.substr(key.size()));
  return true;
}

// The FD line of the start-up screen, kept to the box's width (the end of a long path shows).
std::string fdLine(bool english) {
  const Texts& t = textsFor(english);
  const std::string fd = hostEnvironment("FD");
  if (fd.empty()) return std::string(t.fdNotSet);
  std::string path = cp437(fd);
  constexpr std::size_t Room = 44;
  // A 50-character path keeps its last 41 characters behind "...", 44 in all.
  if (path.size() > Room) path = "..." + path.substr(path.size() - (Room - 3));
  return std::string(t.filesInFd) + path;
}

}  // namespace

std::string installationInfoPath() { return fdDirectoryPath(InstallationInfoName); }

std::string encodeInstallationInfo(std::string_view sysop, std::string_view address) {
  std::string bytes = "SysOp=";
  bytes += cutText(sysop);
  bytes += "\r\nAddress=";
  bytes += cutText(address);
  bytes += "\r\n";
  return bytes;
}

void decodeInstallationInfo(std::string_view bytes, std::string& sysop, std::string& address, int* addressLine) {
  // Cleared first so that a file with no Address line reports 0.
  if (addressLine) *addressLine = 0;
  std::size_t start = 0;
  int number = 0;
  while (start < bytes.size()) {
    ++number;
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // Stripping a trailing CR lets both CR LF and bare LF lines parse.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An Address match is tried only when the line is not a SysOp line; each later Address line
    // overwrites the number, so the last one counts.
    if (!takeValue(line, SysopKey, sysop) && takeValue(line, AddressKey, address) && addressLine)
      *addressLine = number;
    // After the last line, start passes the end and the loop stops; a final LF adds no empty line.
    start = end + 1;
  }
}

std::string addressFaultOf(std::string_view address, std::string_view path, int line) {
  NodeAddress parsed;
  // Text that does not parse as an address is free text, not a fault.
  if (!parseNodeAddress(address, parsed)) return {};
  const std::string fault = addressRangeFault(parsed);
  if (fault.empty()) return {};
  return cp437(shownPath(hostPath(path))) + ":" + std::to_string(line) + ": " + fault + " (Address=" +
         reportSafeText(address) + ")";
}

bool loadInstallationInfo(std::string& sysop, std::string& address, std::string* addressFault) {
  const std::string path = installationInfoPath();
  if (!dosFileExists(path)) return false;
  int line = 0;
  decodeInstallationInfo(readWholeDosFile(path), sysop, address, &line);
  // With no Address line there is no line to name, so the fault stays empty.
  if (addressFault) *addressFault = line != 0 ? addressFaultOf(address, path, line) : std::string();
  return true;
}

void saveInstallationInfo(std::string_view sysop, std::string_view address) {
  replaceFileAtomically(installationInfoPath(), encodeInstallationInfo(sysop, address));
}

void showStartup(std::uint8_t textColour, std::uint8_t highlightColour, std::uint8_t background, bool english,
                 bool unattended) {
  setWindow(FullScreen);
  console().textAttr = PlainAttr;
  clearScreen();
  console().textAttr = makeAttr(highlightColour, background);
  drawFilledBox(Double, Rect{11, 6, 70, 17}, highlightColour, background);
  writeCentered(8, highlightColour, background, kavixTitle());
  const Texts& t = textsFor(english);
  writeCentered(10, textColour, background, t.startupLine1);
  writeCentered(11, textColour, background, t.startupLine2);
  writeCentered(13, textColour, background, fdLine(english));
  writeCentered(15, highlightColour, background, englishTexts.authorshipNotice);
  console().textAttr = PlainAttr;

  // When attended and a display exists, polls for a waiting key every 50 ms for 30 steps, about
  // 1.5 seconds in all.
  if (unattended || !currentDisplay()) return;
  for (int i = 0; i < StartupWaitSteps && !keyPressed(); ++i) sleepMs(50);
}

void setupInstallation(bool english, std::string_view version, std::string& sysop, std::string& address,
                       std::string& extra, bool unattended, std::string* addressFault) {
  (void)version;  // the texts do not depend on it
  (void)extra;    // kept for the caller; nothing here uses it
  // Unattended, the texts stay as they are and KAVIX.INF is not written.
  if (unattended) return;
  // The dialogs dim the screen behind them as the desktop would be dimmed.
  const std::uint8_t desktop = isColorDisplay() ? makeAttr(Green, Cyan) : PlainAttr;
  bool changed = false;
  const Texts& t = textsFor(english);
  editTextField(t.sysopNameTitle, sysop, InstallationFieldWidth, desktop, changed);
  editTextField(t.nodeAddressTitle, address, InstallationFieldWidth, desktop, changed);
  // The file is written whether or not either field changed its text.
  saveInstallationInfo(sysop, address);
  if (addressFault) {
    int line = 0;
    std::string storedSysop, storedAddress;
    // Decoding the just-encoded bytes gives the address as stored and its line in the file (2), so
    // the fault names what KAVIX.INF now holds.
    decodeInstallationInfo(encodeInstallationInfo(sysop, address), storedSysop, storedAddress, &line);
    *addressFault = addressFaultOf(storedAddress, installationInfoPath(), line);
  }
}

}  // namespace kavix
