// Date, time and mailer-log services: the date header text the next scan reads back, appending
// to the log, a new destination list, and the call stamps (year choice included).
#include "services/mailer_log_services.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <string>
#include <vector>

#include "records/destination_list.h"
#include "platform/host/environment.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/program_exit.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/program_state.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using testsupport::exitStatusOf;
using testsupport::ScratchDir;

LocalMoment at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  LocalMoment m;
  m.year = year;
  m.month = month;
  m.day = day;
  m.hour = hour;
  m.minute = minute;
  m.second = second;
  return m;
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHostLocalClock(); }
  void TearDown() override { resetHostLocalClock(); }

  // The stamp the scan gets for a call's date/time text under a date header of `weekday`.
  static std::int32_t stampOf(std::string_view text, int weekday) {
    return packDosDateTime(parseCallTime(text, weekday, currentMoment()));
  }

  static CallTime parsed(std::string_view text, int weekday) { return parseCallTime(text, weekday, currentMoment()); }
};

TEST_F(ServicesTest, WeekdaysOfKnownDates) {
  struct Case {
    int y, m, d, weekday;
  };
  for (const Case& c : std::vector<Case>{{1995, 1, 2, 1}, {1994, 12, 31, 6}, {1995, 1, 1, 7}, {2000, 2, 29, 2},
                                         {1970, 1, 1, 4}, {1900, 3, 1, 4}, {2024, 12, 25, 3}}) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(weekdayOf(c.y, c.m, c.d), c.weekday);
  }
  EXPECT_TRUE(isValidDate(2000, 2, 29));
  EXPECT_FALSE(isValidDate(1900, 2, 29));
  EXPECT_FALSE(isValidDate(1995, 4, 31));
  EXPECT_FALSE(isValidDate(1995, 13, 1));
}

TEST_F(ServicesTest, TimeOfDayIsHoursMinutesSeconds) {
  setFixedNow(at(1995, 1, 2, 7, 5, 9));
  EXPECT_EQ(timeOfDayText(), "07:05:09");
  setFixedNow(at(1995, 1, 2, 23, 59, 58));
  EXPECT_EQ(timeOfDayText(), "23:59:58");
  // The host's clock gives the same shape.
  setFixedNow(std::nullopt);
  const std::string now = timeOfDayText();
  ASSERT_EQ(now.size(), 8u);
  EXPECT_EQ(now[2], ':');
  EXPECT_EQ(now[5], ':');
  EXPECT_EQ(todayDateText().size(), 13u);
}

TEST_F(ServicesTest, AppendedLineBecomesTheLastLineOfTheLog) {
  struct Case {
    const char* name;
    std::string before;
    std::string line;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"empty log", "", "- 10:00:00  x", "- 10:00:00  x\r\n"},
      {"log ending in CR LF", "a\r\n", "b", "a\r\nb\r\n"},
      {"log ending in a lone LF", "a\n", "b", "a\nb\r\n"},
      {"last line without a line end", "a\r\n+ 10:00:00  half", "b", "a\r\n+ 10:00:00  half\r\nb\r\n"},
      {"last line ending in CR only", "a\r", "b", "a\r\r\nb\r\n"},
      {"leading line break leaves an empty line", "a\r\n", "\r\n----------  Mon 02 Jan 95",
       "a\r\n\r\n----------  Mon 02 Jan 95\r\n"},
      {"CP437 bytes kept", "", "\xA4\xA5\xB0", "\xA4\xA5\xB0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("FD.LOG", c.before);
    EXPECT_TRUE(appendLogLine("fd.log", c.line));
    EXPECT_EQ(dir.read("FD.LOG"), c.after);
  }
}

TEST_F(ServicesTest, AMissingLogIsNotCreated) {
  ScratchDir dir;
  EXPECT_FALSE(appendLogLine("FD.LOG", "line"));
  EXPECT_FALSE(appendLogLine("", "line"));
  EXPECT_EQ(dir.entryCount(), 0u);
}

TEST_F(ServicesTest, ALogThatCannotBeWrittenIsTheFatalIoError) {
  // A device that takes nothing.
  const int status = exitStatusOf([] { appendLogLine("/dev/full", "line"); });
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
}

