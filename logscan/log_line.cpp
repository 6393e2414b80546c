#include "logscan/log_line.h"

#include <cstring>

#include "records/text_helpers.h"

namespace kavix {

namespace {

bool contains(std::string_view line, std::string_view what) {
  return line.find(what) != std::string_view::npos;
}

bool beginsWith(std::string_view line, std::string_view what) {
  // Compared in place: the prefixes are one or two characters, tested on every line.
  if (line.size() < what.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i)
    if (line[i] != what[i]) return false;
  return true;
}

// The keyword stands in `line` at index i (a literal: its length is known here, so the compare
// is a few loads, not a call).
template <std::size_t N>
bool standsAt(std::string_view line, std::size_t i, const char (&keyword)[N]) {
  return i + (N - 1) <= line.size() && std::memcmp(line.data() + i, keyword, N - 1) == 0;
}

int length(std::string_view line) { return static_cast<int>(line.size()); }


// A decimal number from `text` with every space removed; 0 when it is not one; modulo 256.
std::uint8_t clockNumber(std::string_view text) {
  // The usual text, digits and spaces, read in one pass (nine digits or fewer stay inside
  // parseDecimal's range, so the value is its).
  std::uint32_t value = 0;
  int digitCount = 0;
  bool plain = true;
  for (const char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9' || ++digitCount > 9) {
      plain = false;
      break;
    }
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (plain) return static_cast<std::uint8_t>(value);
  // Any other text by the rule itself. Only the characters copied are read: the buffer is not
  // cleared first.
  char digits[MaxTextLength];
  std::size_t n = 0;
  for (char c : text)
    if (c != ' ' && n < sizeof digits) digits[n++] = c;
  return static_cast<std::uint8_t>(parseDecimal(std::string_view(digits, n)));
}

// The place of the first ":" of a clock text, or npos (a loop: the texts are a few characters,
// shorter than a call's set-up).
std::size_t clockColon(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == ':') return i;
  return std::string_view::npos;
}

}  // namespace

