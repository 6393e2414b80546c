// The system settings: what the user configures once and keeps (system name, language, screen
// mode, report file names, printer device, step price, tax, seconds to connect, tariff table),
// stored in the 424-byte file KAVIX.SYS in the directory named by the environment variable FD.
//
// File layout (no line ends, no separators; texts at full width, padded with zero bytes; a real
// is two bytes, the integer part and the hundredths 0..99):
//
//   offset size
//      0     5  signature "ZarPo"
//      5     1  settingsVersion (4 is current)
//      6    32  systemName
//     38     1  flags: 128 directVideo, 64 english (bits 0..5 written 0, ignored on reading)
//     39    40  costsReportName
//     79    40  outboundReportName
//    119    40  inboundReportName
//    159     6  printerDevice
//    165     2  stepPrice
//    167     2  taxPercent
//    169     2  secondsToConnect
//    171     1  tariffCount
//    172   252  tariff table: tariff 1..9, for each weekday 1..7 (Monday first): hourMask (3
//               bytes) then marker (1 byte)
//
// Loading, saving and the dialogs about the file are in driver/settings_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavix {

inline constexpr std::size_t SettingsFileSize = 424;
inline constexpr std::size_t TariffSectionOffset = 171;  // tariffCount, then the table
inline constexpr char SettingsSignature[] = "ZarPo";
inline constexpr std::uint8_t CurrentSettingsVersion = 4;
inline constexpr int MaxTariffs = 9;
inline constexpr int DaysPerWeek = 7;
inline constexpr std::size_t TariffSectionSize = 1 + MaxTariffs * DaysPerWeek * 4;  // 253
inline constexpr std::uint8_t MarkerEmpty = 32;  // the entry's mask has no hour set
inline constexpr std::uint8_t MarkerUsed = 128;  // the entry's mask has at least one hour set

// Field widths in the file; a longer text is cut to its width.
inline constexpr std::size_t SystemNameWidth = 32;
inline constexpr std::size_t ReportNameWidth = 40;
inline constexpr std::size_t PrinterDeviceWidth = 6;

inline constexpr char DefaultSystemName[] = "-------- system's name ---------";

// The hours of one weekday that belong to one tariff.
struct TariffDayEntry {
  // One bit per hour 1..24: hour h is bit 7 - (h - 1) % 8 of byte (h - 1) / 8, so hour 1 is the
  // value 128 of byte 0 and hour 24 the value 1 of byte 2.
  std::uint8_t hourMask[3] = {0, 0, 0};
  // MarkerUsed when the mask has a bit set, MarkerEmpty when not (kept in step by the editor).
  std::uint8_t marker = MarkerEmpty;
};

// Hour h (1..24) set in the entry's mask; false for h outside 1..24.
bool tariffHourSet(const TariffDayEntry& entry, int hour);
// Sets or clears hour h (1..24; others ignored) and brings the marker in step with the mask.
void setTariffHour(TariffDayEntry& entry, int hour, bool on);

// 9 tariffs x 7 weekdays.
struct TariffTable {
  TariffDayEntry entries[MaxTariffs][DaysPerWeek];
  // What `at` hands out for numbers outside the table: emptied at every such use, never stored.
  TariffDayEntry outside;

  // The entry of tariff 1..9 on weekday 1..7 (Monday = 1). Numbers outside those ranges give a
  // scratch entry that reads empty and whose changes are thrown away.
  TariffDayEntry& at(int tariff, int weekday);
  const TariffDayEntry& at(int tariff, int weekday) const;
};

// Every entry empty (mask 0 0 0, marker 32).
void clearTariffTable(TariffTable& table);

struct SystemSettings {
  std::string signature = SettingsSignature;        // 5 characters as read
  std::uint8_t settingsVersion = CurrentSettingsVersion;
  std::string systemName = DefaultSystemName;       // at most 32
  // Screen output straight to video memory (true) or through the video BIOS (false). The screen
  // toolkit's own switch (toolkit().directVideo) follows it: change both with setDirectVideo.
  bool directVideo = true;
  bool english = false;                             // interface language: English / Spanish
  std::string costsReportName = "Costs.KVX";        // at most 40 each
  std::string outboundReportName = "FileO.KVX";
  std::string inboundReportName = "FileI.KVX";
  std::string printerDevice = "Lpt1";               // at most 6
  double stepPrice = 0;                             // price of one charge step
  double taxPercent = 0;                            // tax added to charges, in percent
  double secondsToConnect = 7;                      // added to every call's duration
  std::uint8_t tariffCount = 0;                     // tariffs in use, 0..9
  TariffTable tariffs;
  // Derived on every load: taxPercent > 0.
  bool taxApplies = false;
};

// s.directVideo and the screen toolkit's path switch together.
void setDirectVideo(SystemSettings& s, bool on);

// ---- The file format (pure) ----

// A real as stored: the integer part and the hundredths. The value is first kept to 0..255.99
// (a larger one is stored as 255.99, a negative one or a NaN as 0); the hundredths are rounded to
// the nearest, so 1.15 is stored as 1 and 15 (a value that rounds up to the next whole number,
// such as 2.999, is stored as 3 and 0).
struct StoredReal {
  std::uint8_t whole = 0;
  std::uint8_t hundredths = 0;
};
[[nodiscard]] StoredReal encodeReal(double value);
// whole + hundredths / 100.
[[nodiscard]] double decodeReal(StoredReal stored);

// The 424 bytes of the file for `s`. The signature written is always "ZarPo"; texts are cut to
// their widths; a tariffCount above 9 is written as 9.
[[nodiscard]] std::string encodeSettings(const SystemSettings& s);

// Fills `s` from a file's bytes: signature, version, every field, with every zero byte removed
// from the five texts (anywhere in the field), a tariffCount above 9 taken as 9, and taxApplies
// derived. Bits 0..5 of the flags byte are ignored.
// Pre: bytes.size() >= SettingsFileSize (a shorter file is refused by loadSettings).
void decodeSettings(std::string_view bytes, SystemSettings& s);

// Fills tariffCount (above 9 taken as 9) and the table from the 253 bytes that start at offset
// 171 of the file. Pre: section.size() >= 253.
void decodeTariffSection(std::string_view section, std::uint8_t& tariffCount, TariffTable& table);

}  // namespace kavix
