#include "records/destination_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "records/text_helpers.h"

namespace kavix {

namespace {

constexpr char CtrlZ = 26;

DestinationList theList;

bool validSlot(int d) { return d >= 0 && d <= MaxDestinations; }

}  // namespace

int clampedTariffCount(int tariffCount) {
  if (tariffCount < 0) return 0;
  if (tariffCount > ChargeRows - 1) return ChargeRows - 1;
  return tariffCount;
}

DestinationList& destinationList() { return theList; }

void resetDestinationList() { theList = DestinationList{}; }

void applyDestinationListDefaults() {
  theList.count = 0;
  theList.fileName = DefaultDestinationListName;
}

DestinationEntry destinationEntry(int d) {
  DestinationEntry entry;
  if (d < 1 || d > theList.count || d > MaxDestinations) return entry;
  entry.name = theList.names[d];
  entry.initialCharge = theList.charges[0][d];
  for (int t = 1; t < ChargeRows; ++t) entry.chargeFrequency[t] = theList.charges[t][d];
  return entry;
}

double destinationCharge(int row, int d) {
  if (row < 0 || row >= ChargeRows || d < 1 || d > MaxDestinations) return 0;
  return theList.charges[row][d];
}

double initialCharge(int d) { return destinationCharge(0, d); }

double chargeFrequency(int d, int tariff) {
  if (tariff < 1) return 0;
  return destinationCharge(tariff, d);
}

ListTokenSource listTokenSource(std::string_view bytes) {
  const std::size_t end = bytes.find(CtrlZ);
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  return ListTokenSource{bytes, 0};
}

// Reads one character at a time; `pending` counts the characters read since the token started,
// leading separators and comments not counted.
std::string readListToken(ListTokenSource& source) {
  std::string token;
  int pending = 0;
  bool complete = false;
  while (!source.atEnd() && !complete) {
    const char c = source.data[source.pos++];
    ++pending;
    if (c == ';') {
      // A comment runs to its line end (LF, CR or CR LF), which it takes with it.
      while (!source.atEnd()) {
        const char s = source.data[source.pos++];
        if (s == '\n') break;
        if (s == '\r') {
          if (!source.atEnd() && source.data[source.pos] == '\n') ++source.pos;
          break;
        }
      }
      --pending;
      if (pending > 0) complete = true;
    } else if (c == ' ' || c == '\r' || c == '\n') {
      if (pending > 1) complete = true;
      else --pending;
    } else {
      token += (c == '_') ? ' ' : c;
    }
  }
  return token;
}

double listNumberValue(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && token[i] == ' ') ++i;
  const std::size_t start = i;
  auto isDigit = [&](std::size_t k) { return k < token.size() && token[k] >= '0' && token[k] <= '9'; };
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  if (!isDigit(i)) return 0;
  while (isDigit(i)) ++i;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!isDigit(i)) return 0;
    while (isDigit(i)) ++i;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!isDigit(i)) return 0;
    while (isDigit(i)) ++i;
  }
  if (i != token.size()) return 0;
  const std::string number(token.substr(start));
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

bool readDestinationListFrom(std::string_view bytes, int tariffCount) {
  tariffCount = clampedTariffCount(tariffCount);
  theList.tariffCountRead = tariffCount;
  for (int row = 0; row < ChargeRows; ++row)
    for (int d = 1; d <= MaxDestinations; ++d) theList.charges[row][d] = 0;
  theList.count = 0;

  ListTokenSource source = listTokenSource(bytes);
  for (;;) {
    const std::string token = readListToken(source);
    if (token.empty()) return false;
    if (token[0] != '%') continue;
    if (theList.count == MaxDestinations) return true;  // no room: the rest is not held
    const int d = ++theList.count;
    theList.names[d] = token.substr(1, MaxDestinationNameLength);
    theList.charges[0][d] = listNumberValue(readListToken(source));
    for (int t = 1; t <= tariffCount; ++t) theList.charges[t][d] = listNumberValue(readListToken(source));
  }
}

int findDestination(std::string_view name) {
  // Equality after upperAscii of both, without building the upper-cased copies.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (int d = 1; d <= theList.count && d <= MaxDestinations; ++d) {
    const std::string& entry = theList.names[d];
    if (entry.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) same = upper(entry[i]) == upper(name[i]);
    if (same) return d;
  }
  return 0;
}

std::string spacesToUnderscores(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

bool destinationListFull() { return theList.count >= MaxDestinations; }

int nextDestinationSlot() { return destinationListFull() ? 0 : theList.count + 1; }

int beginNextDestination(std::string_view name) {
  const int d = nextDestinationSlot();
  if (d == 0) return 0;
  theList.names[d] = spacesToUnderscores(name.substr(0, MaxDestinationNameLength));
  for (int row = 0; row < ChargeRows; ++row) theList.charges[row][d] = 0;
  return d;
}

std::string destinationLine(int d, int tariffCount) {
  if (!validSlot(d)) d = 0;
  tariffCount = clampedTariffCount(tariffCount);
  const std::string name = d == 0 ? std::string() : theList.names[d];
  std::string line(1, '%');
  line += padRight(spacesToUnderscores(name), 35, ' ');
  line += padText(formatMoney(theList.charges[0][d], 4), 5, ' ', 0);
  for (int t = 1; t <= tariffCount; ++t) line += padText(formatMoney(theList.charges[t][d], 4), 12, ' ', 0);
  line += "\r\n";
  return line;
}

}  // namespace kavix
