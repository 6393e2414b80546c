// The mailer log's line kinds and fields: every recogniser checked against every line of a table
// of real and awkward lines, and each extractor against its own table.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "logscan/log_line.h"
#include "platform/host/environment.h"
#include "services/mailer_log_services.h"

namespace kavix {
namespace {

using Recogniser = std::function<bool(std::string_view)>;

const std::vector<std::pair<std::string, Recogniser>>& recognisers() {
  static const std::vector<std::pair<std::string, Recogniser>> all = {
      {"dateHeader", isDateHeader},
      {"callStart", isCallStart},
      {"plus", isPlusLine},
      {"remoteIdent", isRemoteIdent},
      {"shortPlus", isShortPlusLine},
      {"failure", isFailure},
      {"detailStart", isDetailStart},
      {"unable", isUnableLine},
      {"ownHeader", isOwnHeader},
      {"summaryTo", [](std::string_view l) { return isSummaryTo(l, LineLevel::TopLevel); }},
      {"blockSummaryTo", [](std::string_view l) { return isSummaryTo(l, LineLevel::InBlock); }},
      {"summaryFrom", [](std::string_view l) { return isSummaryFrom(l, LineLevel::TopLevel); }},
      {"blockSummaryFrom", [](std::string_view l) { return isSummaryFrom(l, LineLevel::InBlock); }},
      {"progress", isProgressLine},
      {"query", isQueryLine},
      {"transfer", isTransferLine},
      {"sent", isSentTransfer},
      {"received", isReceivedTransfer},
      {"cpsForm", isCpsForm},
      {"efficiency", isEfficiencyLine},
      {"aka", isAkaLine},
      {"sysop", isSysopLine},
      {"using", isUsingLine},
      {"skipped", isSkippedLine},
  };
  return all;
}

// Each case lists the recognisers that must answer yes, and the loop below checks every recogniser
// in the table against every case, so any name absent from a case's set is expected to answer no.
// A recogniser added to the table is therefore checked against every case at once. The case
// comments show that some keywords count only at a fixed position while others count anywhere, as
// with "Summary To Calling" also being a call start.
TEST(LogLine, EachLineIsRecognisedAsExactlyTheKindsItsTextMakesIt) {
  struct Case {
    std::string line;
    std::set<std::string> kinds;  // the recognisers that answer yes; every other one answers no
  };
  const std::vector<Case> cases = {
      {"----------  Mon 02 Jan 95, FrontDoor 2.12", {"dateHeader"}},
      {"----------  Mon 02 Jan 95, Kavix v1.14 processing log file.", {"dateHeader", "ownHeader"}},
      {"----------  Mon 02 Jan 95, Kavix v1.14 processing log file. ", {"dateHeader"}},
      {"+ 10:00:05  Calling 2:341/14, The Big BBS", {"callStart", "plus", "progress"}},
      {"+ 10:00:34  2:341/14, The Big BBS", {"plus", "remoteIdent", "progress"}},
      {"+ 10:00:34  Exit with errorlevel 3, ok", {"plus", "progress"}},
      {"+ 10:00:34", {"plus", "shortPlus", "progress"}},
      {"+10:00:34ab", {"plus", "shortPlus"}},
      {"+ 10:00:34  x", {"plus", "progress"}},  // 13 characters: not short
      {"! 10:00:40  No response", {"failure"}},
      {"  10:00:40  ! weird", {}},  // "! " counts only at position 1
      {"  10:00:40  Session handshake failed", {"failure"}},
      {"  10:00:40  Carrier lost", {"failure"}},
      {"  10:00:40  Fatal timeout", {"failure"}},
      {"  10:00:40  Too much garbage", {"failure"}},
      {"  10:00:40  Unable to open", {"failure", "unable"}},
      {"~ 10:00:40  Unable to send", {"failure", "unable", "detailStart"}},
      {"  10:00:40  unable", {}},  // case-sensitive
      {"  10:00:40  Seek error", {"failure"}},
      {"  10:00:40  DialFailure", {"failure"}},
      {"  10:00:40  no response", {}},  // case-sensitive
      {"~ 10:00:34  AKA 2:341/14.0@fidonet", {"detailStart", "aka"}},
      {"~ 10:00:34  SysOp: Juan Perez", {"detailStart", "sysop"}},
      {"~ 10:00:34  Using: FrontDoor 2.12", {"detailStart", "using"}},
      {"$ 10:01:20  Summary To 2:341/14, 01:15, 2 files", {"summaryTo", "blockSummaryTo"}},
      {"$10:01:20  Summary To 2:341/14, 01:15", {"blockSummaryTo"}},
      {"$ 10:01:20  Summary To Calling", {"summaryTo", "callStart"}},
      {"$ 16:10:40  Summary From 2:341/30, 00:40, 2 files", {"summaryFrom", "blockSummaryFrom"}},
      {"$16:10:40 From", {"blockSummaryFrom"}},
      {"  10:00:40  Why? Because", {"query"}},
      {"* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS", {"transfer", "sent", "cpsForm"}},
      {"* 10:00:58  Rcvd C:\\FD\\IN\\0A1B2C3D.SU1", {"transfer", "received"}},
      {"* 10:00:58  Sent and Rcvd", {"transfer", "sent", "received"}},
      {"* 10:00:58  Skipped", {"transfer"}},
      {"  10:00:58  Sent 5 CPS", {}},  // not a transfer line: no "*" at position 1
      {"  10:00:58  Effic 97% (20480 bytes), 2012 Cps.", {"efficiency"}},
      {"", {"skipped"}},
      {"= 09:59:58  Begin FrontDoor 2.12 task 1", {"skipped"}},
      {" = 09:59:58", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.line + "\"");
    // On a failure, the two traces name both the line and the recogniser that disagreed;
    // `count(name) == 1` turns membership in the set into the expected answer.
    for (const auto& [name, test] : recognisers()) {
      SCOPED_TRACE(name);
      EXPECT_EQ(test(c.line), c.kinds.count(name) == 1);
    }
  }
}

// Positions are 1-based, and 0 means not found. `characters(s, from, to)` takes an inclusive
// range, so 2..4 of "abcdef" gives "bcd". A `to` before `from` gives nothing, a `to` past the end
// is clipped, and a `from` below 1 is raised to 1, so -3..1 gives "a".
TEST(LogLine, CharactersAndPositionsCountFromOne) {
  EXPECT_EQ(positionOf("abcabc", "c"), 3);
  EXPECT_EQ(positionOf("abc", "x"), 0);
  EXPECT_EQ(characters("abcdef", 2, 4), "bcd");
  EXPECT_EQ(characters("abcdef", 4, 3), "");
  EXPECT_EQ(characters("abcdef", 5, 99), "ef");
  EXPECT_EQ(characters("abcdef", 9, 12), "");
  EXPECT_EQ(characters("abcdef", -3, 1), "a");
}

// Times are cut from fixed positions: `lineTime` takes characters 2..10 (" 10:00:05"), `lineClock`
// takes 3..10 and `lineMinuteSecond` takes 6..10. On a short line such as "+ 10", the cut is
// simply shorter.
TEST(LogLine, TimesAndDateHeaderFieldsComeFromFixedPositions) {
  const std::string event = "+ 10:00:05  Calling 2:341/14, The Big BBS";
  EXPECT_EQ(lineTime(event), " 10:00:05");
  EXPECT_EQ(lineClock(event), "10:00:05");
  EXPECT_EQ(lineMinuteSecond(event), "00:05");
  EXPECT_EQ(lineTime("+ 10"), " 10");
  EXPECT_EQ(lineClock(""), "");

  // The weekday is characters 13..15 and the date is six characters from position 17. For a
  // one-digit day such as "3 Jan 95", those six characters are "3 Jan ", trailing space included.
  const std::string header = "----------  Tue 3 Jan 95, FrontDoor 2.12";
  EXPECT_EQ(headerWeekday(header), "Tue");
  EXPECT_EQ(headerDate(header), "3 Jan ");
  EXPECT_EQ(headerDate("----------  Mon 02 Jan 95"), "02 Jan");
  EXPECT_EQ(headerWeekday("-----"), "");

  struct Case {
    const char* text;
    int previous, expected;
  };
  // `weekdayNumber` maps "Mon".."Sun" to 1..7 case-sensitively. Any other text, including "mon",
  // the empty text and "Lun", returns the previous number unchanged.
  const std::vector<Case> days = {{"Mon", 5, 1}, {"Tue", 0, 2}, {"Wed", 0, 3}, {"Thu", 0, 4},
                                  {"Fri", 0, 5}, {"Sat", 0, 6}, {"Sun", 0, 7}, {"mon", 5, 5},
                                  {"", 3, 3},    {"Lun", 6, 6}};
  for (const Case& c : days) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(weekdayNumber(c.text, c.previous), c.expected);
  }
}

// `callingNode` is the text after "Calling " up to the first comma, so a comma inside the node
// cuts it to "2:341". `commaName` runs from after that comma and its space to the next comma. With
// no comma at all, the node is empty and the name is everything from position 2.
TEST(LogLine, NodeAndNameOfCallStartAndIdentificationLines) {
  struct Case {
    const char* name;
    std::string line;
    std::string node, name_;  // callingNode or identNode, and commaName
  };
  const std::vector<Case> calls = {
      {"usual", "+ 10:00:05  Calling 2:341/14, The Big BBS", "2:341/14", "The Big BBS"},
      {"comma inside the node", "+ 10:00:05  Calling 2:341,14, The Big BBS", "2:341", "The Big BBS"},
      {"name up to the next comma", "+ 10:00:05  Calling 2:341/14, Big, Again", "2:341/14", "Big"},
      {"no comma at all", "+ 10:00:05  Calling 2:341/14", "", " 10:00:05  Calling 2:341/14"},
  };
  for (const Case& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(callingNode(c.line), c.node);
    EXPECT_EQ(commaName(c.line), c.name_);
  }

  // The same identification line gives two names: `identName` keeps every later comma, while
  // `commaName` stops at the first.
  const std::string ident = "+ 10:00:34  2:341/14, The Big BBS, Madrid";
  EXPECT_EQ(identNode(ident), "2:341/14");
  EXPECT_EQ(identName(ident), "The Big BBS, Madrid");  // runs to the end of the line
  EXPECT_EQ(commaName(ident), "The Big BBS");          // stops at the next ","
  const std::string plain = "+ 10:00:34  2:341/14, The Big BBS";
  EXPECT_EQ(identName(plain), commaName(plain));
  EXPECT_EQ(identNode("+ 1, x"), "");
}

// `detailValue` is everything from position 20, just after "SysOp: " or "Using: ". "~ 10:00:34
// SysOp: " has only 19 characters, so its value is empty.
TEST(LogLine, DetailValueStartsAtPositionTwenty) {
  EXPECT_EQ(detailValue("~ 10:00:34  SysOp: Juan Perez"), "Juan Perez");
  EXPECT_EQ(detailValue("~ 10:00:34  Using: FrontDoor 2.12"), "FrontDoor 2.12");
  EXPECT_EQ(detailValue("~ 10:00:34  SysOp:"), "");
  EXPECT_EQ(detailValue("~ 10:00:34  SysOp: "), "");  // 19 characters
  EXPECT_EQ(detailValue("~ 10:00:34  SysOp: J"), "J");
}

// The result is the file name right-aligned in eight characters, then the last dot and up to three
// characters of extension. So "X.Y.Z" splits at its last dot into "     X.Y" and ".Z", and "MSGX"
// is cut to ".MSG". With `cps` set and no "; " in the line, the name part is eight spaces. Even
// when the chosen keyword is absent, the table still finds "X.Y".
TEST(LogLine, TransferFileNameIsTheNameRightAlignedInEightThenTheExtension) {
  struct Case {
    const char* name;
    std::string line;
    bool sent, cps;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"8.3 in CPS form", "* 10:00:41  Sent C:\\OUT\\00010002.MO0; 12345b, 1234 CPS", true, true,
       "00010002.MO0"},
      {"no extension, plain form", "* 10:00:58  Rcvd C:\\IN\\README", false, false, "  README"},
      {"short name and extension", "* 10:00:58  Rcvd C:\\FD\\IN\\ABC.PK; 300b, 1200 CPS", false, true,
       "     ABC.PK"},
      {"long extension cut to 4", "* 13:01:10  Sent C:\\FD\\OUT\\LETTER.MSGX", true, false, "  LETTER.MSG"},
      {"long name cut to 8", "* 13:01:10  Sent VERYLONGNAME.TXT", true, false, "VERYLONG.TXT"},
      {"drive only", "* 13:01:10  Rcvd A:FILE.ZIP", false, false, "    FILE.ZIP"},
      {"last dot wins", "* 13:01:10  Rcvd C:\\A.B\\X.Y.Z", false, false, "     X.Y.Z"},
      {"CPS form without '; '", "* 13:01:10  Sent C:\\OUT\\A.B 5 CPS", true, true, "        "},
      {"keyword of the other direction absent", "* 13:01:10  Rcvd C:\\IN\\X.Y", true, false, "       X.Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transferFileName(c.line, c.sent, c.cps), c.expected);
  }
  // The sent keyword is found whichever comes first.
  EXPECT_EQ(transferFileName("* 10:00:00  Rcvd X.A Sent Y.B", true, false), "       Y.B");
  // Read from "Rcvd", the rest "X.A Sent Y.B" splits at its last dot, and its name part "X.A Sent
  // Y" is cut to eight characters.
  EXPECT_EQ(transferFileName("* 10:00:00  Rcvd X.A Sent Y.B", false, false), "X.A Sent.B");
}

// Bytes are the text between "; " and "b, ", and CPS is the figure before " CPS". A missing
// delimiter gives "#", and so does a one-digit CPS, while two digits are kept. An empty byte text
// stays empty rather than becoming "#".
TEST(LogLine, ByteAndCpsFiguresOfTransferAndEfficiencyLines) {
  struct Case {
    const char* name;
    std::string line;
    std::string bytes, cps;
  };
  const std::vector<Case> transfers = {
      {"usual", "* 10:00:41  Sent C:\\OUT\\00010002.MO0; 12345b, 1234 CPS", "12345", "1234"},
      {"one-digit CPS is missing", "* 10:00:41  Sent C:\\OUT\\00010002.MO0; 12345b, 5 CPS", "12345", "#"},
      {"two-digit CPS is kept", "* 10:00:41  Sent C:\\OUT\\X.Y; 1b, 56 CPS", "1", "56"},
      {"no 'b, ' at all", "* 10:00:41  Sent C:\\OUT\\X.Y; 100 bytes", "#", "#"},
      {"no CPS", "* 10:00:41  Sent C:\\OUT\\X.Y; 100b, fast", "100", "#"},
      {"empty byte text", "* 10:00:41  Sent C:\\OUT\\X.Y; b, 1234 CPS", "", "1234"},
  };
  for (const Case& c : transfers) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transferBytes(c.line), c.bytes);
    EXPECT_EQ(transferCps(c.line), c.cps);
  }

  const std::vector<Case> efficiencies = {
      {"usual", "  10:00:58  Effic 97% (20480 bytes), 2012 Cps.", "20480", "2012"},
      {"one-digit CPS is missing", "  10:00:58  Effic 97% (20480 bytes), 8 Cps.", "20480", "#"},
      // Without " bytes)," the CPS figure starts at position 9.
      {"no byte count", "  10:00:58  Effic 97%, 2012 Cps.", "#", "58  Effic 97%, 2012"},
      {"no Cps.", "  10:00:58  Effic 97% (20480 bytes), slow", "20480", "#"},
  };
  for (const Case& c : efficiencies) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(efficiencyBytes(c.line), c.bytes);
    EXPECT_EQ(efficiencyCps(c.line), c.cps);
  }
}

