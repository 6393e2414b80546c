// The scan of a whole mailer log: the courses through the session state machine, the costed
// call lines in the costs report, the call record, the per-destination figures, the transfer
// records appended to the history files, the unknown-destination hook, the missing log, and
// logs that are malformed, truncated or binary.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "logscan/log_line.h"
#include "platform/pc/program_exit.h"
#include "scan_test_support.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using scantest::readFile;
using scantest::ScanTest;
using scantest::writeFile;

// Log lines joined with CR LF, the last one ended too.
std::string logOf(std::initializer_list<const char*> lines) {
  std::string bytes;
  for (const char* line : lines) bytes += std::string(line) + "\r\n";
  return bytes;
}

// A transfer record written readably: destination number, "|", the other 44 characters.
std::string record(const std::string& readable) {
  const std::size_t bar = readable.find('|');
  return std::string(1, static_cast<char>(std::stoi(readable.substr(0, bar)))) + readable.substr(bar + 1);
}

class LogScanTest : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    configure();
  }

  void restartNode() {
    restart();
    configure();
  }

  // The node of every test: English, one tariff all day, step price 5, 7 seconds to connect,
  // four destinations, costs report and call lists on.
  void configure() {
    testRun().settings.english = true;
    testRun().settings.tariffCount = 1;
    testRun().settings.stepPrice = 5;
    testRun().settings.secondsToConnect = 7;
    tariffAllDay(1);
    destinations =
        "%The_Big_BBS 10 30\r\n"
        "%Sur_Point 2.5 60\r\n"
        "%Caller_BBS 0 60\r\n"
        "%Norte_BBS 0 60\r\n";
    testRun().options.callListsEnabled = true;
    testRun().options.costsReportEnabled = true;
  }

  // Writes the node's files, opens the history as the driver does, and scans, reading the log in
  // blocks of `blockBytes` (0: the default size).
  void scan(const std::string& logBytes, std::size_t blockBytes = 0) {
    writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
    useDestinations(destinations);
    if (testRun().options.costsReportEnabled) reportToFile();
    // The history's status line is appended to the log only when the log exists: the log is
    // written afterwards so that it holds exactly the bytes of the test.
    scantest::fs::remove(dir_ / "FD.LOG");
    openScanHistory(history_, testRun().options);
    writeFile(dir_ / "FD.LOG", logBytes);
    lastScan = std::make_unique<LogScan>(testRun(), history_, totals_);
    lastScan->blockSize = blockBytes;
    scanMailerLog(*lastScan);
    report = testRun().options.costsReportEnabled ? readFile(dir_ / "COSTS.TXT") : "";
  }

  // The report's lines between the heading's rule and the totals' rule.
  std::vector<std::string> callLines() const {
    std::vector<std::string> lines;
    std::size_t at = 0;
    int n = 0;
    while (at < report.size()) {
      const std::size_t end = report.find("\r\n", at);
      const std::string line = report.substr(at, end - at);
      at = end == std::string::npos ? report.size() : end + 2;
      if (++n <= 2) continue;
      if (line == std::string(77, '-')) break;
      lines.push_back(line);
    }
    return lines;
  }

  // The transfer records of a history file (after its resume slot).
  std::vector<std::string> records(bool inbound) const {
    const std::string bytes = readFile(dir_ / (inbound ? "KAVIXi.HIS" : "KAVIXo.HIS"));
    std::vector<std::string> texts;
    EXPECT_EQ(bytes.size() % 46, 0u);
    for (std::size_t at = 46; at + 46 <= bytes.size(); at += 46) {
      EXPECT_EQ(bytes[at], 45);
      texts.push_back(bytes.substr(at + 1, 45));
    }
    return texts;
  }

  static std::vector<std::string> recordsOf(std::initializer_list<const char*> readable) {
    std::vector<std::string> texts;
    for (const char* r : readable) texts.push_back(record(r));
    return texts;
  }

  std::string destinations;
  std::string report;
  // The last scan, whose call record and session state the tests look at.
  std::unique_ptr<LogScan> lastScan;
};

// ---- The courses through the state machine ----

TEST_F(LogScanTest, OutboundCallWithItsSummaryInTheBlock) {
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "= 09:59:58  Begin FrontDoor 2.12 task 1",
      "",
      "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "  10:00:31  Connect 14400/ARQ/V32b",
      "+ 10:00:34  2:341/14, The Big BBS",
      "~ 10:00:34  AKA 2:341/14.0@fidonet",
      "~ 10:00:34  SysOp: Juan Perez",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS",
      "* 10:00:58  Rcvd C:\\FD\\IN\\0A1B2C3D.SU1",
      "  10:00:58  Effic 97% (20480 bytes), 2012 Cps.",
      "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files",
      "  10:01:21  Hangup",
  }));
  EXPECT_EQ(callLines(), std::vector<std::string>{
                             "02 Jan 10:00:05  2:341/14                     12345    20480   01:15    25.00"});
  EXPECT_EQ(records(false), recordsOf({"1|>00010002.MO002 Jan 10:00:05   12345    1234",
                                       "1|<0A1B2C3D.SU102 Jan 10:00:05   20480    2012"}));
  EXPECT_TRUE(records(true).empty());

  const CallRecord& call = lastScan->call;
  EXPECT_EQ(call.remoteNode, "2:341/14");
  EXPECT_EQ(call.remoteName, "The Big BBS");
  EXPECT_EQ(call.destination, 1);
  EXPECT_EQ(call.duration, "01:15");
  EXPECT_GT(call.callStamp, 1);

  const DestinationTotals& slot = totals_.destinations[1];
  EXPECT_EQ(slot.node, "2:341/14");
  EXPECT_EQ(slot.sysop, "Juan Perez");
  EXPECT_EQ(slot.mailer, "FrontDoor 2.12");
  EXPECT_EQ(slot.costedCalls, 1);
  EXPECT_EQ(slot.inboundSessions, 0);
  EXPECT_DOUBLE_EQ(slot.chargeTotal, 25);
  EXPECT_DOUBLE_EQ(slot.outBytes, 12345 + 20480);
  EXPECT_DOUBLE_EQ(slot.outBytesTimesCps, 12345.0 * 1234 + 20480.0 * 2012);
  EXPECT_DOUBLE_EQ(slot.inBytes, 0);
  EXPECT_EQ(totals_.destinations[2].node, "Net/Node");
  EXPECT_EQ(totals_.destinations[2].sysop, "Sysop");

  EXPECT_EQ(totals_.totalBytesSent, 12345);
  EXPECT_EQ(totals_.totalBytesReceived, 20480);
  EXPECT_DOUBLE_EQ(totals_.grandTotal, 25);
  // The report ends with the totals and the page end.
  EXPECT_NE(report.find("                 Total                        12345    20480    1:15    25.00\r\n"
                        "\r\n\r\n\f\r\n"),
            std::string::npos);
}

