// Date, time and mailer-log services: the date and time texts of the program's status lines,
// appending lines to the mailer log, a new destination list file, and turning a call's
// date/time text from the log into a DOS packed date-time (the call's stamp).
//
// The current date and time come from the host's local clock (platform/host/environment.h), which
// tests fix at one moment with setFixedNow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/calendar_date.h"

namespace kavix {

// A calendar moment. weekday: 1 = Monday .. 7 = Sunday (0 when not known).
struct LocalMoment {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;
};

// The current local date and time, from the host's local clock (the fixed moment when a test has
// set one), the weekday worked out from the date.
LocalMoment currentMoment();

// Fixes the host's local clock at `moment` (its weekday is worked out from the date); nullopt goes
// back to the host's clock (tests).
void setFixedNow(std::optional<LocalMoment> moment);

// Weekday of a date in the proleptic Gregorian calendar, 1 = Monday .. 7 = Sunday.
int weekdayOf(int year, int month, int day);

// The date is a real calendar date (Feb 29 only in leap years).
bool isValidDate(int year, int month, int day);

// ---- Texts and the mailer log ----

// Today as the mailer writes it in a date header: "Mon 02 Jan 95" (weekday in characters 1-3, a
// space, the day in two digits, a space, the month's English abbreviation: characters 5-10, then
// a space and the year in two digits). Put after "----------  ", the line reads as a date header.
std::string todayDateText();

// The current time, "HH:MM:SS".
std::string timeOfDayText();

// Appends the line as the new last line of the log: if the file does not end in a line end, one
// (CR LF) is added first, so the line stands on its own line; then the line and CR LF. Bytes are
// written as given (CP437). The log is not created when it is missing (the scan then reports the
// missing log itself): the answer is false and nothing is written. A failing open of an existing
// file (or one that is not a regular file), or a failing write, is the fatal I/O error; a write
// that fails leaves the log as it was (the bytes written are cut back off).
bool appendLogLine(std::string_view logName, std::string_view line);

// Writes a new destination list at the DOS path: a few comment lines in the chosen language
// explaining the entry syntax, and no entry, so it reads back as an empty list. Failures are the
// fatal I/O error.
void createDestinationList(std::string_view path, bool english);

// ---- Call times ----

// A call's moment as the scan stamps it: the date (its weekday that of the date header the call
// belongs to, 0 when none was read) and the clock.
struct CallTime {
  CalendarDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Reads the day and month at the start of a call's date text, in either form the mailer writes:
// "05 Mar" or "5 Mar " (a one-digit day, the month one place to the left), leading spaces
// allowed. True when both were read and the day exists in that month in some year; otherwise
// false, with day and month as far as they were read (0 for what was not).
bool readDayMonth(std::string_view text, int& day, int& month);

// The year of a date header's two digits: 80..99 are 1980..1999, 00..79 are 2000..2079.
int yearOfTwoDigits(int twoDigits);

// Reads a date header's date as the mailer writes it after the weekday: the day and month as
// readDayMonth reads them ("05 Jan", "5 Jan", " 5 Jan"), then, when the text goes on with a space
// and exactly two digits (followed by the end of the text or by anything but a digit), the year
// they give by yearOfTwoDigits: "05 Jan 95, FrontDoor 2.12" gives 5, 1, 1995. `year` is 0 when the
// text holds no such year (a header written without one). True when day and month were read (as
// readDayMonth); the year is read only then.
bool readHeaderDate(std::string_view text, int& day, int& month, int& year);

// Parses a call's date/time text "dd Mon HH:MM:SS" (15 characters; the day may have a leading
// space instead of a zero, or be one digit with the month right after it: "5 Mar  HH:MM:SS"),
// under a date header of `weekday` (1..7, 0 when none was read), on the day `today`. The clock
// stands in characters 8..15. Malformed parts never stop the scan: a missing or impossible day
// gives 1, an unknown month 1, an hour, minute or second outside its range 0.
//
// The rule of today for the year (callYear): the text carries no year. The year chosen is the
// latest year Y in which day/month/Y is a real date that falls on `weekday` and is not later than
// tomorrow (so next year only for 1 January on New Year's Eve, when the mailer's clock ran ahead
// of ours), searching up to 28 years back. With no weekday, or when no year matches it, the year
// is the latest one in which day/month is a real date not later than tomorrow (this year when
// there is none). The scan uses this rule only for date headers written without a year (the year
// of a header that holds one is that year, readHeaderDate), and for the stamps of the rule of
// older versions, with which history files written before the years came from the log are
// compared once.
CallTime parseCallTime(std::string_view text, int weekday, const LocalMoment& today);

// The year rule above for a given "today" (pure).
int callYear(int day, int month, int weekday, const LocalMoment& today);

// The call at `clock`, "HH:MM:SS", on `date`: the clock read as parseCallTime reads it from
// characters 8..15 of the date/time text (an hour, minute or second outside its range gives 0).
CallTime callTimeAt(const CalendarDate& date, std::string_view clock);

// DOS packed date-time of a call's moment: bits 31-25 year - 1980, 24-21 month, 20-16 day,
// 15-11 hour, 10-5 minute, 4-0 seconds / 2. Each field is kept to its range first (years
// 1980..2107).
std::int32_t packDosDateTime(const CallTime& time);

}  // namespace kavix