// The duration is five characters starting two after the first comma that follows " To"; with no "
// To", the first comma of the line is used. For ", 01:15, 2 files", the space is skipped and
// "01:15" is taken. In ",,b" the second comma is skipped and ",b" is kept. In "123:456" the text
// is cut to "123:4". When the comma ends the line, or only one character follows it, the result is
// empty.
TEST(LogLine, SummaryDurationIsTheFieldAfterTheCommaThatFollowsTo) {
  struct Case {
    const char* name;
    std::string line;
    std::string duration;
  };
  const std::vector<Case> cases = {
      {"usual", "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files", "01:15"},
      {"other text after To", "$ 10:01:20  To whom it may concern, 01:05, x", "01:05"},
      {"duration ends the line", "$ 10:01:20  Summary To 2:341/14, 01:05", "01:05"},
      {"one character at the end", "$ 10:01:20  Summary To 2:341/14, 7", "7"},
      {"comma right at the end", "$ 10:01:20  Summary To 2:341/14,", ""},
      {"comma one before the end", "$ 10:01:20  Summary To 2:341/14, ", ""},
      {"kept to five characters", "$ 10:01:20  Summary To 2:341/14, 123:456, x", "123:4"},
      {"first character taken even if a comma", "$ 1  To a,,,b", ",b"},
      {"comma before To is not used", "$ 1, x  To 2:3/4, 00:09, 0 files", "00:09"},
      {"no To: first comma of the line", "+ 11:31:00  Calling 2:341/14, The Big BBS", "The B"},
      {"no comma at all", "+ 14:01:40  End of session", ""},
      {"empty line", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summaryDuration(c.line), c.duration);
  }
}