TEST_F(LogScanTest, OutboundCallWithItsSummaryAfterTheBlock) {
  scan(logOf({
      "----------  Tue 03 Jan 95, FrontDoor 2.12",
      "+ 14:00:00  Calling 2:341/27, Sur Point",
      "+ 14:00:27  2:341/27, Sur Point",
      "~ 14:00:27  SysOp: Ana Gil",
      "~ 14:00:27  Using: BinkleyTerm 2.50",
      "* 14:00:35  Rcvd C:\\FD\\IN\\NODELIST.A03; 40960b, 1100 CPS",
      "+ 14:01:40  End of session",
      // The duration ends the line: its last character counts (01:40, not 01:4).
      "$ 14:01:41  Summary To 2:341/27, 01:40",
  }));
  // 100 + 7 seconds at 60 a step: 2.50 + 5 + 5.
  EXPECT_EQ(callLines(), std::vector<std::string>{
                             "03 Jan 14:00:00  2:341/27                         0    40960   01:40    12.50"});
  EXPECT_EQ(records(false), recordsOf({"2|<NODELIST.A0303 Jan 14:00:00   40960    1100"}));
  EXPECT_EQ(totals_.destinations[2].costedCalls, 1);
  EXPECT_EQ(totals_.destinations[2].mailer, "BinkleyTerm 2.50");
}

TEST_F(LogScanTest, CallsWithoutAConnectionAreNotCosted) {
  scan(logOf({
      "----------  Wed 04 Jan 95, FrontDoor 2.12",
      "! 08:59:00  No response",  // before any call: ignored
      "+ 09:00:00  Calling 2:341/14, The Big BBS",
      "! 09:00:40  No response",
      "+ 09:10:00  Calling 2:341/14, The Big BBS",
      "  09:10:20  Carrier lost",
  }));
  EXPECT_TRUE(callLines().empty());
  // The failure took over the call's time and worked out its length.
  EXPECT_EQ(lastScan->call.dateTime, "04 Jan 09:10:20");
  EXPECT_EQ(lastScan->call.duration, " 0:20");
  EXPECT_EQ(totals_.destinations[1].costedCalls, 0);
  EXPECT_EQ(totals_.destinations[1].node, "2:341/14");
  EXPECT_NE(report.find("                 Total                            0        0    0:00     0.00\r\n"),
            std::string::npos);
}

TEST_F(LogScanTest, ACallThatStartsInsideABlockAndFailsIsCostedToTheFailure) {
  scan(logOf({
      "----------  Thu 05 Jan 95, FrontDoor 2.12",
      "+ 10:20:00  2:341/30, Caller BBS",
      "~ 10:20:00  SysOp: Pedro Ruiz",
      "~ 10:20:00  Using: D'Bridge 1.58",
      "  10:20:20  Nothing to send to 2:341/30",
      "+ 10:20:50  Calling 2:341/14, The Big BBS",
      "! 10:21:05  No response",
      "+ 11:58:00  2:341/33, Norte BBS",
      "~ 11:58:00  SysOp: Luis Mas",
      "~ 11:58:00  Using: FrontDoor 2.02",
      "+ 11:59:50  Calling 2:341/27, Sur Point",
      "  12:00:10  Session handshake failed",
  }));
  // 15 + 7 s at 30 a step: 10 + 5; 20 + 7 s at 60: 2.50 + 5. The line shows the failure's time.
  EXPECT_EQ(callLines(), (std::vector<std::string>{
                             "05 Jan 10:21:05  2:341/14                         0        0    0:15    15.00",
                             "05 Jan 12:00:10  2:341/27                         0        0    0:20     7.50"}));
  EXPECT_NE(report.find("    0:35    22.50\r\n"), std::string::npos);
}

TEST_F(LogScanTest, InboundSessionsAreRecordedAndCountedButNotCharged) {
  scan(logOf({
      "----------  Fri 06 Jan 95, FrontDoor 2.12",
      "+ 16:00:00  Calling 2:341/27, Sur Point",
      "+ 16:00:22  2:341/27, Sur Point",
      "~ 16:00:22  SysOp: Ana Gil",
      "~ 16:00:22  Using: BinkleyTerm 2.50",
      "$ 16:00:50  Summary To 2:341/27, 00:28, 0 files",
      "  16:05:02  Incoming call at 14400",
      "+ 16:10:00  2:341/30, Caller BBS",
      "~ 16:10:00  AKA 2:341/30.1",
      "~ 16:10:00  SysOp: Pedro Ruiz",
      "~ 16:10:00  Using: D'Bridge 1.58",
      "* 16:10:12  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS",
      "* 16:10:20  Sent C:\\FD\\OUT\\00010002.MO0",
      "  16:10:20  Effic 95% (8192 bytes), 1638 Cps.",
      "$ 16:10:40  Summary From 2:341/30, 00:40, 2 files",
      "+ 16:20:00  2:341/33, Norte BBS",
      "~ 16:20:00  SysOp: Luis Mas",
      "~ 16:20:00  Using: FrontDoor 2.02",
      "* 16:20:05  Rcvd C:\\FD\\IN\\NORTE.ZIP; 10240b, 2048 CPS",
      "+ 16:20:30  End of session",
  }));
  EXPECT_EQ(callLines(), std::vector<std::string>{
                             "06 Jan 16:00:00  2:341/27                         0        0   00:28     7.50"});
  EXPECT_TRUE(records(false).empty());
  EXPECT_EQ(records(true), recordsOf({"3|<00020001.PKT06 Jan 16:10:00    3072    1536",
                                      "3|>00010002.MO006 Jan 16:10:00    8192    1638",
                                      "4|<   NORTE.ZIP06 Jan 16:20:00   10240    2048"}));
  const DestinationTotals& caller = totals_.destinations[3];
  EXPECT_EQ(caller.inboundSessions, 1);
  EXPECT_EQ(caller.costedCalls, 0);
  EXPECT_EQ(caller.node, "2:341/30");
  EXPECT_EQ(caller.sysop, "Pedro Ruiz");
  EXPECT_EQ(caller.mailer, "D'Bridge 1.58");
  EXPECT_DOUBLE_EQ(caller.inBytes, 3072 + 8192);
  EXPECT_DOUBLE_EQ(caller.inBytesTimesCps, 3072.0 * 1536 + 8192.0 * 1638);
  EXPECT_DOUBLE_EQ(caller.outBytes, 0);
  EXPECT_EQ(totals_.destinations[4].inboundSessions, 1);
  // Inbound bytes are not the calls' bytes.
  EXPECT_EQ(totals_.totalBytesSent, 0);
  EXPECT_EQ(totals_.totalBytesReceived, 0);
  EXPECT_TRUE(lastScan->session.inbound);
  EXPECT_EQ(lastScan->call.remoteName, "Norte BBS");
  EXPECT_EQ(lastScan->call.dateTime, "06 Jan 16:20:00");
}