int positionOf(std::string_view line, std::string_view what) {
  const std::size_t at = line.find(what);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string_view characters(std::string_view line, int a, int b) {
  if (a < 1) a = 1;
  if (b > length(line)) b = length(line);
  if (a > b) return {};
  return line.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}

// ---- Recognisers ----

bool isDateHeader(std::string_view line) { return contains(line, "-----"); }
bool isCallStart(std::string_view line) { return contains(line, "Calling"); }
bool isPlusLine(std::string_view line) { return contains(line, "+"); }

bool isRemoteIdent(std::string_view line) {
  return isPlusLine(line) && !isCallStart(line) && contains(line, ", ") && !contains(line, "errorlevel");
}

bool isShortPlusLine(std::string_view line) {
  return isPlusLine(line) && !isCallStart(line) && line.size() <= 12;
}

bool isFailurePlain(std::string_view line) {
  static constexpr std::string_view keywords[] = {
      "Session handshake fail", "Carrier lost", "Fatal timeout", "No response",
      "Too much garbage",       "Fail",         "Unable",        "Seek error",
  };
  if (beginsWith(line, "! ")) return true;
  for (std::string_view k : keywords)
    if (contains(line, k)) return true;
  return false;
}

bool isFailure(std::string_view line) {
  // One pass over the line, comparing at a position only when it holds the first letter of a
  // keyword, instead of a search of the whole line per keyword.
  if (beginsWith(line, "! ")) return true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    switch (line[i]) {
      case 'S':
        if (standsAt(line, i, "Session handshake fail") || standsAt(line, i, "Seek error")) return true;
        break;
      case 'C':
        if (standsAt(line, i, "Carrier lost")) return true;
        break;
      case 'F':
        if (standsAt(line, i, "Fail") || standsAt(line, i, "Fatal timeout")) return true;
        break;
      case 'N':
        if (standsAt(line, i, "No response")) return true;
        break;
      case 'T':
        if (standsAt(line, i, "Too much garbage")) return true;
        break;
      case 'U':
        if (standsAt(line, i, "Unable")) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

bool isDetailStart(std::string_view line) { return contains(line, "~"); }

bool isSummaryTo(std::string_view line, LineLevel level) {
  if (level == LineLevel::TopLevel) return beginsWith(line, "$ ") && contains(line, " To");
  return beginsWith(line, "$") && contains(line, " To") && !isCallStart(line);
}

bool isSummaryFrom(std::string_view line, LineLevel level) {
  return beginsWith(line, level == LineLevel::TopLevel ? "$ " : "$") && contains(line, " From");
}

bool isProgressLine(std::string_view line) { return beginsWith(line, "+ "); }
bool isQueryLine(std::string_view line) { return contains(line, "? "); }
bool isTransferLine(std::string_view line) { return beginsWith(line, "*"); }
bool isOwnHeader(std::string_view line) {
  return line.starts_with("----------  ") && contains(line, ", Kavix v") && line.ends_with(" processing log file.");
}
bool isUnableLine(std::string_view line) { return contains(line, "Unable"); }
bool isSentTransfer(std::string_view line) { return isTransferLine(line) && contains(line, "Sent"); }
bool isReceivedTransfer(std::string_view line) { return isTransferLine(line) && contains(line, "Rcvd"); }
bool isCpsForm(std::string_view line) { return isTransferLine(line) && contains(line, "CPS"); }
bool isEfficiencyLine(std::string_view line) { return contains(line, "Effic"); }
bool isAkaLine(std::string_view line) { return contains(line, "AKA"); }
bool isSysopLine(std::string_view line) { return contains(line, "SysOp"); }
bool isUsingLine(std::string_view line) { return contains(line, "Using"); }
bool isSkippedLine(std::string_view line) { return line.empty() || line[0] == '='; }

// ---- Field extractors ----

std::string_view lineTime(std::string_view line) { return characters(line, 2, 10); }
std::string_view lineClock(std::string_view line) { return characters(line, 3, 10); }
std::string_view lineMinuteSecond(std::string_view line) { return characters(line, 6, 10); }
std::string_view headerWeekday(std::string_view line) { return characters(line, 13, 15); }
std::string_view headerDate(std::string_view line) { return characters(line, 17, 22); }
std::string_view headerDateAndYear(std::string_view line) { return characters(line, 17, length(line)); }

int weekdayNumber(std::string_view text, int previous) {
  static constexpr std::string_view names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  for (int d = 0; d < 7; ++d)
    if (text == names[d]) return d + 1;
  return previous;
}

std::string_view callingNode(std::string_view line) {
  return characters(line, positionOf(line, "Calling") + 8, positionOf(line, ",") - 1);
}

std::string_view commaName(std::string_view line) {
  const std::string_view rest = characters(line, positionOf(line, ", ") + 2, length(line));
  const std::size_t comma = rest.find(',');
  return comma == std::string_view::npos ? rest : rest.substr(0, comma);
}

std::string_view identNode(std::string_view line) {
  return characters(line, 13, positionOf(line, ", ") - 1);
}

std::string_view identName(std::string_view line) {
  return characters(line, positionOf(line, ", ") + 2, length(line));
}

std::string_view detailValue(std::string_view line) { return characters(line, 20, length(line)); }

std::string transferFileName(std::string_view line, bool sent, bool cpsForm) {
  const int start = positionOf(line, sent ? "Sent" : "Rcvd") + 5;
  const int end = cpsForm ? positionOf(line, "; ") - 1 : length(line);
  std::string_view path = characters(line, start, end).substr(0, 79);

  // Split as a DOS path: directory up to the last "\" or ":", extension from the last "." of
  // what follows.
  const std::size_t dirEnd = path.find_last_of("\\:");
  const std::string_view file = dirEnd == std::string_view::npos ? path : path.substr(dirEnd + 1);
  const std::size_t dot = file.rfind('.');
  const std::string_view name = file.substr(0, dot).substr(0, 8);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot).substr(0, 4);

  std::string result(8 - name.size(), ' ');
  result.append(name);
  result.append(extension);
  return result;
}

std::string_view transferBytes(std::string_view line) {
  const int close = positionOf(line, "b, ");
  if (close == 0) return MissingFigure;
  return characters(line, positionOf(line, "; ") + 2, close - 1);
}

std::string_view transferCps(std::string_view line) {
  const int start = positionOf(line, "b, ") + 3;
  const int end = positionOf(line, " CPS") - 1;
  if (end <= start) return MissingFigure;
  return characters(line, start, end);
}

std::string_view efficiencyBytes(std::string_view line) {
  const int close = positionOf(line, " bytes)");
  if (close == 0) return MissingFigure;
  return characters(line, positionOf(line, "% (") + 3, close - 1);
}

std::string_view efficiencyCps(std::string_view line) {
  const int start = positionOf(line, " bytes),") + 9;
  const int end = positionOf(line, " Cps.") - 1;
  if (end <= start) return MissingFigure;
  return characters(line, start, end);
}

std::string summaryDuration(std::string_view line) {
  const int len = length(line);
  const int to = positionOf(line, "To ");
  std::size_t comma = line.find(',', to > 0 ? static_cast<std::size_t>(to - 1) : 0);
  const int q = comma == std::string_view::npos ? len : static_cast<int>(comma) + 1;

  std::string result;
  int i = q + 2;
  if (i > len) return result;
  result.push_back(line[i - 1]);  // the first character, whatever it is
  for (++i; i <= len && result.size() < 5 && line[i - 1] != ','; ++i) result.push_back(line[i - 1]);
  return result;
}

std::uint8_t clockFirst(std::string_view text) {
  const std::size_t colon = clockColon(text);
  if (colon == std::string_view::npos) return 0;
  return clockNumber(text.substr(0, colon));
}

std::uint8_t clockSecond(std::string_view text) {
  const std::size_t colon = clockColon(text);
  std::string_view rest = colon == std::string_view::npos ? text : text.substr(colon + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Up to the next ":" or space (a loop of its own: find_first_of looks for each character of
  // the text in the set with a call).
  std::size_t stop = 0;
  while (stop < rest.size() && rest[stop] != ':' && rest[stop] != ' ') ++stop;
  return clockNumber(rest.substr(0, stop));
}

}  // namespace kavix