// Spaces, including those between digits, and leading plus signs are passed over, and text with no
// ":" is read wholly as the second figure, so "45" gives 0 and 45. Results are kept to a byte, as
// shown by "300:1" giving 44 (300 − 256) and "-1:2" giving 255. Non-digits such as "ab:cd" read as
// 0.
TEST(LogLine, ClockFirstAndSecondReadMinutesAndSeconds) {
  struct Case {
    const char* text;
    int first, second;
  };
  const std::vector<Case> cases = {
      {" 2:05", 2, 5},  {"", 0, 0},        {"01:15", 1, 15},  {" 0:40", 0, 40},
      {"12:5", 12, 5},  {"1 2:3", 12, 3},  {"2: 07", 2, 7},   {"3:04:05", 3, 4},
      {"3:4 x", 3, 4},  {"ab:cd", 0, 0},   {"300:1", 44, 1},  {"45", 0, 45},
      {"The B", 0, 0},  {":", 0, 0},       {"-1:2", 255, 2},
      // Nine digits and ten (the most the one-pass reading takes, and one more), beyond 32 bits,
      // signs, and spaces between the digits.
      {"123456789:2", 21, 2}, {"1234567890:5", 210, 5}, {"9999999999:1", 0, 1},
      {"+5:+3", 5, 3}, {" 1 2 3 4 5 6 7 8 9 0:0", 210, 0}, {"7:1234567890", 7, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(clockFirst(c.text), c.first);
    EXPECT_EQ(clockSecond(c.text), c.second);
  }
}

// The date header that a scan appends for today (the services' text) reads back through the
// reader's recogniser and fields, the date the services gave.
TEST(LogLine, TodayTextFromTheServicesReadsBackAsADateHeader) {
  // The clock is reset before and after the loop, so that each fixed time from `setFixedNow` stays
  // inside this test and cannot reach later ones.
  resetHostLocalClock();
  // Builds a moment at noon on the given date; fields not named here keep their default values.
  const auto at = [](int year, int month, int day) {
    LocalMoment m;
    m.year = year;
    m.month = month;
    m.day = day;
    m.hour = 12;
    return m;
  };
  struct Case {
    LocalMoment now;
    std::string text;
    std::string weekday;
    std::string date;
  };
  const std::vector<Case> cases = {
      {at(1995, 1, 2), "Mon 02 Jan 95", "Mon", "02 Jan"},
      {at(2026, 11, 29), "Sun 29 Nov 26", "Sun", "29 Nov"},
      {at(2000, 2, 29), "Tue 29 Feb 00", "Tue", "29 Feb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setFixedNow(c.now);
    const std::string text = todayDateText();
    EXPECT_EQ(text, c.text);
    // The header is assembled exactly as a scan appends it, so the recogniser and the
    // fixed-position fields are checked on the services' own text. The 2000-02-29 case covers a
    // leap day and the year "00".
    const std::string header = "----------  " + text + ", Kavix v1.14 processing log file.";
    EXPECT_TRUE(isDateHeader(header));
    EXPECT_EQ(headerWeekday(header), c.weekday);
    EXPECT_EQ(headerDate(header), c.date);
  }
  resetHostLocalClock();
}

}  // namespace
}  // namespace kavix
