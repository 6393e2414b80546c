#include "records/destination_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "records/scan_state.h"
#include "records/text_helpers.h"

namespace kavix {

namespace {

constexpr char CtrlZ = 26;

bool validSlot(int d) { return d >= 0 && d <= MaxDestinations; }

// The bytes that the list's reader takes as syntax, or that an editor does not show.
bool unsafeInListName(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127 || c == ';';
}

// A character of a name as the lookup compares it.
char keyChar(char c) {
  if (c == '_') return ' ';
  if (unsafeInListName(c)) return '?';
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

// Two names the lookup takes as one.
bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (keyChar(a[i]) != keyChar(b[i])) return false;
  return true;
}

}  // namespace

int clampedTariffCount(int tariffCount) {
  if (tariffCount < 0) return 0;
  if (tariffCount > ChargeRows - 1) return ChargeRows - 1;
  return tariffCount;
}

void applyDestinationListDefaults(DestinationList& list) {
  list.count = 0;
  list.fileName = DefaultDestinationListName;
}

DestinationEntry destinationEntry(const DestinationList& list, int d) {
  DestinationEntry entry;
  if (d < 1 || d > list.count || d > MaxDestinations) return entry;
  entry.name = list.names[d];
  entry.initialCharge = list.charges[0][d];
  for (int t = 1; t < ChargeRows; ++t) entry.chargeFrequency[t] = list.charges[t][d];
  return entry;
}

double destinationCharge(const DestinationList& list, int row, int d) {
  if (row < 0 || row >= ChargeRows || d < 1 || d > MaxDestinations) return 0;
  return list.charges[row][d];
}

double initialCharge(const DestinationList& list, int d) { return destinationCharge(list, 0, d); }

double chargeFrequency(const DestinationList& list, int d, int tariff) {
  if (tariff < 1) return 0;
  return destinationCharge(list, tariff, d);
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
      if (token.empty() && !source.lastTokenCut) source.tokenLine = source.line;
      token += (c == '_') ? ' ' : c;
    } else {
      source.lastTokenCut = true;
      pending = 2;  // the token has begun, whatever its kept length
    }
  }
  return token;
}

namespace {

// The token's value when it is a number (see listNumberValue); false when it is none.
bool parseListNumber(std::string_view token, double& value) {
  std::size_t i = 0;
  while (i < token.size() && token[i] == ' ') ++i;
  const std::size_t start = i;
  auto isDigit = [&](std::size_t k) { return k < token.size() && token[k] >= '0' && token[k] <= '9'; };
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  if (!isDigit(i)) return false;
  while (isDigit(i)) ++i;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!isDigit(i)) return false;
    while (isDigit(i)) ++i;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!isDigit(i)) return false;
    while (isDigit(i)) ++i;
  }
  if (i != token.size()) return false;
  const std::string number(token.substr(start));
  value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value);
}

}  // namespace

double listNumberValue(std::string_view token) {
  double value = 0;
  return parseListNumber(token, value) ? value : 0;
}

bool isListNumber(std::string_view token) {
  double value = 0;
  return parseListNumber(token, value);
}

namespace {

// How a token is shown in a message: as the file has it ("_" for what the reader took as a
// space: a token holds no real space), control bytes as "?", cut to a readable length.
std::string shownToken(std::string_view token) {
  constexpr std::size_t MaxShown = 40;
  std::string shown;
  for (std::size_t i = 0; i < token.size() && i < MaxShown; ++i) {
    const auto b = static_cast<unsigned char>(token[i]);
    shown += b == ' ' ? '_' : (b < 32 || b == 127) ? '?' : token[i];
  }
  if (token.size() > MaxShown) shown += "...";
  return shown;
}

std::string quoted(std::string_view token) {
  std::string text(1, '"');
  text += shownToken(token);
  text += '"';
  return text;
}

std::string figures(int n) { return std::to_string(n) + (n == 1 ? " figure" : " figures"); }

std::string tariffsInUse(int n) { return std::to_string(n) + (n == 1 ? " tariff" : " tariffs") + " in use"; }

// The doubtful places of one read: counted, and told to the sink when there is one.
class DoubtNotes {
 public:
  DoubtNotes(const DestinationList& list, const ListDoubtSink* sink, int tariffCount)
      : list_(list), sink_(sink && sink->report ? sink : nullptr), tariffCount_(tariffCount) {}