// ---- Finer points of the state machine ----

TEST_F(LogScanTest, TransfersAreBookedAsInboundUntilTheCalledSystemIdentifiesItself) {
  struct Case {
    const char* name;
    bool identLine;
    std::vector<std::string> outbound, inbound;
    const char* callLine;
  };
  const std::vector<Case> cases = {
      {"inbound still set", false, {}, {record("1|<00020001.PKT07 Jan 17:00:00    3072    1536")},
       // The call's own figures saw no size: the received side counts 1992.
       "07 Jan 17:00:00  2:341/14                         0     1992   00:40    20.00"},
      {"called system identified", true, {record("1|<00020001.PKT07 Jan 17:00:00    3072    1536")}, {},
       "07 Jan 17:00:00  2:341/14                         0     3072   00:40    20.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartNode();
    std::string log = logOf({
        "----------  Sat 07 Jan 95, FrontDoor 2.12",
        "+ 16:10:00  2:341/30, Caller BBS",
        "~ 16:10:00  SysOp: Pedro Ruiz",
        "~ 16:10:00  Using: D'Bridge 1.58",
        "$ 16:10:40  Summary From 2:341/30, 00:40, 0 files",
        "+ 17:00:00  Calling 2:341/14, The Big BBS",
    });
    if (c.identLine) log += "+ 17:00:25  2:341/14, The Big BBS\r\n";
    log += logOf({
        "~ 17:00:25  SysOp: Juan Perez",
        "~ 17:00:25  Using: FrontDoor 2.12",
        "* 17:00:30  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS",
        "$ 17:00:45  Summary To 2:341/14, 00:40, 1 file",
    });
    scan(log);
    EXPECT_EQ(records(false), c.outbound);
    EXPECT_EQ(records(true), c.inbound);
    EXPECT_EQ(callLines(), std::vector<std::string>{c.callLine});
  }
}

TEST_F(LogScanTest, ADateHeaderEndsTheCallInProgress) {
  scan(logOf({
      "----------  Sun 08 Jan 95, FrontDoor 2.12",
      "+ 23:50:00  2:341/30, Caller BBS",
      "~ 23:50:00  SysOp: Pedro Ruiz",
      "~ 23:50:00  Using: D'Bridge 1.58",
      "+ 23:59:50  Calling 2:341/14, The Big BBS",
      "----------  Mon 09 Jan 95, FrontDoor 2.12",
      "! 00:00:10  No response",
  }));
  EXPECT_TRUE(callLines().empty());
  EXPECT_FALSE(lastScan->session.active);
  EXPECT_EQ(lastScan->session.weekdayText, "Mon");
  EXPECT_EQ(lastScan->session.dateText, "09 Jan");
}

TEST_F(LogScanTest, ALastCallingLineHandedBackByABlockStartsNoCall) {
  for (const char* ending : {"\r\n", ""}) {
    SCOPED_TRACE(*ending ? "with line end" : "without line end");
    restartNode();
    scan(logOf({
             "----------  Thu 05 Jan 95, FrontDoor 2.12",
             "+ 11:30:00  2:341/30, Caller BBS",
             "~ 11:30:00  SysOp: Pedro Ruiz",
             "~ 11:30:00  Using: D'Bridge 1.58",
         }) +
         "+ 11:59:50  Calling 2:341/14, The Big BBS" + ending);
    EXPECT_EQ(lastScan->call.remoteName, "Caller BBS");
    EXPECT_EQ(lastScan->call.dateTime, "05 Jan 11:30:00");
    EXPECT_EQ(totals_.destinations[1].node, "Net/Node");
  }
}

TEST_F(LogScanTest, ALineBeginningWithGreaterThanClosesTheBlockWithoutADuration) {
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "+ 10:00:34  2:341/14, The Big BBS",
      "~ 10:00:34  SysOp: Juan Perez",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "> 10:00:40  Session ends here",
      // Back at the top level: transfer lines are not looked at there.
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS",
      "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files",
  }));
  EXPECT_EQ(callLines(), std::vector<std::string>{
                             "02 Jan 10:00:05  2:341/14                         0        0   01:15    25.00"});
  EXPECT_TRUE(records(false).empty());
}

TEST_F(LogScanTest, QueryLinesKeepTheBlockOpenAndOtherFirstCharactersEndIt) {
  struct Case {
    const char* name;
    const char* line;
    bool blockGoesOn;  // the transfer after it is counted
  };
  const std::vector<Case> cases = {
      {"query line beginning with ?", "? 10:00:40  Password? none", true},
      {"? without a space: inbound end", "?10:00:40  odd", false},
      {"code 164: hand back", "\xA4 10:00:40  odd", false},
      {"code 135: end", "\x87 10:00:40  odd", false},
      {"other first character", "# 10:00:40  odd", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartNode();
    std::string log = logOf({
        "----------  Mon 02 Jan 95, FrontDoor 2.12",
        "+ 10:00:05  Calling 2:341/14, The Big BBS",
        "+ 10:00:34  2:341/14, The Big BBS",
        "~ 10:00:34  SysOp: Juan Perez",
        "~ 10:00:34  Using: FrontDoor 2.12",
    });
    log += std::string(c.line) + "\r\n";
    log += logOf({
        "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS",
        "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files",
    });
    scan(log);
    EXPECT_EQ(totals_.totalBytesSent, c.blockGoesOn ? 12345 : 0);
    EXPECT_EQ(callLines().size(), 1u);
  }
}

TEST_F(LogScanTest, AHandedBackLineIsReadAgainAsAPlusLine) {
  // The block ends at a line whose first character (code 164) hands it back; read again with
  // "+" in its place it is a remote identification, and an inbound session begins.
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "+ 10:00:34  2:341/14, The Big BBS",
      "~ 10:00:34  SysOp: Juan Perez",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "\xA4 10:05:00  2:341/30, Caller BBS",
      "~ 10:05:00  SysOp: Pedro Ruiz",
      "~ 10:05:00  Using: D'Bridge 1.58",
      "* 10:05:12  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS",
      "$ 10:05:40  Summary From 2:341/30, 00:40, 1 file",
  }));
  EXPECT_EQ(lastScan->call.remoteName, "Caller BBS");
  EXPECT_EQ(records(true), recordsOf({"3|<00020001.PKT02 Jan 10:05:00    3072    1536"}));
  EXPECT_EQ(totals_.destinations[3].inboundSessions, 1);
}

