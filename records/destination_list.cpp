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

bool ListTokenSource::atEnd() {
  if (pos < data.size()) return false;
  if (ended || !more) return true;
  std::string_view fresh = more(context);
  if (fresh.empty()) ended = true;
  const std::size_t mark = fresh.find(CtrlZ);
  if (mark != std::string_view::npos) {
    fresh = fresh.substr(0, mark);
    ended = true;
  }
  data = fresh;
  pos = 0;
  return data.empty();
}

ListTokenSource listTokenSource(std::string_view bytes) {
  const std::size_t end = bytes.find(CtrlZ);
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  ListTokenSource source;
  source.data = bytes;
  return source;
}

ListTokenSource listTokenSource(std::string_view (*more)(void* context), void* context) {
  ListTokenSource source;
  source.more = more;
  source.context = context;
  return source;
}

// Reads one character at a time; `pending` counts the characters read since the token started,
// leading separators and comments not counted.
std::string readListToken(ListTokenSource& source) {
  std::string token;
  int pending = 0;
  bool complete = false;
  source.lastTokenCut = false;
  while (!complete && !source.atEnd()) {
    const char c = source.take();
    ++pending;
    if (c == ';') {
      // A comment runs to its line end (LF, CR or CR LF), which it takes with it.
      while (!source.atEnd()) {
        const char s = source.take();
        if (s == '\n') break;
        if (s == '\r') {
          if (source.peek() == '\n') source.take();
          break;
        }
      }
      --pending;
      if (pending > 0) complete = true;
    } else if (c == ' ' || c == '\r' || c == '\n') {
      if (pending > 1) complete = true;
      else --pending;
    } else if (token.size() < MaxListTokenLength) {
      token += (c == '_') ? ' ' : c;
    } else {
      source.lastTokenCut = true;
      pending = 2;  // the token has begun, whatever its kept length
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
  ListTokenSource source = listTokenSource(bytes);
  return readDestinationListFrom(source, tariffCount);
}

bool readDestinationListFrom(ListTokenSource& source, int tariffCount) {
  tariffCount = clampedTariffCount(tariffCount);
  theList.tariffCountRead = tariffCount;
  for (int row = 0; row < ChargeRows; ++row)
    for (int d = 1; d <= MaxDestinations; ++d) theList.charges[row][d] = 0;
  theList.count = 0;

  std::string token = readListToken(source);
  for (;;) {
    if (token.empty()) return false;
    if (token[0] != '%') {
      token = readListToken(source);
      continue;
    }
    if (theList.count == MaxDestinations) return true;  // no room: the rest is not held
    const int d = ++theList.count;
    theList.names[d] = token.substr(1, MaxDestinationNameLength);
    token.clear();
    for (int row = 0; row <= tariffCount; ++row) {
      std::string number = readListToken(source);
      if (number.empty()) return false;
      if (number[0] == '%') {
        // The entry was cut short (a line torn by a crash, a number forgotten): this token is
        // the next entry, not a number of this one.
        token = std::move(number);
        break;
      }
      theList.charges[row][d] = source.lastTokenCut ? 0 : listNumberValue(number);
    }
    if (token.empty()) token = readListToken(source);
  }
}

namespace {

// The bytes that the list's reader takes as syntax, or that an editor does not show.
bool unsafeInListName(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127 || c == ';';
}

}  // namespace

namespace {

char keyChar(char c) {
  if (c == '_') return ' ';
  if (unsafeInListName(c)) return '?';
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

}  // namespace

std::string destinationNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = keyChar(c);
  return key;
}

int findDestination(std::string_view name) {
  // The lookup forms compared character by character, without building them (a scan looks a
  // name up for every call).
  for (int d = 1; d <= theList.count && d <= MaxDestinations; ++d) {
    const std::string& entry = theList.names[d];
    if (entry.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) same = keyChar(entry[i]) == keyChar(name[i]);
    if (same) return d;
  }
  return 0;
}

std::string listNameForm(std::string_view name) {
  std::string stored(name);
  for (char& c : stored) {
    if (c == ' ') c = '_';
    else if (unsafeInListName(c)) c = '?';
  }
  return stored;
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
  theList.names[d] = listNameForm(name.substr(0, MaxDestinationNameLength));
  for (int row = 0; row < ChargeRows; ++row) theList.charges[row][d] = 0;
  return d;
}

std::string destinationLine(int d, int tariffCount) {
  if (!validSlot(d)) d = 0;
  tariffCount = clampedTariffCount(tariffCount);
  const std::string name = d == 0 ? std::string() : theList.names[d];
  std::string line(1, '%');
  line += padRight(listNameForm(name), 35, ' ');
  line += padText(formatMoney(theList.charges[0][d], 4), 5, ' ', 0);
  for (int t = 1; t <= tariffCount; ++t) line += padText(formatMoney(theList.charges[t][d], 4), 12, ' ', 0);
  line += "\r\n";
  return line;
}

}  // namespace kavix