TEST_F(ServicesTest, ALogLineThatCannotBeWrittenWholeIsCutBackOff) {
  // Writes past the log's old length and 10 bytes more fail (a disk that fills): the line would
  // be torn; the log is left as it was instead. SIGXFSZ is ignored so that the write fails.
  ScratchDir dir;
  const std::string old = "+ 10:00:05  Calling 2:341/14, The Big BBS";  // no line end
  dir.write("FD.LOG", old);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = old.size() + 10;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  const int status = exitStatusOf([] { appendLogLine("FD.LOG", "- 12:00:00  ... scanning log file from:"); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(status, IoDiskWriteError);
  EXPECT_EQ(dir.read("FD.LOG"), old);
  // With room, the line goes on a line of its own.
  EXPECT_TRUE(appendLogLine("FD.LOG", "- 12:00:00  ... scanning log file from:"));
  EXPECT_EQ(dir.read("FD.LOG"), old + "\r\n- 12:00:00  ... scanning log file from:\r\n");
}

TEST_F(ServicesTest, NewDestinationListReadsBackEmpty) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("FD"));
    createDestinationList("FD\\KAVIX.CFG", english);
    const std::string bytes = dir.read("FD/KAVIX.CFG");
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    // Every line is a comment ending in CR LF.
    std::size_t start = 0;
    while (start < bytes.size()) {
      const std::size_t end = bytes.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(bytes[start], ';');
      EXPECT_EQ(bytes.substr(start, end - start).find('\n'), std::string::npos);
      start = end + 2;
    }
    for (int tariffs : {0, 1, 9}) {
      SCOPED_TRACE(tariffs);
      testRun().destinations = DestinationList{};
      readDestinationListFrom(testRun().destinations, bytes, tariffs);
      EXPECT_EQ(testRun().destinations.count, 0);
    }
  }
}

TEST_F(ServicesTest, ANewDestinationListNeverEmptiesAFileAlreadyThere) {
  // The reader asks for a new list when it cannot read the one at the name (a file it may not
  // read looks missing): what stands there is kept.
  ScratchDir dir;
  dir.write("KAVIX.CFG", "%Some_BBS 1.50 30\r\n");
  createDestinationList("KAVIX.CFG", true);
  EXPECT_EQ(dir.read("KAVIX.CFG"), "%Some_BBS 1.50 30\r\n");
}

TEST_F(ServicesTest, NewDestinationListWhereNoneCanBeMadeIsTheFatalIoError) {
  ScratchDir dir;
  EXPECT_NE(exitStatusOf([] { createDestinationList("missing\\KAVIX.CFG", true); }), -1);
}