TEST_F(LogScanTest, AnIdentificationLineWithATildeOpensNoBlock) {
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 16:10:00  2:341/30, Caller~BBS",
      "* 16:10:12  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS",  // top level: not looked at
      "~ 16:10:13  SysOp: Pedro Ruiz",
      "~ 16:10:13  Using: D'Bridge 1.58",
      "* 16:10:20  Rcvd C:\\FD\\IN\\00020002.PKT; 4096b, 2048 CPS",
      "$ 16:10:40  Summary From 2:341/30, 00:40, 2 files",
  }));
  EXPECT_EQ(records(true), recordsOf({"0|<00020002.PKT02 Jan 16:10:00    4096    2048"}));
  EXPECT_EQ(totals_.destinations[0].sysop, "Pedro Ruiz");
}

TEST_F(LogScanTest, EveryTransferWithAByteFigureIsRecordedPaddedToItsFields) {
  scan(logOf({
      "----------  Thu 12 Jan 95, FrontDoor 2.12",
      "+ 13:00:00  Calling 2:341/14, The Big BBS",
      "+ 13:00:27  2:341/14, The Big BBS",
      "~ 13:00:27  SysOp: Juan Perez",
      "~ 13:00:27  Using: FrontDoor 2.12",
      "* 13:00:30  Rcvd C:\\FD\\IN\\README; 2000b, 1500 CPS",
      "* 13:00:40  Sent C:\\FD\\OUT\\00010002.MO0; 700b, 5 CPS",
      "* 13:00:45  Sent C:\\FD\\OUT\\ABC.PK; 300b, 1200 CPS",
      "* 13:00:55  Rcvd C:\\FD\\IN\\NODEDIFF.A05; 9000b, 1800 CPS",
      "* 13:01:10  Sent C:\\FD\\OUT\\LETTER.MSGX",
      "  13:01:12  Effic 90% (1024 bytes), 512 Cps.",
      "* 13:01:20  Skipped C:\\FD\\IN\\X.Y",
      "* 13:01:30  Sent C:\\FD\\OUT\\NODELIST.Z; 4000b, CPS",
      "* 13:01:40  Rcvd C:\\FD\\IN\\FILE.GZ; 5000b, 1000 CPS",
      "* 13:01:50  Sent C:\\FD\\OUT\\NOSIZE.PKT",
      "$ 13:02:27  Summary To 2:341/14, 02:00, 5 files",
  }));
  // A name without an extension or with a short one is padded to its 12 characters; a transfer
  // without a readable CPS figure (one digit, or none) gets CPS 0. A transfer whose size is never
  // read (NOSIZE.PKT) has no record: there is no figure to record.
  EXPECT_EQ(records(false), recordsOf({"1|<  README    12 Jan 13:00:00    2000    1500",
                                       "1|>00010002.MO012 Jan 13:00:00     700       0",
                                       "1|>     ABC.PK 12 Jan 13:00:00     300    1200",
                                       "1|<NODEDIFF.A0512 Jan 13:00:00    9000    1800",
                                       "1|>  LETTER.MSG12 Jan 13:00:00    1024     512",
                                       "1|>NODELIST.Z  12 Jan 13:00:00    4000       0",
                                       "1|<    FILE.GZ 12 Jan 13:00:00    5000    1000"}));
  EXPECT_EQ(totals_.totalBytesSent, 700 + 300 + 1024 + 4000);
  EXPECT_EQ(totals_.totalBytesReceived, 2000 + 9000 + 5000);
  // Only figures with a readable CPS go into the speed sums.
  EXPECT_DOUBLE_EQ(totals_.destinations[1].outBytes, 2000 + 300 + 9000 + 1024 + 5000);
}

TEST_F(LogScanTest, NothingIsRecordedWithoutCallLists) {
  testRun().options.callListsEnabled = false;
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 16:10:00  2:341/30, Caller BBS",
      "~ 16:10:00  SysOp: Pedro Ruiz",
      "~ 16:10:00  Using: D'Bridge 1.58",
      "* 16:10:12  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS",
      "$ 16:10:40  Summary From 2:341/30, 00:40, 1 file",
  }));
  EXPECT_TRUE(records(true).empty());
  EXPECT_EQ(readFile(dir_ / "KAVIXi.HIS"), freshResumeSlot());
  EXPECT_EQ(totals_.destinations[3].inboundSessions, 1);
}

TEST_F(LogScanTest, OnlyCallsNewerThanTheLastScanAreRecorded) {
  const std::string call = logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "+ 10:00:34  2:341/14, The Big BBS",
      "~ 10:00:34  SysOp: Juan Perez",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS",
      "$ 10:01:20  Summary To 2:341/14, 01:15, 1 file",
  });
  // An inbound session after the newest outbound call: stamped from its own identification line.
  const std::string session = logOf({
      "+ 16:10:00  2:341/30, Caller BBS",
      "~ 16:10:00  SysOp: Pedro Ruiz",
      "~ 16:10:00  Using: D'Bridge 1.58",
      "* 16:10:12  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS",
      "$ 16:10:40  Summary From 2:341/30, 00:40, 1 file",
  });
  scan(call);
  const std::int32_t callStamp = lastScan->call.callStamp;
  ASSERT_GT(callStamp, 1);
  EXPECT_EQ(records(false).size(), 1u);
  EXPECT_TRUE(records(true).empty());

  // The next scan of the grown log records the session, and only it.
  scan(call + session);
  const std::int32_t sessionStamp = lastScan->call.callStamp;
  EXPECT_GT(sessionStamp, callStamp);
  EXPECT_EQ(records(false).size(), 1u);
  EXPECT_EQ(records(true), recordsOf({"3|<00020001.PKT02 Jan 16:10:00    3072    1536"}));

  // A resume point written as a bare stamp: calls stamped after it are new.
  struct Case {
    const char* name;
    std::int32_t resume;
    std::size_t outbound, inbound;
  };
  const std::vector<Case> cases = {
      {"resume point at the session", sessionStamp, 0, 0},
      {"resume point just before it", sessionStamp - 1, 0, 1},
      {"resume point at the call", callStamp, 0, 1},
      {"resume point just before the call", callStamp - 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeResumeStamp(c.resume));
    const std::size_t outBefore = records(false).size();
    const std::size_t inBefore = records(true).size();
    scan(call + session);
    EXPECT_EQ(scanStartStamp(history_), c.resume);
    EXPECT_EQ(records(false).size() - outBefore, c.outbound);
    EXPECT_EQ(records(true).size() - inBefore, c.inbound);
  }
}

