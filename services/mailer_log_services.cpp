#include "services/mailer_log_services.h"

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>

#include "platform/host/environment.h"
#include "platform/pc/dos_files.h"
#include "records/texts.h"

namespace kavix {

namespace {

// Tables of characters, not of pointers: they hold no address to fix up at load, so they sit with
// the program's read-only data.
constexpr char monthNames[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr char weekdayNames[7][4] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// How far back the year of a call is looked for: the weekdays of a date repeat within 28 years.
constexpr int YearSearchSpan = 28;

// Days since 1970-01-01 of a proleptic Gregorian date (negative before).
long daysFromCivil(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<long>(era) * 146097 + doe - 719468;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return days[month - 1];
}

std::string twoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", ((n % 100) + 100) % 100);
  return buffer;
}

// The number written in text[from, from + length): spaces are ignored; -1 when what remains is
// empty or not all digits.
int numberAt(std::string_view text, std::size_t from, std::size_t length) {
  if (from >= text.size()) return -1;
  const std::string_view field = text.substr(from, length);
  int value = 0;
  bool any = false;
  for (char c : field) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    any = true;
  }
  return any ? value : -1;
}

int inRangeOr(int value, int low, int high, int otherwise) {
  return value >= low && value <= high ? value : otherwise;
}

}  // namespace

int weekdayOf(int year, int month, int day) {
  // 1970-01-01 was a Thursday (4).
  const long days = daysFromCivil(year, month, day);
  const long fromMonday = ((days + 3) % 7 + 7) % 7;
  return static_cast<int>(fromMonday) + 1;
}

bool isValidDate(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

LocalMoment currentMoment() {
  const HostLocalTime local = hostLocalNow();
  LocalMoment m;
  m.year = local.year;
  m.month = local.month;
  m.day = local.day;
  m.hour = local.hour;
  m.minute = local.minute;
  m.second = std::min(local.second, 59);
  m.weekday = weekdayOf(m.year, m.month, m.day);
  return m;
}

void setFixedNow(std::optional<LocalMoment> moment) {
  if (!moment) {
    fixHostLocalTime(std::nullopt);
    return;
  }
  fixHostLocalTime(HostLocalTime{.year = moment->year,
                                 .month = moment->month,
                                 .day = moment->day,
                                 .hour = moment->hour,
                                 .minute = moment->minute,
                                 .second = moment->second});
}

// ---- Texts and the mailer log ----

std::string todayDateText() {
  const LocalMoment m = currentMoment();
  return std::string(weekdayNames[m.weekday - 1]) + " " + twoDigits(m.day) + " " + monthNames[m.month - 1] + " " +
         twoDigits(m.year);
}

std::string timeOfDayText() {
  const LocalMoment m = currentMoment();
  return twoDigits(m.hour) + ":" + twoDigits(m.minute) + ":" + twoDigits(m.second);
}

bool appendLogLine(std::string_view logName, std::string_view line) {
  if (!dosFileExists(logName)) return false;
  DosFile log;
  log.open(logName, DosFile::Mode::ReadWrite);
  const long size = log.size();
  bool needsLineEnd = false;
  if (size > 0) {
    log.seek(size - 1, SEEK_SET);
    char last = 0;
    log.readExact(&last, 1);
    needsLineEnd = last != '\n';
  }
  log.seek(0, SEEK_END);
  // The mailer's log is never left with a torn line: a write that fails is cut back off.
  log.keepWholeOrNothing(size);
  std::string bytes;
  if (needsLineEnd) bytes += "\r\n";
  bytes.append(line);
  bytes += "\r\n";
  log.write(bytes);
  log.close();
  return true;
}

void createDestinationList(std::string_view path, bool english) {
  std::string bytes;
  for (std::string_view line : textsFor(english).destinationListTemplate) {
    bytes.append(line);
    bytes += "\r\n";
  }
  // Only a list that is not there is created: a file that stands at the name but cannot be
  // read is never emptied (reading it afterwards reports why it cannot be opened).
  DosFile file;
  if (!file.tryOpen(path, DosFile::Mode::CreateNew)) {
    const int err = errno;
    if (err == EEXIST) return;
    if (file.refusedKind() != FileKind::Missing) requireRegularFile(path);
    fatalIoError(openErrorStatus(err), "creating", shownPath(hostPath(path)), err);
  }
  file.write(bytes);
  file.close();
}

// ---- Call times ----

bool readDayMonth(std::string_view text, int& day, int& month) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  day = 0;
  std::size_t digits = 0;
  while (at < text.size() && digits < 2 && text[at] >= '0' && text[at] <= '9') {
    day = day * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  month = 0;
  if (digits == 0 || at >= text.size() || text[at] != ' ') return false;
  ++at;
  if (text.size() - at < 3) return false;
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    for (int i = 0; i < 3; ++i) {
      const auto a = static_cast<unsigned char>(text[at + i]);
      if (std::tolower(a) != std::tolower(static_cast<unsigned char>(monthNames[m][i]))) same = false;
    }
    if (same) {
      month = m + 1;
      break;
    }
  }
  // A day that no year has in this month (30 February, 31 April) is impossible: it would give a
  // stamp in no year's calendar, possibly later than today.
  return month != 0 && day >= 1 && day <= daysInMonth(2000, month);
}

