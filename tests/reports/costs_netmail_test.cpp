// The costs summary by netmail: the node's address read from KAVIX.INF's text, the message's date,
// and the message a scan's figures make, in both languages.
#include "reports/costs_netmail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "records/destination_list.h"
#include "records/run_options.h"
#include "records/scan_state.h"
#include "records/system_settings.h"

namespace kavix {
namespace {

// Each case gives a text, whether parseNodeAddress accepts it, and for accepted ones the parts it
// fills and what addressText prints. Surrounding spaces are trimmed and leading zeros dropped
// ("02:0343/041" gives "2:343/41"). A missing point reads "0", and a point of 0 is not printed.
// Trailing words, an empty point or domain, a six-digit node and a sign are all refused.
TEST(CostsNetmail, NodeAddresses) {
  struct Case {
    const char* text;
    bool valid;
    // The empty defaults let a refused case give only its text and false.
    const char* zone = "";
    const char* net = "";
    const char* node = "";
    const char* point = "";
    const char* domain = "";
    const char* shown = "";
  };
  const std::vector<Case> cases = {
      {"2:343/41@fidonet", true, "2", "343", "41", "0", "fidonet", "2:343/41"},
      {"2:343/41", true, "2", "343", "41", "0", "", "2:343/41"},
      {"  1:100/5.7  ", true, "1", "100", "5", "7", "", "1:100/5.7"},
      {"2:343/41.0@fidonet", true, "2", "343", "41", "0", "fidonet", "2:343/41"},
      {"02:0343/041", true, "2", "343", "41", "0", "", "2:343/41"},
      {"", false},
      {"343/41", false},
      {"2:343", false},
      {"2:343/", false},
      {"2:343/41.", false},
      {"2:343/41@", false},
      {"2:343/41 home", false},
      {"Juan Perez", false},
      {"2:343/123456", false},
      {"-2:343/41", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NodeAddress a;
    // Set before parsing so the refused cases can show that a failed parse leaves the address as
    // it was.
    a.zone = "untouched";
    ASSERT_EQ(parseNodeAddress(c.text, a), c.valid);
    if (!c.valid) {
      EXPECT_EQ(a.zone, "untouched");
      continue;
    }
    EXPECT_EQ(a.zone, c.zone);
    EXPECT_EQ(a.net, c.net);
    EXPECT_EQ(a.node, c.node);
    EXPECT_EQ(a.point, c.point);
    EXPECT_EQ(a.domain, c.domain);
    EXPECT_EQ(addressText(a), c.shown);
  }
}

// The date is the two-digit day, the English month abbreviation, the two-digit year (2000 gives
// "00"), two spaces and the time with seconds.
TEST(CostsNetmail, MessageDates) {
  EXPECT_EQ(messageDateText(LocalMoment{2026, 1, 8, 3, 15, 0, 0}), "08 Jan 26  03:15:00");
  EXPECT_EQ(messageDateText(LocalMoment{1999, 12, 31, 23, 59, 59, 0}), "31 Dec 99  23:59:59");
  EXPECT_EQ(messageDateText(LocalMoment{2000, 6, 1, 0, 0, 7, 0}), "01 Jun 00  00:00:07");
}

// Three listed destinations are called twice each, with charges summing to Total; the fourth has
// no figures, so the summary rows shown below list only the first three.
class CostsNetmailMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemSettings& s = settings_;
    s.english = true;
    s.systemName = "Puerto Azul BBS";
    s.taxPercent = 16;
    s.taxApplies = true;
    run_.mailerLogName = "FD.LOG";
    DestinationList& list = list_;
    list.count = 4;
    list.names[1] = "Hub Barcelona";
    list.names[2] = "La Taberna BBS";
    list.names[3] = "Valencia Sur";
    list.names[4] = "Archivo Libre";  // not called
    setCalls(1, 2, 26.2);
    setCalls(2, 2, 40.3);
    setCalls(3, 2, 49.7);
  }
  void setCalls(int d, int calls, double charge) {
    // The call count is cast into an 8-bit field, so 255 is the most one destination can show; the
    // full-list test uses exactly that.
    destinationSlot(figures_, d).costedCalls = static_cast<std::uint8_t>(calls);
    destinationSlot(figures_, d).chargeTotal = charge;
  }
  static std::vector<std::string> linesOf(const NetmailMessage& m) {
    // Only the first lineCount entries of lines are filled for this message, so the copy stops
    // there.
    return std::vector<std::string>(m.lines.begin(), m.lines.begin() + m.lineCount);
  }
  const LocalMoment now{2026, 1, 8, 3, 15, 0, 0};
  // 26.2 + 40.3 + 49.7 = 116.2, the figures SetUp stores.
  static constexpr double Total = 116.2;  // the scan's total charge, before tax
  // What the message is made from: the run's settings, options and destination list, and the
  // scan's figures.
  SystemSettings settings_;
  RunOptions run_;
  DestinationList list_;
  DestinationSlots figures_;
};

// The message both comes from and goes to the parsed address, point included, and is marked
// private and local.
TEST_F(CostsNetmailMessageTest, FromTheProgramToTheSysopAtTheNode) {
  NodeAddress a;
  ASSERT_TRUE(parseNodeAddress("2:343/41.3@fidonet", a));
  const NetmailMessage m = costsNetmailMessage(a, "Marta Soler", now, Total, settings_, run_.mailerLogName, list_, figures_);
  EXPECT_EQ(m.fromUser, "Kavix");
  EXPECT_EQ(m.toUser, "Marta Soler");
  EXPECT_EQ(m.subject, "Costs of calls: Puerto Azul BBS");
  EXPECT_EQ(m.dateTime, "08 Jan 26  03:15:00");
  EXPECT_EQ(m.destZone, "2");
  EXPECT_EQ(m.origZone, "2");
  EXPECT_EQ(m.destNet, "343");
  EXPECT_EQ(m.origNet, "343");
  EXPECT_EQ(m.destNode, "41");
  EXPECT_EQ(m.origNode, "41");
  EXPECT_EQ(m.destPoint, "3");
  EXPECT_EQ(m.origPoint, "3");
  EXPECT_EQ(m.attribute, MessagePrivate | MessageLocal);
  EXPECT_EQ(m.timesRead, "0");
  EXPECT_EQ(m.cost, "0");
  // 2026-01-08 03:15:00 is 1767842100 seconds after 1970.
  EXPECT_EQ(m.lines[0], "\x01MSGID: 2:343/41.3 695f2134");
  // The same text, in the form "Kavix v1.14", heads the summary lines below.
  EXPECT_EQ(netmailProductId(), "Kavix 1.14");

  // Names and subjects keep room for a terminating zero; no sysop name gives "Sysop".
  settings_.systemName = std::string(32, 'N');
  const NetmailMessage longOne = costsNetmailMessage(a, std::string(40, 'M'), now, Total, settings_, run_.mailerLogName, list_, figures_);
  // The sysop name is cut to 35 characters. With a 32-character system name, "Costs of calls: "
  // (16) plus the name gives the 48-character subject checked here.
  EXPECT_EQ(longOne.toUser, std::string(35, 'M'));
  EXPECT_EQ(longOne.subject.size(), 48u);
  // An empty sysop name makes the message go to "Sysop".
  EXPECT_EQ(costsNetmailMessage(a, "", now, Total, settings_, run_.mailerLogName, list_, figures_).toUser, "Sysop");
}

// Columns are a name padded to 30, two spaces, calls right-aligned in 5, two spaces, charge in 10
// with two decimals. The tax line is 116.20 x 16% = 18.592, shown as 18.59, and 116.20 + 18.59 =
// 134.79. Without tax that line disappears and the total charge equals the plain total.
TEST_F(CostsNetmailMessageTest, SummaryInTheInterfaceLanguage) {
  NodeAddress a;
  ASSERT_TRUE(parseNodeAddress("2:343/41", a));
  struct Case {
    bool english;
    bool tax;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {true, true,
       {"Kavix v1.14 - costs summary of Puerto Azul BBS",
        "Log file: FD.LOG",
        " ",
        "System                          Calls      Charge",
        "------------------------------  -----  ----------",
        "Hub Barcelona                       2       26.20",
        "La Taberna BBS                      2       40.30",
        "Valencia Sur                        2       49.70",
        "------------------------------  -----  ----------",
        "Total                               6      116.20",
        "+16.00% tax                                 18.59",
        "Total charge                               134.79"}},
      {false, true,
       {"Kavix v1.14 - resumen de costes de Puerto Azul BBS",
        "Fichero LOG: FD.LOG",
        " ",
        "Sistema                         Llam.     Importe",
        "------------------------------  -----  ----------",
        "Hub Barcelona                       2       26.20",
        "La Taberna BBS                      2       40.30",
        "Valencia Sur                        2       49.70",
        "------------------------------  -----  ----------",
        "Total                               6      116.20",
        "+16.00% IVA                                 18.59",
        "Total factura                              134.79"}},
      {true, false,
       {"Kavix v1.14 - costs summary of Puerto Azul BBS",
        "Log file: FD.LOG",
        " ",
        "System                          Calls      Charge",
        "------------------------------  -----  ----------",
        "Hub Barcelona                       2       26.20",
        "La Taberna BBS                      2       40.30",
        "Valencia Sur                        2       49.70",
        "------------------------------  -----  ----------",
        "Total                               6      116.20",
        "Total charge                               116.20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.english ? "English" : "Spanish") + (c.tax ? " with tax" : " without tax"));
    settings_.english = c.english;
    settings_.taxApplies = c.tax;
    const NetmailMessage m = costsNetmailMessage(a, "Marta Soler", now, Total, settings_, run_.mailerLogName, list_, figures_);
    // Every message starts with the MSGID kludge line. This address has no point, so it reads
    // 2:343/41, unlike the first test's 2:343/41.3.
    std::vector<std::string> expected = {"\x01MSGID: 2:343/41 695f2134"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(linesOf(m), expected);
    EXPECT_EQ(m.subject, c.english ? "Costs of calls: Puerto Azul BBS" : "Costes de llamadas: Puerto Azul BBS");
  }
}

TEST_F(CostsNetmailMessageTest, TextsFromFilesHaveTheirControlBytesAsQuestionMarks) {
  // The system name (KAVIX.SYS), the sysop (KAVIX.INF), the names (KAVIX.CFG) and the log's name
  // reach the message as the reports show them; the message's own kludge mark stays.
  NodeAddress a;
  ASSERT_TRUE(parseNodeAddress("2:343/41", a));
  // Bytes below 32 and 127 become "?" one for one, so ESC in "\x1B[31m" leaves "?[31m" and CR
  // becomes "?"; printable bytes stay.
  settings_.systemName = "Node\x1B[31m\x07Z\x1AX\rY";
  list_.names[1] = "Hub\x1B[2JBarcelona";
  run_.mailerLogName = "FD\x07.LOG";
  const NetmailMessage m = costsNetmailMessage(a, "Marta\x1B[5mSoler\x7F", now, Total, settings_, run_.mailerLogName, list_, figures_);
  EXPECT_EQ(m.toUser, "Marta?[5mSoler?");
  EXPECT_EQ(m.subject, "Costs of calls: Node?[31m?Z?X?Y");
  EXPECT_EQ(m.lines[1], "Kavix v1.14 - costs summary of Node?[31m?Z?X?Y");
  EXPECT_EQ(m.lines[2], "Log file: FD?.LOG");
  EXPECT_EQ(m.lines[6], "Hub?[2JBarcelona                    2       26.20");
  for (int i = 1; i < m.lineCount; ++i) {
    for (char c : m.lines[static_cast<std::size_t>(i)])
      EXPECT_FALSE(static_cast<unsigned char>(c) < 32 || c == 127) << "line " << i << ": " << m.lines[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(m.lines[0].substr(0, 7), "\x01MSGID:");
}

TEST_F(CostsNetmailMessageTest, AFullListStillFitsTheMessage) {
  NodeAddress a;
  ASSERT_TRUE(parseNodeAddress("2:343/41", a));
  DestinationList& list = list_;
  // The largest list with names at their longest and 255 calls at 99999.99 each, the widest
  // figures a row can hold.
  list.count = MaxDestinations;
  for (int d = 1; d <= MaxDestinations; ++d) {
    list.names[static_cast<std::size_t>(d)] = std::string(MaxDestinationNameLength, static_cast<char>('A' + d % 26));
    setCalls(d, 255, 99999.99);
  }
  const NetmailMessage m = costsNetmailMessage(a, "Marta Soler", now, Total, settings_, run_.mailerLogName, list_, figures_);
  // One MSGID line, five heading lines (title, log, blank, column names, rule), a row per
  // destination, then the rule, total, tax and total charge lines.
  ASSERT_EQ(m.lineCount, 1 + 5 + MaxDestinations + 4);
  EXPECT_EQ(m.lines[m.lineCount - 1].substr(0, 12), "Total charge");
  // The whole message image, header and every line included, must fit MessageImageSize while still
  // holding the closing total.
  const std::string image = netmailImage(m, netmailProductId());
  EXPECT_LE(image.size(), MessageImageSize);
  EXPECT_NE(image.find("Total charge"), std::string::npos) << "the totals were cut";
}

}  // namespace
}  // namespace kavix