TEST_F(LogScanTest, TheProgramsOwnLinesInTheMiddleOfASessionChangeNothing) {
  // A nightly scan that runs while the mailer is in a session appends its lines (an empty line,
  // its date header, its status lines) between two lines of that session.
  const std::vector<std::string> lines = {
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "  10:00:31  Connect 14400/ARQ/V32b",
      "+ 10:00:34  2:341/14, The Big BBS",
      "~ 10:00:34  SysOp: Juan Perez",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS",
      "* 10:00:58  Rcvd C:\\FD\\IN\\0A1B2C3D.SU1",
      "  10:00:58  Effic 97% (20480 bytes), 2012 Cps.",
      "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files",
      "+ 16:10:00  2:341/30, Caller BBS",
      "~ 16:10:00  SysOp: Pedro Ruiz",
      "~ 16:10:00  Using: D'Bridge 1.58",
      "* 16:10:12  Rcvd C:\\FD\\IN\\00020001.PKT; 3072b, 1536 CPS",
      "$ 16:10:40  Summary From 2:341/30, 00:40, 1 file",
  };
  auto logWith = [&](std::size_t at) {
    std::string log;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == at)
        log += "\r\n----------  Mon 02 Jan 95, Kavix v1.14 processing log file.\r\n"
               "- 10:00:40  Working in automatic mode..\r\n- 10:00:40  ... scanning log file from:\r\n";
      log += lines[i] + "\r\n";
    }
    return log;
  };
  scan(logWith(lines.size()));
  const std::vector<std::string> outbound = records(false), inbound = records(true), costed = callLines();
  ASSERT_EQ(outbound.size(), 2u);
  ASSERT_EQ(inbound.size(), 1u);
  ASSERT_EQ(costed.size(), 1u);
  for (std::size_t at = 2; at < lines.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "the program's lines before \"" << lines[at] << "\"");
    restartNode();
    scan(logWith(at));
    EXPECT_EQ(records(false), outbound);
    EXPECT_EQ(records(true), inbound);
    EXPECT_EQ(callLines(), costed);
  }
}

// The date of a call, day, month and year, is the one its date header holds (the year in two
// digits: 80-99 are 19xx, 00-79 20xx), whenever the log is scanned; only a header without a year
// gets the year worked out from its weekday and today. The stamp is that date with the time of
// the call's line.
TEST_F(LogScanTest, TheDateOfACallIsTheOneItsDateHeaderHolds) {
  struct Case {
    const char* header;
    int year, month, day;
  };
  // Scanned on Sunday 13 December 2026.
  const std::vector<Case> cases = {
      {"----------  Fri 05 Mar 93, FrontDoor 2.12", 1993, 3, 5},
      {"----------  Fri 5 Mar 93, FrontDoor 2.12", 1993, 3, 5},
      {"----------  Fri  5 Mar 93, FrontDoor 2.12", 1993, 3, 5},
      {"----------  Sat 31 Dec 94, FrontDoor 2.12", 1994, 12, 31},
      {"----------  Sun 1 Jan 95, FrontDoor 2.12", 1995, 1, 1},
      // Worked out from the weekday, this was 2023.
      {"----------  Thu 05 Jan 95, FrontDoor 2.12", 1995, 1, 5},
      // ... 14 December 2026, the day after the scan.
      {"----------  Mon 14 Dec 15, FrontDoor 2.12", 2015, 12, 14},
      // ... 2022: 1 January is no longer taken as any year's.
      {"----------  Sat 01 Jan 00, FrontDoor 2.12", 2000, 1, 1},
      {"----------  Fri 31 Dec 99, FrontDoor 2.12", 1999, 12, 31},
      {"----------  Tue 01 Jan 80, FrontDoor 2.12", 1980, 1, 1},
      {"----------  Sun 31 Dec 79, FrontDoor 2.12", 2079, 12, 31},
      {"----------  Tue 29 Feb 00, FrontDoor 2.12", 2000, 2, 29},
      {"----------  Sun 13 Dec 26, Kavix v1.14 processing log file.", 2026, 12, 13},
      // Without a year: the latest year, up to tomorrow, in which the date falls on the weekday.
      {"----------  Thu 05 Jan, FrontDoor 2.12", 2023, 1, 5},
      {"----------  Mon 14 Dec", 2026, 12, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    restartNode();
    setFixedNow(LocalMoment{2026, 12, 13, 12, 0, 0, 0});
    scan(logOf({c.header, "+ 10:20:30  Calling 2:341/14, The Big BBS"}));
    const CallRecord& call = lastScan->call;
    EXPECT_EQ(call.date.year, c.year);
    EXPECT_EQ(call.date.month, c.month);
    EXPECT_EQ(call.date.day, c.day);
    EXPECT_EQ(call.callStamp, scantest::stampOf(c.year, c.month, c.day, 10, 20, 30));
  }
}

// A costed call with one sent file, at `time` (HH:MM:SS).
std::string costedCall(const std::string& time, const std::string& file) {
  return "+ " + time + "  Calling 2:341/14, The Big BBS\r\n" + "+ " + time + "  2:341/14, The Big BBS\r\n" + "~ " +
         time + "  SysOp: Juan Perez\r\n" + "~ " + time + "  Using: FrontDoor 2.12\r\n" + "* " + time +
         "  Sent C:\\FD\\OUT\\" + file + "; 1000b, 500 CPS\r\n" + "$ " + time +
         "  Summary To 2:341/14, 00:30, 1 file\r\n";
}

// The first column (date and time) of the export's rows.
std::vector<std::string> exportDates(const std::string& csv) {
  std::vector<std::string> dates;
  std::size_t at = csv.find("\r\n");
  while (at != std::string::npos && at + 2 < csv.size()) {
    dates.push_back(csv.substr(at + 2, csv.find(',', at) - at - 2));
    at = csv.find("\r\n", at + 2);
  }
  return dates;
}

// A header whose weekday does not fit its date in its year does not count: the calls under it
// keep the date (day, month and year) of the last header that did; its own text still heads the
// call's line in the costs report.
TEST_F(LogScanTest, AHeaderWhoseWeekdayDoesNotFitItsYearDoesNotCount) {
  setFixedNow(LocalMoment{2026, 12, 13, 12, 0, 0, 0});
  std::vector<std::int32_t> stamps;
  const std::string log = "----------  Thu 05 Jan 95, FrontDoor 2.12\r\n" + costedCall("10:00:00", "A.PKT") +
                          // 6 January 1995 was a Friday.
                          "----------  Thu 06 Jan 95, FrontDoor 2.12\r\n" + costedCall("09:00:00", "B.PKT") +
                          "----------  Sat 07 Jan 95, FrontDoor 2.12\r\n" + costedCall("08:00:00", "C.PKT");
  scan(log);
  EXPECT_EQ(exportDates(readFile(dir_ / "COSTS.CSV")),
            (std::vector<std::string>{"1995-01-05T10:00:00", "1995-01-05T09:00:00", "1995-01-07T08:00:00"}));
  const std::vector<std::string> lines = callLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 15), "06 Jan 09:00:00");
  EXPECT_EQ(records(false), recordsOf({"1|>       A.PKT05 Jan 10:00:00    1000     500",
                                       "1|>       B.PKT06 Jan 09:00:00    1000     500",
                                       "1|>       C.PKT07 Jan 08:00:00    1000     500"}));
}

