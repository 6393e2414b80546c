// Stored netmail messages: the header and kludge lines byte for byte, the next message number in
// a directory, names already taken, long texts cut at a line boundary, and directories that
// cannot take a message.
#include "reports/netmail_message.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace kavix {
namespace {

using namespace std::string_literals;
using testsupport::ScratchDir;

// A message between two systems of one zone, no points, one text line.
NetmailMessage baseMessage() {
  NetmailMessage m;
  m.fromUser = "Kavix";
  m.toUser = "Marta Soler";
  m.subject = "Costs";
  m.dateTime = "08 Jan 26  03:15:00";
  m.timesRead = "0";
  m.destZone = "2";
  m.origZone = "2";
  m.destNode = "41";
  m.origNode = "5";
  m.cost = "0";
  m.destNet = "343";
  m.origNet = "341";
  m.destPoint = "0";
  m.origPoint = "0";
  m.fill = "";
  m.replyTo = "0";
  m.attribute = 0x0101;
  m.nextReply = "0";
  m.lines[0] = "Hello";
  m.lineCount = 1;
  return m;
}

// The closing PID kludge holds SOH, "PID: ", the pid text passed to netmailImage, then CR LF. The
// zero byte is appended as a char so that it becomes part of the std::string and ends the message
// text.
const std::string Pid = "\x01PID: KVX\r\n"s + '\0';

// The base message's header, written out by hand.
std::string baseHeader() {
  // Header layout: from at 0 (36 bytes), to at 36 (36), subject at 72 (72), date at 144 (20). Then
  // 16-bit words: times read at 164, destination node 166, origin node 168, cost 170, origin net
  // 172, destination net 174. Then fill at 176 (8 bytes), then words for reply-to 184, attribute
  // 186 and next reply 188. Zones and points have no place here.
  std::string h(190, '\0');
  h.replace(0, 5, "Kavix");
  h.replace(36, 11, "Marta Soler");
  h.replace(72, 5, "Costs");
  h.replace(144, 19, "08 Jan 26  03:15:00");
  // Words are little-endian, low byte first: 41 is 0x0029, 343 is 0x0157 and 341 is 0x0155.
  h.replace(166, 2, "\x29\x00"s);  // destination node 41
  h.replace(168, 2, "\x05\x00"s);  // origin node 5
  h.replace(172, 2, "\x55\x01"s);  // origin net 341
  h.replace(174, 2, "\x57\x01"s);  // destination net 343
  // Attribute 0x0101 stored low byte first gives 01 01.
  h.replace(186, 2, "\x01\x01"s);  // private, local
  return h;
}

TEST(NetmailImage, BaseMessageByteForByte) {
  // The image is the 190-byte header, each text line followed by CR LF, then the PID kludge.
  EXPECT_EQ(netmailImage(baseMessage(), "KVX"), baseHeader() + "Hello\r\n" + Pid);
}

TEST(NetmailImage, HeaderFieldsAndKludgeLines) {
  // Each case edits a fresh base message. headerBytes patches the hand-made header at given
  // offsets, and text is compared with everything after byte 190.
  struct Case {
    const char* what;
    std::function<void(NetmailMessage&)> change;
    std::map<std::size_t, std::string> headerBytes;  // offset -> bytes expected there
    std::string text;                                 // everything from byte 190 on
  };
  // Captured by reference in one lambda. The lambdas only run inside this test, while forty is
  // still alive.
  const std::string forty(40, 'F');
  // Worked numbers for the one-line cases: 300 is 0x012C, so 2C 01. 70000 - 65536 = 4464 = 0x1170,
  // so 70 11. "123456" counts as 12345 = 0x3039, so 39 30. -1 is FF FF. "4l" is no number, so 0.
  const std::vector<Case> cases = {
      {"no points, equal zones: the text starts with the first line", [](NetmailMessage&) {}, {}, "Hello\r\n" + Pid},
      {"empty destination point: TOPT with nothing after it", [](NetmailMessage& m) { m.destPoint = ""; }, {},
       "\x01TOPT \r\nHello\r\n" + Pid},
      {"both points, in the order TOPT, FMPT",
       [](NetmailMessage& m) {
         // Kludges come before the text in the order TOPT, FMPT, INTL. An empty destination point
         // still yields a TOPT line, so only "0" leaves one out.
         m.destPoint = "3";
         m.origPoint = "17";
       },
       {},
       "\x01TOPT 3\r\n\x01" "FMPT 17\r\nHello\r\n" + Pid},
      {"zones differ: INTL, destination first, then origin",
       [](NetmailMessage& m) {
         // INTL gives destination zone:net/node first, then the origin's.
         m.destZone = "2";
         m.origZone = "1";
       },
       {},
       "\x01INTL 2:343/41 1:341/5\r\nHello\r\n" + Pid},
      {"zones compared as texts: 02 and 2 differ",
       [](NetmailMessage& m) { m.destZone = "02"; },
       {},
       "\x01INTL 02:343/41 2:341/5\r\nHello\r\n" + Pid},
      {"points and zones together",
       [](NetmailMessage& m) {
         m.destPoint = "1";
         m.origPoint = "2";
         // Zone 3 against the base's destination zone 2 adds INTL after both point lines.
         m.origZone = "3";
       },
       {},
       "\x01TOPT 1\r\n\x01" "FMPT 2\r\n\x01INTL 2:343/41 3:341/5\r\nHello\r\n" + Pid},
      {"a from name of exactly 36 characters has no terminating zero",
       [](NetmailMessage& m) { m.fromUser = std::string(36, 'A'); },
       {{0, std::string(36, 'A') + "Marta Soler"}},
       "Hello\r\n" + Pid},
      {"a longer name is cut to its field", [&](NetmailMessage& m) { m.toUser = forty; },
       {{36, std::string(36, 'F') + "Costs"}}, "Hello\r\n" + Pid},
      {"a subject of 72 characters runs into the date",
       [](NetmailMessage& m) { m.subject = std::string(72, 'S'); },
       {{72, std::string(72, 'S') + "08 Jan 26"}},
       "Hello\r\n" + Pid},
      {"a date of 20 characters fills its field", [](NetmailMessage& m) { m.dateTime = "01 Feb 99  23:59:59X"; },
       {{144, "01 Feb 99  23:59:59X"s + "\x00\x00"s}}, "Hello\r\n" + Pid},
      {"times read 300", [](NetmailMessage& m) { m.timesRead = "300"; }, {{164, "\x2C\x01"s}}, "Hello\r\n" + Pid},
      {"minus one is FFh FFh", [](NetmailMessage& m) { m.cost = "-1"; }, {{170, "\xFF\xFF"s}}, "Hello\r\n" + Pid},
      {"a number above 65535 is kept modulo 65536", [](NetmailMessage& m) { m.replyTo = "70000"; },
       {{184, "\x70\x11"s}}, "Hello\r\n" + Pid},
      {"only the first five characters count", [](NetmailMessage& m) { m.nextReply = "123456"; },
       {{188, "\x39\x30"s}}, "Hello\r\n" + Pid},
      {"not a number is 0", [](NetmailMessage& m) { m.destNode = "4l"; }, {{166, "\x00\x00"s}},
       "Hello\r\n" + Pid},
      {"leading spaces are skipped, trailing ones make it no number",
       [](NetmailMessage& m) {
         // " 12" reads as 12 (0C 00 at 172); "12 " reads as 0 (00 00 at 174), so one four-byte
         // patch covers both nets.
         m.origNet = " 12";
         m.destNet = "12 ";
       },
       {{172, "\x0C\x00\x00\x00"s}},
       "Hello\r\n" + Pid},
      {"fill of 8 characters runs into reply-to", [](NetmailMessage& m) { m.fill = "ABCDEFGHIJ"; },
       {{176, "ABCDEFGH\x00\x00"s}}, "Hello\r\n" + Pid},
      {"attribute bits", [](NetmailMessage& m) { m.attribute = 0x8F83; }, {{186, "\x83\x8F"s}}, "Hello\r\n" + Pid},
      {"no lines: kludges, PID and the zero byte only",
       [](NetmailMessage& m) {
         // With no lines the text holds only the kludges, the PID line and the zero byte.
         m.lineCount = 0;
         m.destPoint = "9";
       },
       {},
       "\x01TOPT 9\r\n" + Pid},
      {"empty lines are left out, a line longer than 80 characters is cut",
       [](NetmailMessage& m) {
         // An empty line produces no bare CR LF. The 85-character line keeps its first 80. A text
         // line starting with SOH is copied like any other.
         m.lines[1] = "";
         m.lines[2] = std::string(85, 'x');
         m.lines[3] = "\x01MSGID: 2:343/41 12345678";
         m.lineCount = 4;
       },
       {},
       "Hello\r\n" + std::string(80, 'x') + "\r\n\x01MSGID: 2:343/41 12345678\r\n" + Pid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetmailMessage m = baseMessage();
    c.change(m);
    const std::string image = netmailImage(m, "KVX");
    // Guards the substr(190) below, which would throw on an image shorter than the header.
    ASSERT_GE(image.size(), 190u);
    std::string expectedHeader = baseHeader();
    // Each patch replaces exactly bytes.size() bytes, so the expected header stays 190 bytes long.
    for (const auto& [at, bytes] : c.headerBytes) expectedHeader.replace(at, bytes.size(), bytes);
    EXPECT_EQ(image.substr(0, 190), expectedHeader);
    EXPECT_EQ(image.substr(190), c.text);
  }
}

TEST(NetmailImage, OneHundredFiftyLinesAreCutAtALineBoundaryWithinTheImage) {
  const std::string pid = "Kavix 1.14";
  // 1 (SOH) + 5 ("PID: ") + 10 (pid) + 2 (CR LF) + 1 (zero) = 19.
  const std::string closing = "\x01PID: Kavix 1.14\r\n"s + '\0';  // 19 bytes
  NetmailMessage m = baseMessage();
  m.lineCount = 150;

  // 150 short lines fit whole.
  std::string expected = baseHeader();
  for (int i = 0; i < 150; ++i) {
    m.lines[static_cast<std::size_t>(i)] = "Line " + std::to_string(i + 1);
    expected += "Line " + std::to_string(i + 1) + "\r\n";
  }
  EXPECT_EQ(netmailImage(m, pid), expected + closing);

  // 150 full lines (82 bytes each with CR LF) do not: 190 + 109 x 82 + 19 = 9147 fits, a 110th
  // line would take it to 9229. The first 109 lines are kept whole, then the PID line.
  expected = baseHeader();
  for (int i = 0; i < 150; ++i) {
    // Each line is its number padded with dots to 80 characters, e.g. "1" and 79 dots, so it takes
    // 82 bytes with CR LF.
    const std::string line = std::to_string(i + 1) + std::string(80 - std::to_string(i + 1).size(), '.');
    m.lines[static_cast<std::size_t>(i)] = line;
    // Only the first 109 lines fit under the 9218-byte limit tested below.
    if (i < 109) expected += line + "\r\n";
  }
  std::string image = netmailImage(m, pid);
  EXPECT_EQ(image.size(), 9147u);
  EXPECT_EQ(image, expected + closing);

  // A message of exactly 9218 bytes is whole; one byte more drops its last line.
  m.lineCount = 110;
  // 80 - 11 = 69 characters plus CR LF is 71 bytes, and 9147 + 71 lands exactly on 9218.
  m.lines[109] = std::string(80 - (9229 - 9218), '-');  // 69 characters: 9147 + 71 = 9218
  image = netmailImage(m, pid);
  EXPECT_EQ(image.size(), 9218u);
  // The tail of the image is the 110th line with CR LF, then the PID line.
  EXPECT_EQ(image.substr(image.size() - closing.size() - 71), m.lines[109] + "\r\n" + closing);
  m.lines[109] += "-";
  EXPECT_EQ(netmailImage(m, pid), expected + closing);

  // A line count past the lines held counts as 150.
  m.lineCount = 255;
  // Clamped to 150 lines, all still full, so the result is again the 9147-byte image.
  EXPECT_EQ(netmailImage(m, pid).size(), 9147u);
}

// Message names are built with a backslash before the file name, as at() does. The files still
// appear inside dir, and error texts show a "/" there.
class NetmailDirectoryTest : public ::testing::Test {
 protected:
  std::string dirText() const { return dir.path().string(); }
  std::string at(const std::string& name) const { return dirText() + "\\" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Sorted so that comparisons do not depend on the order of the directory listing.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The scratch directory shared by all cases of one test.
  ScratchDir dir;
};

// The next number is one above the highest among regular files named <number>.msg in any case, and
// never below 2.
TEST_F(NetmailDirectoryTest, NextNameIsAfterTheHighestNumberTakenWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> subdirectories;
    const char* next;
  };
  const std::vector<Case> cases = {
      {"empty directory: the first message is 2", {}, {}, "2.msg"},
      {"after 2, 3 and 7", {"2.msg", "3.msg", "7.msg"}, {}, "8.msg"},
      {"NOTES counts as 0, upper case is counted", {"5.MSG", "NOTES.MSG"}, {}, "6.msg"},
      {"numbers past 255 are taken whole", {"5.MSG", "NOTES.MSG", "300.MSG"}, {}, "301.msg"},
      {"256 is not 0", {"256.msg"}, {}, "257.msg"},
      {"past 32 bits", {"2147483647.msg", "2147483648.msg"}, {}, "2147483649.msg"},
      {"any case of the extension", {"12.Msg", "4.mSG"}, {}, "13.msg"},
      {"other extensions and extensionless names do not count", {"40.txt", "50", "60.msg.bak", "7.msg"}, {}, "8.msg"},
      {"a directory named like a message does not count", {"3.msg"}, {"900.msg"}, "4.msg"},
      {"a negative number does not lower the start", {"-5.msg"}, {}, "2.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share one directory, so each starts by emptying it.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    for (const std::string& f : c.files) dir.write(f, "message " + f);
    for (const std::string& d : c.subdirectories) std::filesystem::create_directory(dir.file(d));
    // Preset to -1 so the test proves that success writes 0.
    int err = -1;
    EXPECT_EQ(nextMessageName(dirText() + "\\", &err), dirText() + "\\" + c.next);
    EXPECT_EQ(err, 0);
    // A directory without its final separator gets one.
    EXPECT_EQ(nextMessageName(dirText()), dirText() + "\\" + c.next);
  }
  // An empty directory text is the current directory (the scratch directory).
  dir.write("7.msg", "seven");
  // An empty directory gives a bare file name, with no separator.
  EXPECT_EQ(nextMessageName(""), "8.msg");
}

TEST_F(NetmailDirectoryTest, MessageAfter300IsWrittenAsNumber301AndChangesNoOtherFile) {
  dir.write("5.MSG", "five");
  dir.write("NOTES.MSG", "notes");
  dir.write("300.MSG", "three hundred");
  std::string name = nextMessageName(dirText());
  // Preset so the test proves that success clears the result text.
  std::string result = "x";
  ASSERT_TRUE(writeNetmailMessage(name, "KVX", result, baseMessage()));
  EXPECT_EQ(result, "");
  EXPECT_EQ(name, at("301.msg"));
  EXPECT_EQ(names(), (std::vector<std::string>{"300.MSG", "301.msg", "5.MSG", "NOTES.MSG"}));
  EXPECT_EQ(dir.read("301.msg"), baseHeader() + "Hello\r\n" + Pid);
  EXPECT_EQ(dir.read("5.MSG"), "five");
  EXPECT_EQ(dir.read("NOTES.MSG"), "notes");
  EXPECT_EQ(dir.read("300.MSG"), "three hundred");
}

// writeNetmailMessage takes the name by reference and moves it past numbers already standing, in
// any case and even when a directory stands there.
TEST_F(NetmailDirectoryTest, ANameAlreadyTakenIsSkipped) {
  struct Case {
    const char* what;
    std::vector<std::string> taken;  // files (names ending in "/" are directories)
    const char* tried;
    const char* written;
  };
  const std::vector<Case> cases = {
      {"the same name", {"4.msg"}, "4.msg", "5.msg"},
      {"the same name in upper case", {"4.MSG"}, "4.msg", "5.msg"},
      {"several in a row", {"4.msg", "5.MSG", "6.msg"}, "4.msg", "7.msg"},
      {"a directory at the next number", {"3.msg", "4.msg/"}, "4.msg", "5.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    for (const std::string& t : c.taken) {
      if (t.back() == '/') std::filesystem::create_directory(dir.file(t.substr(0, t.size() - 1)));
      else dir.write(t, "taken " + t);
    }
    std::string name = at(c.tried);
    std::string result;
    ASSERT_TRUE(writeNetmailMessage(name, "KVX", result, baseMessage())) << result;
    EXPECT_EQ(name, at(c.written));
    EXPECT_EQ(dir.read(c.written), baseHeader() + "Hello\r\n" + Pid);
    for (const std::string& t : c.taken) {
      if (t.back() != '/') {
        EXPECT_EQ(dir.read(t), "taken " + t);
      }
    }
    // Exactly one new entry, so nothing else was created.
    EXPECT_EQ(names().size(), c.taken.size() + 1) << "no temporary file is left";
  }
  // What nextMessageName answers is skipped the same way when something stands there.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
  dir.write("8.msg", "eight");
  std::filesystem::create_directory(dir.file("9.msg"));
  // nextMessageName ignores the directory 9.msg and answers 9. The write then steps on to 10.
  std::string name = nextMessageName(dirText());
  EXPECT_EQ(name, at("9.msg"));
  std::string result;
  ASSERT_TRUE(writeNetmailMessage(name, "KVX", result, baseMessage()));
  EXPECT_EQ(name, at("10.msg"));
}

// The number before the extension goes up by one, keeping the directory part and the extension's
// case. A dot in a directory name is not taken as the extension, and a non-number counts as 0.
TEST(NetmailNames, TheFollowingName) {
  EXPECT_EQ(followingMessageName("C:\\FD\\MAIL\\4.msg"), "C:\\FD\\MAIL\\5.msg");
  EXPECT_EQ(followingMessageName("/var/mail/netmail\\299.MSG"), "/var/mail/netmail\\300.MSG");
  EXPECT_EQ(followingMessageName("/a.b/2147483647.msg"), "/a.b/2147483648.msg");
  EXPECT_EQ(followingMessageName("2147483648.msg"), "2147483649.msg");
  EXPECT_EQ(followingMessageName("NOTES.msg"), "1.msg");
}

TEST_F(NetmailDirectoryTest, MissingAndUnwritableDirectoriesAreReportedAndLeaveNothing) {
  dir.write("plain-file", "not a directory");
  std::filesystem::create_directory(dir.file("read-only"));
  struct Case {
    const char* what;
    std::string directory;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"missing", dirText() + "/missing", "No such file or directory"},
      {"below a regular file", dirText() + "/plain-file/netmail", "Not a directory"},
  };
  // Even root may not create files in sysfs (permission denied, or a read-only file system).
  if (std::filesystem::is_directory("/sys")) cases.push_back({"sysfs", "/sys", nullptr});
  // Mode bits stop everyone but root.
  if (::geteuid() != 0) {
    ::chmod(dir.file("read-only").c_str(), 0555);
    cases.push_back({"no write permission", dirText() + "/read-only", "Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = nextMessageName(c.directory);
    // Listing a directory that cannot be read still answers the first number, 2.
    EXPECT_EQ(name, c.directory + "\\2.msg");
    std::string result;
    EXPECT_FALSE(writeNetmailMessage(name, "KVX", result, baseMessage()));
    // The failure text names the path with "/" before the file name, followed by ": " and the
    // system's reason.
    EXPECT_NE(result.find(c.directory + "/2.msg: "), std::string::npos) << result;
    if (c.reason) {
      EXPECT_NE(result.find(c.reason), std::string::npos) << result;
    }
    // A failed write leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(c.directory + "/2.msg"));
  }
  ::chmod(dir.file("read-only").c_str(), 0755);
  // After restoring write access, only the two entries made here remain, and nothing was left in
  // read-only.
  EXPECT_EQ(names(), (std::vector<std::string>{"plain-file", "read-only"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("read-only")));

  // The listing tells a directory that cannot be read.
  int err = 0;
  // Listing failures report errno values through err: ENOENT for a missing path, ENOTDIR for a
  // regular file.
  nextMessageName(dirText() + "/missing", &err);
  EXPECT_EQ(err, ENOENT);
  nextMessageName(dirText() + "/plain-file", &err);
  EXPECT_EQ(err, ENOTDIR);
}

}  // namespace
}  // namespace kavix
