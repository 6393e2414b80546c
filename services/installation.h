// The start-up screen and the installation set-up.
//
// The installation texts (the sysop's name and the node's address, shown in every report header)
// are not part of KAVIX.SYS: they are kept beside it in KAVIX.INF, in the directory named by the
// environment variable FD, a small CP437 text file of CR LF lines:
//
//   SysOp=Juan Perez
//   Address=2:341/14
//
// Keys are read without regard to case; other lines are ignored; a value is cut to 255
// characters. The file is written whole or not at all.
//
// The address is checked when it is read (or typed): one that reads as a FidoNet address with a
// number outside the 16 bits a stored message holds (2:343/65536) is kept with a fault naming
// its line, and no netmail message is addressed with it (reports/costs_netmail.h). An address
// that reads as none (a free text) is no fault: it only shows in the report headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavix {

inline constexpr char InstallationInfoName[] = "KAVIX.INF";
// Characters the set-up lets the user type for each text (they fit the report header's field).
inline constexpr int InstallationFieldWidth = 32;

// The start-up screen: the program's name and version, what it does and where FD points, in the
// report colours. With a terminal it stays up to a moment and a half, or until a key is waiting
// (the key is left for whoever reads it next); unattended it does not wait.
void showStartup(std::uint8_t textColour, std::uint8_t highlightColour, std::uint8_t background, bool english,
                 bool unattended);

// Asks for the sysop's name and the node's address, each in a data-entry text field that starts
// with the current value (Esc or an empty Enter keeps it), and stores both in KAVIX.INF. `extra` is kept
// as it is. Unattended, nothing is asked and nothing is written. `addressFault`, when given, gets
// the fault of the address as stored (see addressFaultOf).
void setupInstallation(bool english, std::string_view version, std::string& sysop, std::string& address,
                       std::string& extra, bool unattended, std::string* addressFault = nullptr);

// KAVIX.INF as a DOS path: FD, a "\" added when it is not empty and does not end in one, then
// the name; FD unset or empty: the name alone.
std::string installationInfoPath();

// The file's bytes for the two texts, and the two texts from a file's bytes (a key that the
// bytes lack leaves its text as it is; of two lines with one key, the last counts).
// `addressLine`, when given, gets the number of the line the address was read from (1 for the
// first line), 0 when none.
std::string encodeInstallationInfo(std::string_view sysop, std::string_view address);
void decodeInstallationInfo(std::string_view bytes, std::string& sysop, std::string& address,
                            int* addressLine = nullptr);

// Empty when `address` can address a netmail message, or reads as no address at all; otherwise
// "PATH:LINE: " (the host path of `path`, and `line`), what is wrong ("node 65536 is outside
// 0..65535") and the line as it stands ("(Address=2:343/65536)"), as CP437 text with control
// bytes as "?".
std::string addressFaultOf(std::string_view address, std::string_view path, int line);

// Reads KAVIX.INF into the texts; a missing file leaves them as they are and answers false. A
// file that exists but cannot be read is the fatal I/O error. `addressFault`, when given, gets
// the fault of the address read (addressFaultOf; empty when the file holds no address).
bool loadInstallationInfo(std::string& sysop, std::string& address, std::string* addressFault = nullptr);

// Writes KAVIX.INF from the texts (atomically).
void saveInstallationInfo(std::string_view sysop, std::string_view address);

}  // namespace kavix