int yearOfTwoDigits(int twoDigits) { return twoDigits >= 80 ? 1900 + twoDigits : 2000 + twoDigits; }

bool readHeaderDate(std::string_view text, int& day, int& month, int& year) {
  year = 0;
  if (!readDayMonth(text, day, month)) return false;
  // The month's three letters end the day and month: find them again (readDayMonth skipped the
  // leading spaces and one or two digits, then one space).
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  at += 1 + 3;
  auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  if (at < text.size() && text[at] == ' ' && digit(at + 1) && digit(at + 2) && !digit(at + 3))
    year = yearOfTwoDigits((text[at + 1] - '0') * 10 + (text[at + 2] - '0'));
  return true;
}

CallTime parseCallTime(std::string_view text, int weekday, const LocalMoment& today) {
  CallTime time;
  const std::string_view dayAndMonth = text.substr(0, std::min<std::size_t>(text.size(), 7));
  int day = 0;
  int month = 0;
  readDayMonth(dayAndMonth, day, month);
  if (day < 1 || day > 31) day = 1;
  // Without a day in front, the month is looked for where the two-digit form has it.
  if (month == 0 && text.size() >= 6) {
    int ignoredDay = 0;
    readDayMonth("1 " + std::string(text.substr(3, 3)), ignoredDay, month);
  }
  if (month == 0) month = 1;
  if (day > daysInMonth(2000, month)) day = 1;
  time.date = CalendarDate{callYear(day, month, weekday, today), month, day, weekday};
  time.hour = inRangeOr(numberAt(text, 7, 2), 0, 23, 0);
  time.minute = inRangeOr(numberAt(text, 10, 2), 0, 59, 0);
  time.second = inRangeOr(numberAt(text, 13, 2), 0, 59, 0);
  return time;
}

int callYear(int day, int month, int weekday, const LocalMoment& today) {
  // Tomorrow at the latest: the mailer's clock may run a little ahead of ours.
  const long latest = daysFromCivil(today.year, today.month, today.day) + 1;
  auto fits = [&](int year) { return isValidDate(year, month, day) && daysFromCivil(year, month, day) <= latest; };
  // Next year counts only for 1 January seen on New Year's Eve.
  if (weekday >= 1 && weekday <= 7) {
    for (int year = today.year + 1; year >= today.year - YearSearchSpan; --year) {
      if (fits(year) && weekdayOf(year, month, day) == weekday) return year;
    }
  }
  for (int year = today.year + 1; year >= today.year - YearSearchSpan; --year) {
    if (fits(year)) return year;
  }
  return today.year;
}

CallTime callTimeAt(const CalendarDate& date, std::string_view clock) {
  CallTime time;
  time.date = date;
  // The clock as the mailer writes it, "HH:MM:SS" (every call's stamp): its digits where they lie.
  if (clock.size() >= 8) {
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(clock[i]) - '0'); };
    const unsigned h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4), s1 = digit(6), s2 = digit(7);
    if (h1 <= 9 && h2 <= 9 && m1 <= 9 && m2 <= 9 && s1 <= 9 && s2 <= 9) {
      time.hour = inRangeOr(static_cast<int>(h1 * 10 + h2), 0, 23, 0);
      time.minute = inRangeOr(static_cast<int>(m1 * 10 + m2), 0, 59, 0);
      time.second = inRangeOr(static_cast<int>(s1 * 10 + s2), 0, 59, 0);
      return time;
    }
  }
  time.hour = inRangeOr(numberAt(clock, 0, 2), 0, 23, 0);
  time.minute = inRangeOr(numberAt(clock, 3, 2), 0, 59, 0);
  time.second = inRangeOr(numberAt(clock, 6, 2), 0, 59, 0);
  return time;
}

std::int32_t packDosDateTime(const CallTime& time) {
  const auto year = static_cast<std::uint32_t>(std::clamp(time.date.year, 1980, 2107) - 1980);
  const auto month = static_cast<std::uint32_t>(std::clamp(time.date.month, 1, 12));
  const auto day = static_cast<std::uint32_t>(std::clamp(time.date.day, 1, 31));
  const auto hour = static_cast<std::uint32_t>(std::clamp(time.hour, 0, 23));
  const auto minute = static_cast<std::uint32_t>(std::clamp(time.minute, 0, 59));
  const auto second = static_cast<std::uint32_t>(std::clamp(time.second, 0, 59));
  const std::uint32_t packed =
      year << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2;
  return static_cast<std::int32_t>(packed);
}

}  // namespace kavix