TEST_F(ServicesTest, CallTimeTextGivesItsFields) {
  setFixedNow(at(1995, 6, 1));
  struct Case {
    const char* text;
    int day, month, hour, minute, second;
  };
  const std::vector<Case> cases = {
      {"02 Jan 12:34:56", 2, 1, 12, 34, 56},
      {" 2 Feb 09:05:07", 2, 2, 9, 5, 7},
      {"31 Dec 23:59:59", 31, 12, 23, 59, 59},
      {"15 may 00:00:00", 15, 5, 0, 0, 0},
      {"09 Sep  8:07:06", 9, 9, 8, 7, 6},
      // A one-digit day as the mailer's header has it: the month one place to the left.
      {"5 Mar  10:20:30", 5, 3, 10, 20, 30},
      {"9 Dec  23:59:58", 9, 12, 23, 59, 58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CallTime w = parsed(c.text, 0);
    EXPECT_EQ(w.date.day, c.day);
    EXPECT_EQ(w.date.month, c.month);
    EXPECT_EQ(w.hour, c.hour);
    EXPECT_EQ(w.minute, c.minute);
    EXPECT_EQ(w.second, c.second);
  }
}

TEST(DayAndMonth, AreReadInEitherFormOrRefused) {
  struct Case {
    const char* text;
    bool read;
    int day, month;
  };
  const std::vector<Case> cases = {
      {"05 Mar", true, 5, 3},   {"5 Mar ", true, 5, 3},  {" 5 Mar", true, 5, 3},  {"31 dec", true, 31, 12},
      {"29 Feb", true, 29, 2},  {"30 Feb", false, 30, 2}, {"5 Xyz ", false, 5, 0},  {"?? M#r", false, 0, 0},
      {"", false, 0, 0},        {"5", false, 5, 0},       {"05Mar ", false, 5, 0},  {"00 Mar", false, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int day = -1, month = -1;
    EXPECT_EQ(readDayMonth(c.text, day, month), c.read);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(month, c.month);
  }
}

TEST(HeaderYear, TwoDigitsAreTheYears1980To2079) {
  EXPECT_EQ(yearOfTwoDigits(80), 1980);
  EXPECT_EQ(yearOfTwoDigits(95), 1995);
  EXPECT_EQ(yearOfTwoDigits(99), 1999);
  EXPECT_EQ(yearOfTwoDigits(0), 2000);
  EXPECT_EQ(yearOfTwoDigits(26), 2026);
  EXPECT_EQ(yearOfTwoDigits(79), 2079);
}

TEST(HeaderYear, IsReadAfterTheDayAndMonthOrIsAbsent) {
  struct Case {
    const char* text;  // a date header from character 17
    bool read;
    int day, month, year;
  };
  const std::vector<Case> cases = {
      {"05 Jan 95, FrontDoor 2.12", true, 5, 1, 1995},
      {"5 Jan 95, FrontDoor 2.12", true, 5, 1, 1995},
      {" 5 Jan 95", true, 5, 1, 1995},
      {"31 Dec 99, FrontDoor 2.12", true, 31, 12, 1999},
      {"01 Jan 00, FrontDoor 2.12", true, 1, 1, 2000},
      {"29 Feb 80", true, 29, 2, 1980},
      {"31 Dec 79 ", true, 31, 12, 2079},
      {"02 Jan 95, Kavix v1.14 processing log file.", true, 2, 1, 1995},
      // Without a year: the day and month alone.
      {"05 Jan", true, 5, 1, 0},
      {"05 Jan, FrontDoor 2.12", true, 5, 1, 0},
      {"05 Jan 1995", true, 5, 1, 0},  // four digits are not the mailer's two
      {"05 Jan 9", true, 5, 1, 0},
      {"05 Jan  95", true, 5, 1, 0},
      {"05 Jan 9x", true, 5, 1, 0},
      // No day and month, no year.
      {"?? Jan 95", false, 0, 0, 0},
      {"30 Feb 95", false, 30, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int day = -1, month = -1, year = -1;
    EXPECT_EQ(readHeaderDate(c.text, day, month, year), c.read);
    EXPECT_EQ(year, c.year);
    if (!c.read) continue;
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(month, c.month);
  }
}

TEST(CallClock, GivesHourMinuteAndSecondAndKeepsTheDate) {
  const CalendarDate date{1999, 12, 31, 5};
  const CallTime w = callTimeAt(date, "23:59:58");
  EXPECT_EQ(w.hour, 23);
  EXPECT_EQ(w.minute, 59);
  EXPECT_EQ(w.second, 58);
  EXPECT_EQ(w.date, date);
  // As parseCallTime reads characters 8..15 of the date/time text.
  for (const char* clock : {" 8:07:06", "24:60:60", "ab:cd:ef", "", "12:3", "07:05:09", "00:00:00", "99:99:99",
                            "23:59:59 and more", "12x34y56", "1a:00:00", "12:34:5 ", "12:/4:56", "12:34:5:", "1:2:3"}) {
    SCOPED_TRACE(clock);
    const std::string text = std::string("05 Jan ") + clock;
    const CallTime fromText = parseCallTime(text, 0, at(1995, 6, 1));
    const CallTime fromClock = callTimeAt(CalendarDate{}, clock);
    EXPECT_EQ(fromClock.hour, fromText.hour);
    EXPECT_EQ(fromClock.minute, fromText.minute);
    EXPECT_EQ(fromClock.second, fromText.second);
  }
}

TEST_F(ServicesTest, MalformedCallTimesStillGiveAStamp) {
  setFixedNow(at(1995, 6, 1));
  struct Case {
    std::string text;
    int day, month, hour, minute, second;
  };
  const std::vector<Case> cases = {
      {"", 1, 1, 0, 0, 0},
      {"xx Foo ab:cd:ef", 1, 1, 0, 0, 0},
      {"00 Jan 24:60:60", 1, 1, 0, 0, 0},
      {"32 Jan 12:00:00", 1, 1, 12, 0, 0},
      {"07 Ja", 7, 1, 0, 0, 0},
      {"07 Mar 1", 7, 3, 1, 0, 0},
      {"-1 Mar -1:-1:-1", 1, 3, 0, 0, 0},
      {"31 Apr 12:00:00", 1, 4, 12, 0, 0},
      {"30 Feb 08:00:00", 1, 2, 8, 0, 0},
      {"29 Feb 08:00:00", 29, 2, 8, 0, 0},
      {std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 15), 1, 1, 0, 0, 0},
      {std::string(300, '9'), 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    const CallTime w = parsed(c.text, 3);
    EXPECT_EQ(w.date.day, c.day);
    EXPECT_EQ(w.date.month, c.month);
    EXPECT_EQ(w.hour, c.hour);
    EXPECT_EQ(w.minute, c.minute);
    EXPECT_EQ(w.second, c.second);
    EXPECT_GE(w.date.year, 1995 - 28);
    EXPECT_LE(w.date.year, 1995);
    EXPECT_GT(stampOf(c.text, 3), 0);
  }
  // An impossible date (31 April) is taken as the first of its month, year rule included.
  EXPECT_EQ(stampOf("31 Apr 10:00:00", 0), stampOf("01 Apr 10:00:00", 0));
  EXPECT_EQ(stampOf("31 Apr 10:00:00", 4), stampOf("01 Apr 10:00:00", 4));
  // Seen in January, an impossible date is no later than today: a stamp in the months ahead would
  // become the resume stamp and hide every call until then from the next scans.
  setFixedNow(at(1995, 1, 10));
  const std::int32_t today = stampOf("10 Jan 23:59:58", weekdayOf(1995, 1, 10));
  for (const char* text : {"31 Apr 10:00:00", "30 Feb 10:00:00", "31 Nov 10:00:00"}) {
    SCOPED_TRACE(text);
    EXPECT_LE(stampOf(text, 0), today);
    EXPECT_LE(stampOf(text, 5), today);
  }
}

TEST_F(ServicesTest, PackedDateTimeHasTheDosLayout) {
  CallTime w;
  w.date = CalendarDate{1995, 1, 2};
  w.hour = 12;
  w.minute = 34;
  w.second = 57;
  EXPECT_EQ(packDosDateTime(w), (15 << 25) | (1 << 21) | (2 << 16) | (12 << 11) | (34 << 5) | 28);
  w = CallTime{};
  w.date.year = 1980;
  EXPECT_EQ(packDosDateTime(w), (1 << 21) | (1 << 16));
  // Out of range fields are kept to their ranges.
  w.date.year = 1970;
  w.date.month = 0;
  w.date.day = 40;
  w.hour = 30;
  w.minute = -4;
  w.second = 99;
  EXPECT_EQ(packDosDateTime(w), (1 << 21) | (31 << 16) | (23 << 11) | (0 << 5) | 29);
}

TEST_F(ServicesTest, StampsGrowAlongALogThatRunsAcrossNewYear) {
  // A log of one week around New Year, scanned on 5 January 1995.
  setFixedNow(at(1995, 1, 5, 8));
  struct Line {
    const char* text;
    int weekday;  // of the date header above the call
  };
  const std::vector<Line> log = {
      {"30 Dec 22:00:00", 5}, {"31 Dec 10:00:00", 6}, {"31 Dec 23:59:58", 6},
      {"01 Jan 00:00:10", 7}, {" 1 Jan 14:00:00", 7}, {"02 Jan 09:00:00", 1},
      {"05 Jan 07:59:00", 4},
  };
  std::int32_t previous = 0;
  for (const Line& line : log) {
    SCOPED_TRACE(line.text);
    const std::int32_t stamp = stampOf(line.text, line.weekday);
    EXPECT_GT(stamp, previous);
    previous = stamp;
  }
  EXPECT_EQ(parsed("31 Dec 23:59:58", 6).date.year, 1994);
  EXPECT_EQ(parsed("01 Jan 00:00:10", 7).date.year, 1995);
}

TEST_F(ServicesTest, TheSameCallKeepsItsStampInLaterScans) {
  struct Call {
    const char* text;
    int y, m, d;
  };
  const std::vector<Call> calls = {
      {"15 Mar 10:00:00", 1995, 3, 15},
      {"31 Dec 23:59:58", 1994, 12, 31},
      {"01 Jan 00:00:02", 1995, 1, 1},
      {"29 Feb 18:30:00", 1996, 2, 29},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.text);
    const int weekday = weekdayOf(call.y, call.m, call.d);
    setFixedNow(at(call.y, call.m, call.d, 23, 59, 59));
    const std::int32_t first = stampOf(call.text, weekday);
    EXPECT_EQ(parsed(call.text, weekday).date.year, call.y);
    // Every later scan for four years (the next same-weekday date is at least five years on).
    for (int days = 1; days <= 4 * 365; days += 7) {
      const long target = days;
      LocalMoment later = at(call.y, call.m, call.d);
      // Move on `target` days by walking the calendar.
      for (long i = 0; i < target; ++i) {
        ++later.day;
        if (!isValidDate(later.year, later.month, later.day)) {
          later.day = 1;
          if (++later.month > 12) {
            later.month = 1;
            ++later.year;
          }
        }
      }
      setFixedNow(later);
      ASSERT_EQ(stampOf(call.text, weekday), first) << "scanned " << days << " days later";
    }
  }
}

// Each call's year answers its own question: the same day and month under another weekday, or on
// another day, are worked out afresh (nothing of the call before is kept).
TEST_F(ServicesTest, EachCallsYearAnswersItsOwnQuestion) {
  const LocalMoment today = at(1995, 6, 1);
  const LocalMoment nextYear = at(1996, 6, 1);
  struct Case {
    const char* text;
    int weekday;
    LocalMoment now;
  };
  // 15 Mar: Wednesday in 1995, Tuesday in 1994, Friday in 1996.
  const std::vector<Case> cases = {
      {"15 Mar 10:00:00", 3, today}, {"15 Mar 11:00:00", 3, today}, {"15 Mar 12:00:00", 2, today},
      {"15 Mar 13:00:00", 2, nextYear}, {"15 Mar 14:00:00", 5, nextYear}, {"15 Mar 15:00:00", 3, nextYear},
      {"16 Mar 10:00:00", 3, nextYear}, {"15 Mar 16:00:00", 0, today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << ", weekday " << c.weekday << ", today " << c.now.year);
    setFixedNow(c.now);
    const CallTime work = parsed(c.text, c.weekday);
    EXPECT_EQ(work.date.year, callYear(work.date.day, work.date.month, c.weekday, currentMoment()));
  }
  setFixedNow(today);
  EXPECT_EQ(parsed("15 Mar 10:00:00", 2).date.year, 1994);
  EXPECT_EQ(parsed("15 Mar 10:00:00", 3).date.year, 1995);
}

TEST_F(ServicesTest, YearChoiceEdgeCases) {
  struct Case {
    const char* name;
    int day, month, weekday;
    LocalMoment today;
    int year;
  };
  const std::vector<Case> cases = {
      {"today", 5, 1, 4, at(1995, 1, 5), 1995},
      {"tomorrow is allowed (clocks apart)", 6, 1, 5, at(1995, 1, 5), 1995},
      {"New Year's Day seen on New Year's Eve", 1, 1, 7, at(1994, 12, 31), 1995},
      {"two days ahead is last year's", 7, 1, 0, at(1995, 1, 5), 1994},
      {"a weekday of a date still to come finds its last occurrence", 7, 1, 6, at(1995, 1, 5), 1989},
      {"no weekday: latest not after tomorrow", 10, 6, 0, at(1995, 5, 1), 1994},
      {"no weekday: earlier this year", 10, 4, 0, at(1995, 5, 1), 1995},
      {"weekday picks an older year", 10, 6, weekdayOf(1992, 6, 10), at(1995, 5, 1), 1992},
      {"Feb 29 with its weekday", 29, 2, weekdayOf(1996, 2, 29), at(1999, 3, 1), 1996},
      {"Feb 29 of an older leap year", 29, 2, weekdayOf(1992, 2, 29), at(1999, 3, 1), 1992},
      {"Feb 29 without weekday", 29, 2, 0, at(1999, 3, 1), 1996},
      {"Feb 29 on the day", 29, 2, 2, at(2000, 2, 29), 2000},
      {"Feb 29 across a century without leap day", 29, 2, 0, at(2101, 3, 1), 2096},
      {"weekday matching no year falls back", 29, 2, 0, at(1995, 1, 1), 1992},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(callYear(c.day, c.month, c.weekday, c.today), c.year);
  }
}

}  // namespace
}  // namespace kavix
