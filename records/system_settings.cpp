/*
 * Converts SystemSettings to and from the 424-byte settings file, and edits the hour bits of the
 * tariff table. encodeSettings appends the fields in file order through putText and putReal.
 * decodeSettings reads them back at fixed offsets and hands the tariff section to
 * decodeTariffSection, so the two must follow the same layout. setTariffHour keeps each entry's
 * marker in step with its mask, and TariffTable::at maps 1-based tariff and weekday numbers onto
 * the array.
 */
#include "records/system_settings.h"

#include <algorithm>
#include <cmath>

#include "screen/screen_output.h"

namespace kavix {

namespace {

// What an out-of-range tariff or weekday reads as.
const TariffDayEntry emptyEntry{};

bool inTable(int tariff, int weekday) {
  // Both numbers are 1-based, so tariff 0 or weekday 8 fails here, and at() then hands out an
  // empty entry instead of indexing past the array.
  return tariff >= 1 && tariff <= MaxTariffs && weekday >= 1 && weekday <= DaysPerWeek;
}

// The text at its full width: cut, then padded with zero bytes.
void putText(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t n = std::min(text.size(), width);
  out.append(text.substr(0, n));
  // n is at most width, so width - n cannot wrap; "Costs.KVX" in a 40-wide field gets 31 zero
  // bytes after it.
  out.append(width - n, '\0');
}

// A stored text: the field without any of its zero bytes.
std::string takeText(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (char c : field) {
    // Zero bytes are dropped wherever they sit, not only at the end, so a text with a zero inside
    // comes back shorter.
    if (c != '\0') text.push_back(c);
  }
  return text;
}

void putReal(std::string& out, double value) {
  const StoredReal stored = encodeReal(value);
  out.push_back(static_cast<char>(stored.whole));
  out.push_back(static_cast<char>(stored.hundredths));
}

double takeReal(std::string_view bytes, std::size_t offset) {
  return decodeReal({static_cast<std::uint8_t>(bytes[offset]), static_cast<std::uint8_t>(bytes[offset + 1])});
}

std::uint8_t byteAt(std::string_view bytes, std::size_t offset) { return static_cast<std::uint8_t>(bytes[offset]); }

}  // namespace

bool tariffHourSet(const TariffDayEntry& entry, int hour) {
  if (hour < 1 || hour > 24) return false;
  const int i = hour - 1;
  // Hour 10 gives i = 9, byte 1, shift 6: the value 64 of byte 1.
  return (entry.hourMask[i / 8] >> (7 - i % 8)) & 1;
}

void setTariffHour(TariffDayEntry& entry, int hour, bool on) {
  if (hour < 1 || hour > 24) return;
  const int i = hour - 1;
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (7 - i % 8));
  if (on) {
    entry.hourMask[i / 8] |= bit;
  } else {
    entry.hourMask[i / 8] &= static_cast<std::uint8_t>(~bit);
  }
  // The marker is worked out again from all three bytes, so clearing the last set hour returns it
  // to MarkerEmpty.
  const bool any = entry.hourMask[0] || entry.hourMask[1] || entry.hourMask[2];
  entry.marker = any ? MarkerUsed : MarkerEmpty;
}

TariffDayEntry& TariffTable::at(int tariff, int weekday) {
  if (!inTable(tariff, weekday)) {
    // Emptied on every out-of-range call, so a write made through an earlier such call never shows
    // on the next read.
    outside = TariffDayEntry{};
    return outside;
  }
  return entries[tariff - 1][weekday - 1];
}

const TariffDayEntry& TariffTable::at(int tariff, int weekday) const {
  if (!inTable(tariff, weekday)) return emptyEntry;
  return entries[tariff - 1][weekday - 1];
}

void clearTariffTable(TariffTable& table) {
  for (auto& row : table.entries) {
    for (auto& entry : row) entry = TariffDayEntry{};
  }
}