// Calls before the log's first header that counts (a log whose first lines were cut off) are
// billed with that header's date; their stamps have the earliest date a stamp holds, so that they
// come before every call under a header and no later line changes them. Every file is recorded,
// its date/time padded to its 15 characters.
TEST_F(LogScanTest, CallsBeforeTheFirstHeaderThatCountsTakeItsDate) {
  setFixedNow(LocalMoment{2026, 12, 13, 12, 0, 0, 0});
  const std::string log = costedCall("09:00:00", "A.PKT") + "----------  Xyz 05 Jan 95, FrontDoor 2.12\r\n" +
                          costedCall("09:30:00", "B.PKT") + "----------  Thu 05 Jan 95, FrontDoor 2.12\r\n" +
                          costedCall("10:00:00", "C.PKT");
  scan(log);
  EXPECT_EQ(exportDates(readFile(dir_ / "COSTS.CSV")),
            (std::vector<std::string>{"1995-01-05T09:00:00", "1995-01-05T09:30:00", "1995-01-05T10:00:00"}));
  EXPECT_EQ(records(false), recordsOf({"1|>       A.PKT 09:00:00          1000     500",
                                       "1|>       B.PKT05 Jan 09:30:00    1000     500",
                                       "1|>       C.PKT05 Jan 10:00:00    1000     500"}));
  // The resume record: the stamp of 5 January 1995 10:00:00, one record with it.
  std::int32_t stamp = 0, atStamp = 0;
  long count = 0;
  ASSERT_TRUE(readCountedResume(historySlotText(readFile(dir_ / "KAVIXo.HIS").substr(0, 46)), stamp, atStamp, count));
  EXPECT_EQ(stamp, scantest::stampOf(1995, 1, 5, 10, 0, 0));
  EXPECT_EQ(atStamp, 1);
  EXPECT_EQ(count, 3);

  // A log without any header that counts: today's date.
  restartNode();
  setFixedNow(LocalMoment{2026, 12, 13, 12, 0, 0, 0});
  scan(costedCall("09:00:00", "A.PKT") + "----------  Xyz 05 Jan 95, FrontDoor 2.12\r\n" + costedCall("09:30:00", "B.PKT"));
  EXPECT_EQ(exportDates(readFile(dir_ / "COSTS.CSV")),
            (std::vector<std::string>{"2026-12-13T09:00:00", "2026-12-13T09:30:00"}));
}

TEST_F(LogScanTest, AMalformedDateHeaderNeverPushesTheStampsAhead) {
  const std::string day1 = "----------  Mon 06 Mar 95, FrontDoor 2.12";
  const std::string day2 = "----------  Tue 07 Mar 95, FrontDoor 2.12";
  auto stampsOf = [&](const std::string& badHeader) {
    restartNode();
    std::vector<std::int32_t> stamps;
    std::string log;
    for (const std::string& line :
         {day1, std::string("+ 22:00:00  Calling 2:341/14, The Big BBS"), badHeader,
          std::string("+ 09:00:00  Calling 2:341/14, The Big BBS"), day2,
          std::string("+ 10:00:00  Calling 2:341/14, The Big BBS")}) {
      log += line + "\r\n";
      if (line.find("Calling") == std::string::npos) continue;
      scan(log);
      stamps.push_back(lastScan->call.callStamp);
    }
    return stamps;
  };
  const std::vector<std::int32_t> good = stampsOf("----------  Tue 07 Mar 95, FrontDoor 2.12");
  ASSERT_EQ(good.size(), 3u);
  EXPECT_LT(good[0], good[1]);
  EXPECT_LT(good[1], good[2]);
  struct Case {
    const char* name;
    const char* header;
  };
  const std::vector<Case> cases = {
      {"unknown weekday", "----------  Xyz 07 Mar 95, FrontDoor 2.12"},
      {"garbled date", "----------  Tue 0? M#r 95, FrontDoor 2.12"},
      {"day the month lacks", "----------  Tue 31 Feb 95, FrontDoor 2.12"},
      {"header cut short", "----------  Tue"},
      // Well formed, but 7 December falls on a Tuesday in 1993 only: a date far from the others.
      {"weekday that does not fit the day", "----------  Tue 07 Dec 95, FrontDoor 2.12"},
      // 1 June 1995 (today) is a Thursday: the date is the latest one in the past, the next day.
      {"date after the calls that follow", "----------  Thu 01 Jun 95, FrontDoor 2.12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int32_t> stamps = stampsOf(c.header);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_EQ(stamps[0], good[0]);
    // Never below the call before, never above the true stamp of the call after the next good
    // header unless the bad header's own date was later (then the stamps wait for it).
    EXPECT_GE(stamps[1], stamps[0]);
    EXPECT_GE(stamps[2], stamps[1]);
  }
  // A malformed header keeps the date of the last good one: the call under it is stamped
  // 06 Mar 09:00:00, below the call before, so it shares that call's stamp.
  EXPECT_EQ(stampsOf("----------  Xyz 07 Mar 95, FrontDoor 2.12")[1], good[0]);
  EXPECT_EQ(stampsOf("----------  Xyz 07 Mar 95, FrontDoor 2.12")[2], good[2]);
}

TEST_F(LogScanTest, OnlyHeadersAndSkippedLinesGiveAnEmptyReport) {
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "= 09:59:58  Begin FrontDoor 2.12 task 1",
      "= 10:59:58  End",
      "",
  }));
  EXPECT_EQ(report, std::string(reportHeading(true)) + "\r\n" + ReportHeadingRule + "\r\n" +
                        std::string(77, '-') + "\r\n" +
                        "                 Total                            0        0    0:00     0.00\r\n" +
                        "\r\n\r\n\f\r\n");
  EXPECT_EQ(lastScan->session.dateText, "02 Jan");
}