  int count() const { return count_; }

  // An entry begins: its name token (with "%") on `line`, in slot d (the names before it are
  // held in slots 1..d-1).
  void entryBegins(int d, std::string_view nameToken, int line) {
    flushStray();
    lastEntry_.clear();
    const std::string_view name = nameToken.substr(1);
    lines_[d] = line;
    if (name.size() > RemoteNameLength) {
      note(line, [&] {
        return "entry " + quoted(nameToken) + ": the name has " + std::to_string(name.size()) +
               " characters, and a system's name in the log is read to " + std::to_string(RemoteNameLength) +
               ", so it never matches";
      });
      return;
    }
    const std::string& held = list_.names[d];
    for (int other = 1; other < d; ++other) {
      if (sameKey(list_.names[other], held)) {
        note(line, [&] {
          return "entry " + quoted(nameToken) + ": the same name as the entry of line " +
                 std::to_string(lines_[other]) + ", which is the one used; this one never is";
        });
        return;
      }
    }
  }

  // Figure `row` (0 the initial charge, t the charge frequency of tariff t) of the entry named
  // `nameToken`.
  void figure(std::string_view nameToken, int row, std::string_view token, bool cut, int line) {
    if (!cut && isListNumber(token)) return;
    note(line, [&] {
      const std::string which = row == 0 ? "its initial charge " : "its figure for tariff " + std::to_string(row) + " ";
      return "entry " + quoted(nameToken) + ": " + which + quoted(token) + " is not a number and counts as 0";
    });
  }

  // The entry ended with `got` of its figures (fewer than wanted when it was cut short).
  void entryEnds(std::string_view nameToken, int line, int got) {
    const int wanted = tariffCount_ + 1;
    if (got < wanted) {
      note(line, [&] {
        return "entry " + quoted(nameToken) + " has " + figures(got) + " of " + std::to_string(wanted) +
               " (the initial charge and one per tariff, " + tariffsInUse(tariffCount_) +
               "): the missing ones count as 0";
      });
      lastEntry_.clear();
    } else {
      lastEntry_ = nameToken;
    }
  }

  // A token that belongs to no entry, on `line`. Those of one line make one place.
  void stray(std::string_view token, int line) {
    if (!strayText_.empty() && line != strayLine_) flushStray();
    if (strayText_.empty()) {
      strayLine_ = line;
      // Right after an entry's last figure, a number is a figure too many.
      strayAfter_ = isListNumber(token) ? lastEntry_ : std::string();
    } else {
      strayText_ += ' ';
    }
    lastEntry_.clear();
    if (strayText_.size() < 60) strayText_ += shownToken(token);
    else if (strayText_.compare(strayText_.size() - 3, 3, "...") != 0) strayText_ += "...";
  }

  // Entry d + 1 is past the tables.
  void pastLimit(std::string_view nameToken, int line) {
    flushStray();
    note(line, [&] {
      return "entry " + quoted(nameToken) + " is the " + std::to_string(MaxDestinations + 1) +
             "st: the list holds " + std::to_string(MaxDestinations) +
             " entries, so neither this one nor any after it is used";
    });
  }

  // The end of the data.
  void end() { flushStray(); }

 private:
  template <typename Message>
  void note(int line, Message message) {
    ++count_;
    if (sink_) sink_->report(sink_->context, line, message());
  }

  void flushStray() {
    if (strayText_.empty()) return;
    note(strayLine_, [&] {
      if (!strayAfter_.empty())
        return "entry " + quoted(strayAfter_) + " has more figures than the " + std::to_string(tariffCount_ + 1) +
               " it takes (the initial charge and one per tariff, " + tariffsInUse(tariffCount_) +
               "): \"" + strayText_ + "\" is ignored";
      return "text outside any entry is ignored: \"" + strayText_ + "\" (an entry begins with \"%\")";
    });
    strayText_.clear();
    strayAfter_.clear();
  }