void setDirectVideo(SystemSettings& s, bool on) {
  s.directVideo = on;
  // Setting only s.directVideo would leave the toolkit on its old output path.
  toolkit().directVideo = on;
}

// ---- The file format ----

StoredReal encodeReal(double value) {
  if (!(value > 0)) return {};  // negative, zero or NaN
  // Tested before rounding, because 255.996 would otherwise round to 25600 hundredths, a whole
  // part of 256 that does not fit a byte.
  if (value >= 255.99) return {255, 99};
  // Hundredths rounded to the nearest: 1.15 is 114.999... hundredths in binary.
  const long hundredths = std::lround(value * 100.0);
  const long capped = std::min(hundredths, 25599L);
  return {static_cast<std::uint8_t>(capped / 100), static_cast<std::uint8_t>(capped % 100)};
}

double decodeReal(StoredReal stored) { return stored.whole + stored.hundredths / 100.0; }

std::string encodeSettings(const SystemSettings& s) {
  std::string out;
  out.reserve(SettingsFileSize);
  out.append(SettingsSignature);
  out.push_back(static_cast<char>(s.settingsVersion));
  putText(out, s.systemName, SystemNameWidth);
  // With both switches on the byte is 128 + 64 = 192.
  out.push_back(static_cast<char>((s.directVideo ? 128 : 0) + (s.english ? 64 : 0)));
  putText(out, s.costsReportName, ReportNameWidth);
  putText(out, s.outboundReportName, ReportNameWidth);
  putText(out, s.inboundReportName, ReportNameWidth);
  putText(out, s.printerDevice, PrinterDeviceWidth);
  putReal(out, s.stepPrice);
  putReal(out, s.taxPercent);
  putReal(out, s.secondsToConnect);
  out.push_back(static_cast<char>(std::min<int>(s.tariffCount, MaxTariffs)));
  for (const auto& row : s.tariffs.entries) {
    for (const auto& entry : row) {
      for (std::uint8_t b : entry.hourMask) out.push_back(static_cast<char>(b));
      out.push_back(static_cast<char>(entry.marker));
    }
  }
  return out;
}

void decodeTariffSection(std::string_view section, std::uint8_t& tariffCount, TariffTable& table) {
  // A stored count of 12 reads as 9. The table is read in full whatever the count.
  tariffCount = std::min<std::uint8_t>(byteAt(section, 0), MaxTariffs);
  std::size_t at = 1;
  for (auto& row : table.entries) {
    for (auto& entry : row) {
      // Four bytes per entry over 63 entries plus the count byte end `at` at 253, the section
      // size.
      for (std::uint8_t& b : entry.hourMask) b = byteAt(section, at++);
      entry.marker = byteAt(section, at++);
    }
  }
}

void decodeSettings(std::string_view bytes, SystemSettings& s) {
  s.signature = std::string(bytes.substr(0, 5));
  s.settingsVersion = byteAt(bytes, 5);
  s.systemName = takeText(bytes.substr(6, SystemNameWidth));
  // The flags byte sits at 38 because systemName takes the 32 bytes from offset 6.
  const std::uint8_t flags = byteAt(bytes, 38);
  s.costsReportName = takeText(bytes.substr(39, ReportNameWidth));
  s.outboundReportName = takeText(bytes.substr(79, ReportNameWidth));
  s.inboundReportName = takeText(bytes.substr(119, ReportNameWidth));
  s.printerDevice = takeText(bytes.substr(159, PrinterDeviceWidth));
  s.stepPrice = takeReal(bytes, 165);
  s.taxPercent = takeReal(bytes, 167);
  s.secondsToConnect = takeReal(bytes, 169);
  decodeTariffSection(bytes.substr(TariffSectionOffset, TariffSectionSize), s.tariffCount, s.tariffs);
  // taxApplies has no byte in the file and is rebuilt here on each decode.
  s.taxApplies = s.taxPercent > 0;
  s.directVideo = (flags & 128) != 0;
  s.english = (flags & 64) != 0;
}

}  // namespace kavix
