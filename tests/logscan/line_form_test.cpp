// The one-pass classifier against the recognisers and extractors of log_line.h, which define the
// grammar: every kind and every field, on a table of awkward lines, on every keyword put at every
// place of typical lines, and on the lines of both log generators and randomly mutated copies of
// them. Each line is also classified from the marks of runs it lies in (as the block reader hands
// its lines over), with every search this processor has, and must give the same form.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "line_samples.h"
#include "logscan/line_form.h"
#include "records/text_helpers.h"
#include "support/line_form_check.h"

namespace kavix {
namespace {

using linecheck::differences;
using linecheck::kindChecks;
using linecheck::KindCheck;
using linecheck::searches;
using linecheck::shown;

#define EXPECT_SAME_AS_REFERENCE(line) EXPECT_EQ(differences(line), "") << "line: " << shown(line)

TEST(LineForm, UsesTheFastestSearchThisProcessorHas) {
  EXPECT_TRUE(stopSearchAvailable(StopSearch::Plain));
  EXPECT_TRUE(stopSearchAvailable(bestStopSearch()));
#if defined(__x86_64__)
  // Every x86-64 processor has SSE2.
  EXPECT_NE(bestStopSearch(), StopSearch::Plain);
  EXPECT_TRUE(stopSearchAvailable(StopSearch::Sse2));
#endif
  for (const StopSearch how : searches()) std::printf("stop search %d available\n", static_cast<int>(how));
}

TEST(LineForm, AnswersAsTheReferenceOnAwkwardLines) {
  const std::vector<std::string> lines = {
      "",
      "x",
      "+",
      "$",
      "! ",
      "* ",
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "----------  Thu 05 Jan 95, Kavix v1.14 processing log file.",
      "----------  Thu 05 Jan 95, Kavix v1.14 processing log file. ",
      "----------  Kavix v1.14 processing log file.",
      "----  no header",
      "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "+ 10:00:05  Calling 2:341/14,The Big BBS, more, and more",
      "+ 10:00:05  Calling 2:341,14, The Big BBS",
      "+ 10:00:05  Calling",
      ",Calling, x, y",
      ", , , ,",
      ",,",
      "a,b",
      "+ 10:00:34  2:341/14, The Big BBS",
      "+ 10:00:34  Exit with errorlevel 3, ok",
      "errorlevel+, x",
      "+errorlevel, x",
      "+ 10:00:34",
      "+10:00:34ab",
      "+ 10:00:34  x",
      "! 10:00:40  No response",
      // File parts found in a path's last 16 bytes, or before them: separators and dots at the
      // edges of those bytes, dots before the last separator, no separator at all.
      "* 10:01:00  Sent C:\\FD\\OUT\\F01E9057.SA5; 20069b, 2119 CPS",
      "* 10:01:00  Rcvd C:\\FD.X\\IN\\NODELIST",
      "* 10:01:00  Rcvd C:\\A.B\\CDEFGHIJKLMNOPQ.R",
      "* 10:01:00  Rcvd \\ABCDEFGHIJKLMNO",
      "* 10:01:00  Rcvd X\\ABCDEFGHIJKLMNO",
      "* 10:01:00  Rcvd ABCDEFGH.IJKLMNOPQRST.UV",
      "* 10:01:00  Rcvd D:ABCDEFGHIJKLMNOP.Q",
      "* 10:01:00  Sent ...............:.; 1b, 2 CPS",
      "* 10:01:00  Sent C:\\FD\\OUT\\LONGNAMEFILE.EXTENSION; 12959b, 3017 CPS",
      "  10:00:40  ! weird",
      "  10:00:40  Session handshake failed",
      "  10:00:40  DialFailure",
      "Fail",
      "Unable",
      "~ 10:00:40  Unable to send",
      "~ 10:00:34  AKA 2:341/14.0@fidonet",
      "~ 10:00:34  SysOp: Juan Perez",
      "~ 10:00:34  Using: FrontDoor 2.12",
      "~ 10:00:34  SysOp:",
      "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files",
      "$ 10:01:20  Summary To 2:341/14, 01:15",
      "$ 10:01:20  Summary To 2:341/14,01:15",
      "$ 10:01:20  Summary, To 2:341/14, 01:15, 2 files",
      "$ 10:01:20  Summary To , 1",
      "$ 10:01:20  Summary To Calling",
      "$10:01:20  Summary To 2:341/14, 01:15",
      "$ To",
      " To",
      "To ",
      "$ 16:10:40  Summary From 2:341/30, 00:40, 2 files",
      "$16:10:40 From",
      "$ From",
      "  10:00:40  Why? Because",
      "?",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 5 CPS",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, CPS",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b,  CPS",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b,",
      "* 10:00:41  Sent C:\\FD\\OUT\\LONGFILENAME.EXTENSION; 12b, 34 CPS",
      "* 10:00:41  Sent C:\\FD\\OUT\\A.B.C; 12b, 34 CPS",
      "* 10:00:41  Sent C:FILE.; 12b, 34 CPS",
      "* 10:00:41  Sent \\; 12b, 34 CPS",
      "* 10:00:41  Sent :.; 12b, 34 CPS",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0;12345b, 1234 CPS",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0 12345b, 1234 CPS; x",
      "* 10:00:58  Rcvd C:\\FD\\IN\\0A1B2C3D.SU1",
      "* 10:00:58  Rcvd C:\\IN\\README",
      "* 10:00:58  Sent and Rcvd",
      "* Rcvd then Sent",
      "* 10:00:58  Skipped",
      "*Sent",
      "  10:00:58  Effic 97% (20480 bytes), 2012 Cps.",
      "  10:00:58  Effic 97% (20480 bytes), 2 Cps.",
      "  10:00:58  Effic 97% (20480 bytes) 2012 Cps.",
      "  10:00:58  Effic 97% (20480 bytes) (1 bytes), 2012 Cps.",
      "  10:00:58  Effic  bytes), 2012 Cps. 97% (",
      " bytes)",
      "bytes),",
      "x bytes),",
      " Cps. bytes), 12 Cps.",
      "b, b, b, ",
      "; ; b, ",
      "CPS CPS",
      " CPS",
      "= 09:59:58  Begin FrontDoor 2.12 task 1",
      " = 09:59:58",
      std::string(255, 'C'),
      std::string(255, ','),
      std::string(255, ' '),
      std::string(300, 'x') + "Calling 1, 2",
      std::string("\0+\0Calling\0, x", 14),
  };
  for (const std::string& line : lines) EXPECT_SAME_AS_REFERENCE(line);
  // A line of no bytes that has no address either (a view of nothing).
  EXPECT_EQ(differences(std::string_view()), "");
}

// Every keyword and delimiter the grammar looks for, whole and cut short at either end, put at
// every place of lines of every kind: the first of two occurrences, an occurrence at the very
// start or end of the line, and one that overlaps another keyword are all met.
TEST(LineForm, AnswersAsTheReferenceWithEveryKeywordAtEveryPlace) {
  const std::vector<std::string> keywords = {
      "-----", "Calling", "+", ", ", ",", "errorlevel", "! ", "Session handshake fail", "Carrier lost",
      "Fatal timeout", "No response", "Too much garbage", "Fail", "Unable", "Seek error", "~", " To", "To ",
      " From", "? ", "Sent", "Rcvd", "CPS", " CPS", "; ", "b, ", "% (", " bytes)", " bytes),", " Cps.", "Effic",
      "AKA", "SysOp", "Using", ", Kavix v", " processing log file.", "$", "*", "=", "\\", ":", ".",
  };
  const std::vector<std::string> carriers = {
      "",
      "----------  Mon 02 Jan 95, FrontDoor 2.12",
      "+ 10:00:05  Calling 2:341/14, The Big BBS",
      "+ 10:00:34  2:341/14, The Big BBS",
      "! 10:00:40  No response",
      "~ 10:00:34  SysOp: Juan Perez",
      "$ 10:01:20  Summary To 2:341/14, 01:15, 2 files",
      "$ 16:10:40  Summary From 2:341/30, 00:40, 2 files",
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS",
      "* 10:00:58  Rcvd C:\\FD\\IN\\0A1B2C3D.SU1",
      "  10:00:58  Effic 97% (20480 bytes), 2012 Cps.",
      // Longer than the 256 bytes the vector searches take at a time: keywords across that edge.
      "* 10:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS" + std::string(200, 'x') + "$ ~ + ,",
  };
  long checked = 0;
  for (const std::string& keyword : keywords) {
    std::vector<std::string> forms = {keyword};
    for (std::size_t cut = 1; cut < keyword.size(); ++cut) {
      forms.push_back(keyword.substr(0, cut));
      forms.push_back(keyword.substr(cut));
    }
    for (const std::string& form : forms) {
      for (const std::string& carrier : carriers) {
        for (std::size_t at = 0; at <= carrier.size(); ++at) {
          std::string line = carrier;
          line.insert(at, form);
          ASSERT_EQ(differences(line), "") << "line: " << shown(line);
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

TEST(LineForm, AnswersAsTheReferenceOnGeneratedAndMutatedLines) {
  std::mt19937 rng(19950105);
  const std::vector<std::string> lines = linesamples::generatedLines(5, 12);
  ASSERT_GT(lines.size(), 3000u);
  // How often each kind was met, so that a change of the generators that leaves a kind out is
  // seen rather than passed over.
  std::map<std::string, long> seen;
  long checked = 0;
  auto check = [&](const std::string& line) {
    ASSERT_EQ(differences(line), "") << "line: " << shown(line);
    const LineForm f = classifyLine(line);
    for (const KindCheck& k : kindChecks)
      if (f.is(k.kind)) ++seen[k.name];
    ++checked;
  };
  for (const std::string& original : lines) {
    check(original);
    for (int m = 0; m < 12; ++m) {
      std::string line = linesamples::mutate(original, rng);
      check(line);
      // The reader hands over at most 255 characters of a line.
      if (line.size() > MaxTextLength) check(line.substr(0, MaxTextLength));
    }
  }
  EXPECT_GT(checked, 40000);
  for (const KindCheck& k : kindChecks) EXPECT_GT(seen[k.name], 5) << k.name;
}

// Lines of random bytes drawn mostly from the characters the keywords are made of, so that
// keywords, their pieces and their overlaps turn up in every arrangement.
TEST(LineForm, AnswersAsTheReferenceOnRandomLinesOfKeywordCharacters) {
  std::mt19937 rng(424242);
  const std::string alphabet = "-+,~?;%)CSRTFNUEAvebslyt o!$*=:\\.0159KaiPrgcdfmnpu\r";
  for (int i = 0; i < 200000; ++i) {
    std::string line(rng() % 40, ' ');
    for (char& c : line) c = rng() % 16 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    ASSERT_EQ(differences(line), "") << "line: " << shown(line);
  }
}

}  // namespace
}  // namespace kavix