  const DestinationList& list_;  // the list being read, whose names are held so far
  const ListDoubtSink* sink_;
  int tariffCount_;
  int count_ = 0;
  std::array<int, MaxDestinations + 1> lines_{};
  std::string lastEntry_;   // the entry whose figures were all read just before (its token)
  std::string strayText_;   // the stray tokens of strayLine_ so far
  std::string strayAfter_;  // the entry those follow directly, when the first is a number
  int strayLine_ = 0;
};

}  // namespace

bool readDestinationListFrom(DestinationList& list, std::string_view bytes, int tariffCount,
                             const ListDoubtSink* doubts) {
  ListTokenSource source = listTokenSource(bytes);
  return readDestinationListFrom(list, source, tariffCount, doubts);
}

bool readDestinationListFrom(DestinationList& list, ListTokenSource& source, int tariffCount,
                             const ListDoubtSink* doubts) {
  tariffCount = clampedTariffCount(tariffCount);
  list.tariffCountRead = tariffCount;
  ++list.revision;
  for (int row = 0; row < ChargeRows; ++row)
    for (int d = 1; d <= MaxDestinations; ++d) list.charges[row][d] = 0;
  list.count = 0;
  DoubtNotes notes(list, doubts, tariffCount);
  const auto finish = [&](bool pastLimit) {
    notes.end();
    list.entriesPastLimit = pastLimit;
    list.doubtfulPlaces = notes.count();
    return pastLimit;
  };

  std::string token = readListToken(source);
  for (;;) {
    if (token.empty()) return finish(false);
    if (token[0] != '%') {
      notes.stray(token, source.tokenLine);
      token = readListToken(source);
      continue;
    }
    if (list.count == MaxDestinations) {
      notes.pastLimit(token, source.tokenLine);
      return finish(true);  // no room: the rest is not held
    }
    const int d = ++list.count;
    const int entryLine = source.tokenLine;
    const std::string nameToken = std::move(token);
    list.names[d] = nameToken.substr(1, MaxDestinationNameLength);
    notes.entryBegins(d, nameToken, entryLine);
    token.clear();
    int got = 0;
    for (int row = 0; row <= tariffCount; ++row) {
      std::string number = readListToken(source);
      if (number.empty()) break;
      if (number[0] == '%') {
        // The entry was cut short (a line torn by a crash, a number forgotten): this token is
        // the next entry, not a number of this one.
        token = std::move(number);
        break;
      }
      notes.figure(nameToken, row, number, source.lastTokenCut, source.tokenLine);
      list.charges[row][d] = source.lastTokenCut ? 0 : listNumberValue(number);
      ++got;
    }
    notes.entryEnds(nameToken, entryLine, got);
    if (got <= tariffCount && token.empty()) return finish(false);  // the data ended inside the entry
    if (token.empty()) token = readListToken(source);
  }
}

std::string destinationNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = keyChar(c);
  return key;
}

int findDestination(const DestinationList& list, std::string_view name) {
  // The lookup forms compared character by character, without building them (a scan looks a
  // name up for every call).
  for (int d = 1; d <= list.count && d <= MaxDestinations; ++d) {
    if (sameKey(list.names[d], name)) return d;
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

bool destinationListFull(const DestinationList& list) { return list.count >= MaxDestinations; }

int nextDestinationSlot(const DestinationList& list) { return destinationListFull(list) ? 0 : list.count + 1; }

int beginNextDestination(DestinationList& list, std::string_view name) {
  const int d = nextDestinationSlot(list);
  if (d == 0) return 0;
  ++list.revision;
  list.names[d] = listNameForm(name.substr(0, MaxDestinationNameLength));
  for (int row = 0; row < ChargeRows; ++row) list.charges[row][d] = 0;
  return d;
}

std::string destinationLine(const DestinationList& list, int d, int tariffCount) {
  if (!validSlot(d)) d = 0;
  tariffCount = clampedTariffCount(tariffCount);
  const std::string name = d == 0 ? std::string() : list.names[d];
  std::string line(1, '%');
  line += padRight(listNameForm(name), 35, ' ');
  line += padText(formatMoney(list.charges[0][d], 4), 5, ' ', 0);
  for (int t = 1; t <= tariffCount; ++t) line += padText(formatMoney(list.charges[t][d], 4), 12, ' ', 0);
  line += "\r\n";
  return line;
}

}  // namespace kavix