// ---- Unknown destinations ----

std::vector<std::string> askedNames;

int definingHandler(const SystemSettings&, const RunOptions&, DestinationList& list, std::string_view name,
                    std::string_view) {
  askedNames.emplace_back(name);
  // What the dialog does when the user defines the system: the next slot, counted.
  const int count = list.count;
  list.names[count + 1] = std::string(name);
  list.charges[0][count + 1] = 1;
  list.charges[1][count + 1] = 60;
  list.count = count + 1;
  return count + 1;
}

int refusingHandler(const SystemSettings&, const RunOptions&, DestinationList&, std::string_view name,
                    std::string_view) {
  askedNames.emplace_back(name);
  return 0;
}

TEST_F(LogScanTest, AnUnknownSystemIsAskedForWhenItsCallIsCostedOrItCallsIn) {
  askedNames.clear();
  testRun().unknownDestination = refusingHandler;
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 10:00:05  Calling 2:341/99, Mystery BBS",  // looked up only
      "+ 10:00:34  2:341/99, Mystery BBS",
      "~ 10:00:34  SysOp: Nobody",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 2048b, 1024 CPS",
      "$ 10:02:20  Summary To 2:341/99, 02:00, 1 file",
      "+ 16:10:00  2:341/98, Stranger BBS",  // asked at once
      "~ 16:10:00  SysOp: Someone",
      "~ 16:10:00  Using: X",
      "$ 16:10:40  Summary From 2:341/98, 00:40, 0 files",
  }));
  EXPECT_EQ(askedNames, (std::vector<std::string>{"Mystery BBS", "Stranger BBS"}));
  EXPECT_EQ(callLines(), std::vector<std::string>{
                             "02 Jan 10:00:05  2:341/99                      2048        0   02:00     0.00"});
  EXPECT_EQ(records(false), recordsOf({"0|>00010002.MO002 Jan 10:00:05    2048    1024"}));
  EXPECT_EQ(totals_.totalMinutes, 2u);
  EXPECT_DOUBLE_EQ(totals_.grandTotal, 0);
  // Slot 0 gathers the unknown systems' figures, their calls and sessions counted as others are.
  EXPECT_DOUBLE_EQ(totals_.destinations[0].outBytes, 2048);
  EXPECT_EQ(totals_.destinations[0].costedCalls, 1);
  EXPECT_EQ(totals_.destinations[0].inboundSessions, 1);
  EXPECT_EQ(totals_.destinations[0].node, "2:341/98");
}

TEST_F(LogScanTest, ASystemDefinedAtItsFirstCallIsFoundInTheNext) {
  askedNames.clear();
  testRun().unknownDestination = definingHandler;
  scan(logOf({
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 10:00:05  Calling 2:341/99, Mystery BBS",
      "+ 10:00:34  2:341/99, Mystery BBS",
      "~ 10:00:34  SysOp: Nobody",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "$ 10:01:20  Summary To 2:341/99, 01:00, 0 files",
      "+ 11:00:05  Calling 2:341/99, Mystery BBS",
      "+ 11:00:34  2:341/99, Mystery BBS",
      "~ 11:00:34  SysOp: Nobody",
      "~ 11:00:34  Using: FrontDoor 2.12",
      "* 11:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 2048b, 1024 CPS",
      "$ 11:01:20  Summary To 2:341/99, 01:00, 1 file",
  }));
  EXPECT_EQ(askedNames, std::vector<std::string>{"Mystery BBS"});
  // 67 s at 60 a step: 1 + 5 + 5, both times; the second call's record has the new number.
  EXPECT_EQ(callLines().size(), 2u);
  EXPECT_DOUBLE_EQ(totals_.grandTotal, 22);
  EXPECT_EQ(totals_.destinations[5].costedCalls, 2);
  EXPECT_EQ(records(false), recordsOf({"5|>00010002.MO002 Jan 11:00:05    2048    1024"}));
}

// ---- The missing log ----

TEST_F(LogScanTest, AMissingLogIsReportedAndEndsTheProgramWithStatusZero) {
  struct Case {
    bool english;
    const char* first;
    const char* second;
  };
  const std::vector<Case> cases = {
      {true, "The FD LOG file NOLOG.LOG has not been found!!", "Program aborted!"},
      {false, "El fichero de LOG del FD NOLOG.LOG no ha sido encontrado", "Programa abortado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    scantest::resetEverything();
    testRun().settings.english = c.english;
    writeFile(dir_ / "KAVIX.SYS", encodeSettings(testRun().settings));
    testRun().options.mailerLogName = "NOLOG.LOG";
    try {
      scanMailerLog(testRun(), history_, totals_);
      FAIL() << "the scan went on without its log";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 0);
    }
    const std::string row2 = screenRowText(2);
    const std::string row3 = screenRowText(3);
    EXPECT_NE(row2.find(c.first), std::string::npos);
    EXPECT_NE(row3.find(c.second), std::string::npos);
    // Centred, in the highlight colour on black.
    const std::size_t at = row3.find(c.second);
    EXPECT_EQ(at, (79 - std::string(c.second).size()) / 2);
    EXPECT_EQ(cellAttr(static_cast<int>(at) + 1, 3), 0x0E);
    EXPECT_TRUE(keyboardCursor().cursorVisible);
  }
}

// ---- Malformed input never stops a scan ----

TEST_F(LogScanTest, MalformedLogsAreScannedToTheEnd) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 131 + 7) % 256));
  const std::string longLine(1000, 'A');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"binary junk", binary},
      {"NUL bytes", std::string(3000, '\0')},
      {"Ctrl-Z in the middle", logOf({"----------  Mon 02 Jan 95", "+ 10:00:05  Calling 2:341/14, The Big BBS"}) +
                                   "\x1A\x1A\r\n" + logOf({"! 10:00:40  No response"})},
      {"1000-character lines", logOf({"----------  Mon 02 Jan 95"}) + "+ 10:00:05  Calling 2:341/14, " + longLine +
                                   "\r\n~ " + longLine + "\r\n* Sent " + longLine + "; " + longLine + "b, " +
                                   longLine + " CPS\r\n$ To " + longLine + ", " + longLine + "\r\n"},
      {"CR-only line ends", "----------  Mon 02 Jan 95\r+ 10:00:05  Calling 2:341/14, The Big BBS\r~ x\r"},
      {"no final line end", "----------  Mon 02 Jan 95\r\n+ 10:00:05  Calling 2:341/14, The Big BBS\r\n~ x\r\n$ To"},
      {"truncated in a block", "----------  Mon 02 Jan 95\r\n+ 1\r\n+ 10:00:34  2:341/14, The Big BBS\r\n~ 10:0"},
      {"lines shorter than their fields", logOf({"-----", "+", "+ Calling", "+ , ", "~", "*", "* Sent", "* Rcvd; b, ",
                                                 "Effic% ( bytes),  Cps.", "$ To", "$ From", "! ", "?", "+ ,",
                                                 "~ AKA", "~ SysOp", "~ Using", "$ To ,", "$ To ,,"})},
      {"fields that are not numbers", logOf({"----------  Xyz 99 Foo 95", "+ ab:cd:ef  Calling x, y",
                                             "+ ab:cd:ef  x, y", "~ SysOp: z", "~ Using: z",
                                             "* 1  Sent C:\\A.B; -99999999999b, 12x34 CPS",
                                             "  Effic 9% (2147483647 bytes), 2147483647 Cps.",
                                             "* 2  Sent C:\\A.B; 2147483647b, 99 CPS",
                                             "$ 99:99:99  To x, 99:99, 0"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartNode();
    ASSERT_NO_THROW(scan(c.bytes));
    // The scan reached the end: the totals and the page end are written.
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(report.substr(report.size() - 5), "\r\n\f\r\n");
    for (const std::string& r : records(false)) EXPECT_EQ(r.size(), 45u);
    for (const std::string& r : records(true)) EXPECT_EQ(r.size(), 45u);
  }
}

// Lines of every kind the scan tells apart, and some it passes over.
std::vector<std::string> mixturePieces() {
  return {
      "----------  Mon 02 Jan 95, FrontDoor 2.12", "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "+ 10:00:34  2:341/14, The Big BBS",         "+ 16:10:00  2:341/30, Caller BBS",
      "~ 10:00:34  AKA 2:341/14.0@fidonet",        "~ 10:00:34  SysOp: Juan Perez",
      "~ 10:00:34  Using: FrontDoor 2.12",         "* 10:00:41  Sent C:\\OUT\\00010002.MO0; 12345b, 1234 CPS",
      "* 10:00:58  Rcvd C:\\IN\\0A1B2C3D.SU1",      "  10:00:58  Effic 97% (20480 bytes), 2012 Cps.",
      "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files", "$ 16:10:40  Summary From 2:341/30, 00:40, 2 files",
      "+ 14:01:40  End of session",                "! 10:00:40  No response",
      "? 10:00:40  Query? yes",                    "> 10:00:40  closed",
      "\xA4 hand back",                            "\x87 end",
      "+ 1",                                       "= skipped",
      "",                                          "  12:00:10  Session handshake failed",
  };
}

TEST_F(LogScanTest, RandomMixturesOfLogLinesAndJunkAreScannedToTheEnd) {
  const std::vector<std::string> pieces = mixturePieces();
  std::mt19937 random(1992);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    std::string log;
    const int lines = static_cast<int>(random() % 60);
    for (int i = 0; i < lines; ++i) {
      std::string line = pieces[random() % pieces.size()];
      // Now and then a piece is cut short, or gets junk bytes.
      if (random() % 5 == 0 && !line.empty()) line.resize(random() % line.size());
      if (random() % 7 == 0)
        for (int j = static_cast<int>(random() % 20); j > 0; --j) line.push_back(static_cast<char>(random()));
      log += line + (random() % 9 == 0 ? "\n" : "\r\n");
    }
    if (random() % 3 == 0 && !log.empty()) log.resize(random() % log.size());
    restartNode();
    ASSERT_NO_THROW(scan(log));
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(report.substr(report.size() - 5), "\r\n\f\r\n");
    for (const std::string& r : records(false)) EXPECT_EQ(r.size(), 45u);
  }
}

// The log is read in blocks and its lines are worked on where they lie; a line that the scan keeps
// while it reads on (a line handed back by a block, a line read ahead past the program's own
// lines, a skipped line at the end) must stay what it was. With blocks from 1 byte up, the ends of
// blocks fall inside and between every kind of line: the report and both history files are those
// of the scan with its usual blocks.
TEST_F(LogScanTest, TheLogsBlocksChangeNothingThatIsWritten) {
  std::vector<std::string> pieces = mixturePieces();
  // The program's own header in a block, a call to a system not in the list, an overlong line.
  for (const std::string& more : {std::string("----------  Mon 02 Jan 95, Kavix v1.14 processing log file."),
                                  std::string("+ 10:00:05  Calling 2:341/99, Nowhere BBS"), std::string(300, 'L')})
    pieces.push_back(more);
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::string log;
    const int lines = 10 + static_cast<int>(random() % 80);
    for (int i = 0; i < lines; ++i) log += pieces[random() % pieces.size()] + (random() % 9 == 0 ? "\n" : "\r\n");
    if (round % 4 == 0) log += pieces[random() % pieces.size()];  // a last line without its end
    std::string expected[3];
    for (const std::size_t blockBytes : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                         std::size_t{7}, std::size_t{64}, std::size_t{255}, std::size_t{256}}) {
      SCOPED_TRACE(blockBytes);
      restartNode();
      ASSERT_NO_THROW(scan(log, blockBytes));
      const std::string written[3] = {report, readFile(dir_ / "KAVIXo.HIS"), readFile(dir_ / "KAVIXi.HIS")};
      for (int f = 0; f < 3; ++f) {
        if (blockBytes == 0) expected[f] = written[f];
        else EXPECT_EQ(written[f], expected[f]) << "file " << f;
      }
    }
  }
}

}  // namespace
}  // namespace kavix
