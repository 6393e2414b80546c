/*
 * Tests the destination list code: the tokenizer, the number parser, the entry reader and its
 * doubt reports, lookups and accessors, the fixed-column line writer, and appending to the list
 * file. Table-driven cases reset the shared testRun().destinations before each read, because the
 * reader reuses whatever the list already holds. TempDirTest cases run inside a scratch directory
 * with FD unset and work on real files and environment variables. The expected strings and numbers
 * in the tables define the file format the reader and writer must keep.
 */
#include "destinations/destination_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/system_settings.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"
#include "support/program_state.h"
#include "support/scratch_dir.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh directory to work in; the test runs inside it and FD is unset.
class TempDirTest : public ::testing::Test {
 protected:
  // FD is unset before the program state is reset, so the list path resolves to the current
  // scratch directory unless a test sets FD itself.
  void SetUp() override {
    testsupport::ScratchDir::unsetFd();
    testsupport::resetWholeProgram();
  }
  // Resetting again after each test stops global state from one test leaking into the next.
  void TearDown() override { testsupport::resetWholeProgram(); }
  static void writeFile(const fs::path& path, const std::string& bytes) {
    // Binary mode writes CR, LF, Ctrl-Z and NUL bytes unchanged, which the format tests depend on.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string screenText() {
    std::string text;
    for (int row = 1; row <= ScreenRows; ++row) text += screenRowText(row) + "\n";
    return text;
  }
  // The directory is the current one (and FD comes back) for the life of the test.
  testsupport::ScratchDir scratch_;
  // This member depends on scratch_ being declared, and so constructed, before it.
  fs::path dir_ = scratch_.path();
};

std::vector<std::string> allTokens(std::string_view bytes) {
  ListTokenSource source = listTokenSource(bytes);
  std::vector<std::string> tokens;
  // The reader signals the end with an empty token; the cap of 1000 ends the loop even if that
  // never comes.
  for (int guard = 0; guard < 1000; ++guard) {
    std::string token = readListToken(source);
    if (token.empty()) break;
    tokens.push_back(token);
  }
  return tokens;
}

TEST(ListTokenizer, SplitsTheFileIntoTokens) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> tokens;
  };
  // Separators are space, CR and LF only. Inside a token, underscore reads as a space; ';' starts
  // a comment up to the line end; Ctrl-Z ends the data, even mid-token. Tab and NUL are ordinary
  // characters. The NUL case uses a std::string literal so the embedded zero byte is kept.
  const std::vector<Case> cases = {
      {"CR LF lines", "%A 1 2\r\n%B 3 4\r\n", {"%A", "1", "2", "%B", "3", "4"}},
      {"LF lines", "%A 1\n2\n", {"%A", "1", "2"}},
      {"many separators", "  \r\n\r\n   %A    1\r\n\n  2  ", {"%A", "1", "2"}},
      {"last token without line end", "%A 1 2", {"%A", "1", "2"}},
      {"single character tokens", "a b c", {"a", "b", "c"}},
      {"underscores read as spaces", "%Some_BBS _7 __", {"%Some BBS", " 7", "  "}},
      {"tab is no separator", "%Name\t1 2", {"%Name\t1", "2"}},
      {"comment ends the token before it", "%A_B;comment\r\n2 15", {"%A B", "2", "15"}},
      {"comment after a separator", "%A ; 9 9 9\r\n1", {"%A", "1"}},
      {"comment up to a lone LF", "a;x y\nb", {"a", "b"}},
      {"comment at the end of the file", "a ;no line end", {"a"}},
      {"only comments and blank lines", "; one\r\n\r\n;two\n   \r\n;three", {}},
      {"Ctrl-Z ends the data", "%A 1\x1A%B 2\r\n", {"%A", "1"}},
      {"Ctrl-Z inside a token", "%AB\x1A" "C 1", {"%AB"}},
      {"Ctrl-Z first", "\x1A%A 1", {}},
      {"NUL is an ordinary character", "a\0b c"s, {"a\0b"s, "c"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(allTokens(c.bytes), c.tokens);
  }
}

// The end state is sticky: every further read also returns an empty token.
TEST(ListTokenizer, ReturnsEmptyAgainAndAgainAtTheEnd) {
  ListTokenSource source = listTokenSource("x");
  EXPECT_EQ(readListToken(source), "x");
  EXPECT_EQ(readListToken(source), "");
  EXPECT_EQ(readListToken(source), "");
}

TEST(ListNumbers, InvalidNumbersCountAsZero) {
  struct Case {
    std::string token;
    double value;
  };
  // Accepted: optional leading spaces, an optional sign, digits, a fraction with digits on both
  // sides of the point, and an optional signed exponent. Rejected and read as 0: trailing or tab
  // whitespace, comma decimals, lone signs, hex, nan, inf, values out of range, and any trailing
  // text.
  const std::vector<Case> cases = {
      {"1.50", 1.5},   {"30", 30},      {"-2", -2},       {"+3", 3},      {"1e2", 100},
      {"1.5E-1", 0.15}, {"2e+1", 20},   {" 7", 7},        {"   0.25", 0.25},
      {"1,50", 0},     {"7 ", 0},       {"", 0},          {" ", 0},       {"#", 0},
      {".5", 0},       {"5.", 0},       {"1e", 0},        {"-", 0},       {"12abc", 0},
      {"1e999", 0},    {"nan", 0},      {"inf", 0},       {"0x10", 0},    {"1.5.2", 0},
      {"%A", 0},       {"\t1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("token \"" + c.token + "\"");
    EXPECT_DOUBLE_EQ(listNumberValue(c.token), c.value);
  }
}

// Index 0 is the initial charge; index t is the figure for tariff t.
struct ExpectedEntry {
  std::string name;
  std::vector<double> charges;  // row 0, then rows 1..tariffCount
};

TEST(DestinationReader, ReadsEntries) {
  struct Case {
    const char* name;
    std::string bytes;
    int tariffCount;
    std::vector<ExpectedEntry> entries;
  };
  // A '%' token starts an entry, and the next 1 + tariffCount number tokens are its figures. Extra
  // numbers are ignored, and figures missing before the next '%' or the end count as 0. Tokens
  // outside any entry are skipped. Names keep at most 30 characters. A tariff count above 9 is
  // read as 9, so M gets one figure and nine zeros.
  const std::vector<Case> cases = {
      {"two tariffs", "%Some_BBS 1.50 30 60\r\n", 2, {{"Some BBS", {1.5, 30, 60}}}},
      {"one tariff ignores the extra number", "%Some_BBS 1.50 30 60\r\n", 1, {{"Some BBS", {1.5, 30}}}},
      {"no tariffs", "%A 2 3\r\n%B 4\r\n", 0, {{"A", {2}}, {"B", {4}}}},
      {"comment ends the name", "%A_B;comment\r\n2 15\r\n", 1, {{"A B", {2, 15}}}},
      {"comma is no decimal point", "%X 1,50 30\r\n", 1, {{"X", {0, 30}}}},
      {"numbers over several lines", "%A\r\n1\r\n\r\n2 3\r\n", 2, {{"A", {1, 2, 3}}}},
      {"stray tokens are ignored", "junk 12 %A 1 2 more 3\r\n%B 4 5\r\n", 1, {{"A", {1, 2}}, {"B", {4, 5}}}},
      {"an entry cut short leaves the next one whole", "%A 1\r\n%B 2 3\r\n", 1, {{"A", {1, 0}}, {"B", {2, 3}}}},
      {"a line torn by a crash, then an appended entry", "%W 5 6\r\n%Nuev\r\n%New_BBS  1.50  30.00\r\n", 1,
       {{"W", {5, 6}}, {"Nuev", {0, 0}}, {"New BBS", {1.5, 30}}}},
      {"a torn number, then an appended entry", "%W 5\r\n%X 1.5 3", 2,
       {{"W", {5, 0, 0}}, {"X", {1.5, 3, 0}}}},
      {"a number token past the longest kept is no number",
       "%A " + std::string(MaxListTokenLength + 5, '1') + " 2\r\n", 1, {{"A", {0, 2}}}},
      {"comments and blank lines only", "; list\r\n\r\n;  nothing\r\n", 2, {}},
      {"last entry without line end is kept", "%W 5 6\r\n%X 1 2", 1, {{"W", {5, 6}}, {"X", {1, 2}}}},
      {"last entry before a lone LF is kept", "%W 5 6\r\n%X 1 2\n", 1, {{"W", {5, 6}}, {"X", {1, 2}}}},
      {"last entry with CR LF is kept", "%W 5 6\r\n%X 1 2\r\n", 1, {{"W", {5, 6}}, {"X", {1, 2}}}},
      {"entry cut short by the end of file", "%X 1", 2, {{"X", {1, 0, 0}}}},
      {"name alone at the end of file", "%X", 1, {{"X", {0, 0}}}},
      {"last entry ends in a comment", "%X 1 2 ; end", 1, {{"X", {1, 2}}}},
      {"long name is cut to 30",
       "%ABCDEFGHIJKLMNOPQRSTUVWXYZ_12345 1 2\r\n", 1, {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ 123", {1, 2}}}},
      {"tab joins the name and its number",
       "%Name\t9 1 2 3\r\n", 1, {{"Name\t9", {1, 2}}}},
      {"data ends at Ctrl-Z", "%A 1 2\r\n\x1A%B 3 4\r\n", 1, {{"A", {1, 2}}}},
      {"NUL bytes do no harm", "%A\0B 1 \0 2\r\n"s, 1, {{"A\0B"s, {1, 0}}}},
      {"nine tariffs", "%N 1 2 3 4 5 6 7 8 9 10\r\n", 9, {{"N", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}},
      {"a tariff count past 9 reads 9", "%N 1 2 3 4 5 6 7 8 9 10 %M 1\r\n", 12,
       {{"N", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"M", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testRun().destinations = DestinationList{};
    // The return value reports entries past the limit; none of these lists reaches it.
    EXPECT_FALSE(readDestinationListFrom(testRun().destinations, c.bytes, c.tariffCount));
    const DestinationList& list = testRun().destinations;
    ASSERT_EQ(list.count, static_cast<int>(c.entries.size()));
    // Slots are 1-based, and slot d of every charge row belongs to entry d.
    for (int d = 1; d <= list.count; ++d) {
      const ExpectedEntry& want = c.entries[d - 1];
      EXPECT_EQ(list.names[d], want.name) << "slot " << d;
      // Every charge row is compared, so rows beyond the tariff count must read back as 0.
      for (int row = 0; row < ChargeRows; ++row) {
        const double expected = row < static_cast<int>(want.charges.size()) ? want.charges[row] : 0;
        EXPECT_DOUBLE_EQ(list.charges[row][d], expected) << "slot " << d << " row " << row;
      }
    }
  }
}

TEST(DestinationReader, RereadClearsChargesButKeepsOldNamesPastTheCount) {
  // The first read fills three slots, so the second, shorter read can show what it leaves behind.
  readDestinationListFrom(testRun().destinations, "%A 1 2\r\n%B 3 4\r\n%C 5 6\r\n", 1);
  ASSERT_EQ(testRun().destinations.count, 3);
  readDestinationListFrom(testRun().destinations, "%Z 7 8\r\n", 1);
  const DestinationList& list = testRun().destinations;
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.names[1], "Z");
  EXPECT_EQ(list.names[2], "B");  // names are overwritten slot by slot, not cleared
  // Charges are cleared across the whole table, unlike names.
  EXPECT_DOUBLE_EQ(list.charges[0][2], 0);
  EXPECT_DOUBLE_EQ(list.charges[1][3], 0);
  // A stale name past the count is never found.
  EXPECT_EQ(findDestination(testRun().destinations, "B"), 0);
  // destinationEntry also stops at the count and reports an empty name.
  EXPECT_EQ(destinationEntry(testRun().destinations, 2).name, "");
}

std::string manyEntries(int n) {
  std::string bytes = "; a long list\r\n";
  for (int i = 1; i <= n; ++i) bytes += "%Node" + std::to_string(i) + " " + std::to_string(i) + " 30\r\n";
  return bytes;
}

TEST(DestinationReader, HoldsAtMost140Entries) {
  struct Case {
    int entries;
    int held;
    bool overflow;
  };
  // Covers the 127/128 byte boundary, exactly 140 entries, the first entry over the limit, and a
  // list far past it; only lists over 140 report overflow.
  for (const Case c : {Case{127, 127, false}, Case{128, 128, false}, Case{140, 140, false},
                       Case{141, 140, true}, Case{300, 140, true}}) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries");
    testRun().destinations = DestinationList{};
    EXPECT_EQ(readDestinationListFrom(testRun().destinations, manyEntries(c.entries), 1), c.overflow);
    const DestinationList& list = testRun().destinations;
    ASSERT_EQ(list.count, c.held);
    EXPECT_EQ(list.names[c.held], "Node" + std::to_string(c.held));
    EXPECT_DOUBLE_EQ(list.charges[0][c.held], c.held);
    EXPECT_DOUBLE_EQ(list.charges[1][c.held], 30);
    // The lookup ignores case, so "node" finds "Node".
    EXPECT_EQ(findDestination(testRun().destinations, "node" + std::to_string(c.held)), c.held);
    EXPECT_EQ(findDestination(testRun().destinations, "Node" + std::to_string(c.held + 1)), 0);
    EXPECT_EQ(destinationListFull(testRun().destinations), c.held == MaxDestinations);
    // nextDestinationSlot gives 0 when no slot is left, and the slot after the last one otherwise.
    EXPECT_EQ(nextDestinationSlot(testRun().destinations), c.held == MaxDestinations ? 0 : c.held + 1);
  }
}

// One report from the doubt sink. The defaulted == lets whole vectors be compared, and the <<
// operator below prints failures readably.
struct Doubt {
  int line;
  std::string message;
  bool operator==(const Doubt&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Doubt& d) { return out << d.line << ": " << d.message; }

// Sink callback: the context is the vector passed with the sink, and each report is appended in
// the order it is given.
void collectDoubt(void* context, int line, const std::string& message) {
  static_cast<std::vector<Doubt>*>(context)->push_back({line, message});
}

// Everything the reader keeps of a list, to compare two reads.
std::string listContents() {
  const DestinationList& list = testRun().destinations;
  std::string out = std::to_string(list.count) + (list.entriesPastLimit ? " past" : "") + "\n";
  for (int d = 1; d <= list.count; ++d) {
    out += list.names[d];
    for (int row = 0; row < ChargeRows; ++row) {
      out += ' ';
      out += std::to_string(list.charges[row][d]);
    }
    out += "\n";
  }
  return out;
}

TEST(DestinationDoubts, EachDoubtfulPlaceIsNamedWithItsLineAndTheReadIsUnchanged) {
  struct Case {
    const char* name;
    std::string bytes;
    int tariffCount;
    std::vector<Doubt> doubts;
  };
  const std::string twentySix(26, 'N');
  // The line given is that of the offending token. Long tokens are shown cut to 40 characters plus
  // "...", and control bytes as '?'. A space inside a name splits it, so "bbs" becomes a bad
  // initial charge and "3" an extra figure, two reports on one line. Names are compared without
  // case for duplicates, where the first entry wins. Nothing after Ctrl-Z is checked.
  const std::vector<Case> cases = {
      {"a clean list", "; my list\r\n%A 1 2 3\r\n%B_B 1.5 30 60 ; a comment\r\n\r\n%C\r\n2\r\n3 4\r\n", 2, {}},
      {"a comma in the initial charge", "; list\r\n%Sur_Point 1,50 30\r\n", 1,
       {{2, "entry \"%Sur_Point\": its initial charge \"1,50\" is not a number and counts as 0"}}},
      {"a letter O for a zero, on the entry's second line", "%A\r\n1\r\n3O 4\r\n", 2,
       {{3, "entry \"%A\": its figure for tariff 1 \"3O\" is not a number and counts as 0"}}},
      {"a number too long to keep", "%A " + std::string(MaxListTokenLength + 5, '1') + "\r\n", 0,
       {{1, "entry \"%A\": its initial charge \"" + std::string(40, '1') + "...\" is not a number and counts as 0"}}},
      {"an entry cut short by the next", "%A 1 2\r\n%B 1 2 3\r\n", 2,
       {{1, "entry \"%A\" has 2 figures of 3 (the initial charge and one per tariff, 2 tariffs in use): "
            "the missing ones count as 0"}}},
      {"an entry cut short by the end of the file", "%A 1", 1,
       {{1, "entry \"%A\" has 1 figure of 2 (the initial charge and one per tariff, 1 tariff in use): "
            "the missing ones count as 0"}}},
      {"a name without its %", "Valencia_Sur 8.40 30 60\r\n%A 1 2 3\r\n", 2,
       {{1, "text outside any entry is ignored: \"Valencia_Sur 8.40 30 60\" (an entry begins with \"%\")"}}},
      {"stray text on two lines is two places", "x\r\ny z\r\n%A 1\r\n", 0,
       {{1, "text outside any entry is ignored: \"x\" (an entry begins with \"%\")"},
        {2, "text outside any entry is ignored: \"y z\" (an entry begins with \"%\")"}}},
      {"a figure too many", "%A 1 2 3 4\r\n%B 1 2 3\r\n", 2,
       {{1, "entry \"%A\" has more figures than the 3 it takes (the initial charge and one per tariff, "
            "2 tariffs in use): \"4\" is ignored"}}},
      {"a space in a name ends it", "%Some_BBS 1\r\n%SOME bbs 3\r\n", 0,
       {{2, "entry \"%SOME\": its initial charge \"bbs\" is not a number and counts as 0"},
        {2, "entry \"%SOME\" has more figures than the 1 it takes (the initial charge and one per tariff, "
            "0 tariffs in use): \"3\" is ignored"}}},
      {"a name given twice", "%Some_BBS 1\r\n%B 2\r\n%SOME_bbs 3\r\n", 0,
       {{3, "entry \"%SOME_bbs\": the same name as the entry of line 1, which is the one used; this one never is"}}},
      {"a name of 26 characters; 25 is fine", "%" + std::string(25, 'M') + " 1\r\n%" + twentySix + " 2\r\n", 0,
       {{2, "entry \"%" + twentySix + "\": the name has 26 characters, and a system's name in the log is read "
            "to 25, so it never matches"}}},
      {"lines that end in LF alone", "%A 1\n%B x\n", 0,
       {{2, "entry \"%B\": its initial charge \"x\" is not a number and counts as 0"}}},
      {"control bytes are shown as ?", "%A\x07" "B 1,5\r\n", 0,
       {{1, "entry \"%A?B\": its initial charge \"1,5\" is not a number and counts as 0"}}},
      {"entries past the 140th", manyEntries(143), 1,
       {{142, "entry \"%Node141\" is the 141st: the list holds 140 entries, so neither this one nor any after "
              "it is used"}}},
      {"nothing after a Ctrl-Z", "%A 1\r\n\x1Ajunk 1,5\r\n", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testRun().destinations = DestinationList{};
    // The first read, without a sink, must still count the doubtful places; the second must report
    // the same number and leave identical contents.
    readDestinationListFrom(testRun().destinations, c.bytes, c.tariffCount);
    const std::string unchecked = listContents();
    EXPECT_EQ(testRun().destinations.doubtfulPlaces, static_cast<int>(c.doubts.size())) << "counted without a sink";
    testRun().destinations = DestinationList{};
    std::vector<Doubt> told;
    const ListDoubtSink sink{collectDoubt, &told};
    readDestinationListFrom(testRun().destinations, c.bytes, c.tariffCount, &sink);
    EXPECT_EQ(told, c.doubts);
    EXPECT_EQ(testRun().destinations.doubtfulPlaces, static_cast<int>(told.size()));
    EXPECT_EQ(listContents(), unchecked) << "the read does not depend on the check";
  }
}

TEST(ListTokenizer, KnowsTheLineOfEveryToken) {
  ListTokenSource source = listTokenSource("a b\r\n\r\n;c d\r\n e\nf;x\r\n  g");
  std::vector<std::pair<std::string, int>> tokens;
  for (std::string t = readListToken(source); !t.empty(); t = readListToken(source)) tokens.emplace_back(t, source.tokenLine);
  const std::vector<std::pair<std::string, int>> want = {{"a", 1}, {"b", 1}, {"e", 4}, {"f", 5}, {"g", 6}};
  EXPECT_EQ(tokens, want);
}

TEST(DestinationTables, AccessorsNeverReachOutsideTheTables) {
  readDestinationListFrom(testRun().destinations, "%A 1.5 30 60\r\n", 2);
  EXPECT_DOUBLE_EQ(initialCharge(testRun().destinations, 1), 1.5);
  EXPECT_DOUBLE_EQ(chargeFrequency(testRun().destinations, 1, 2), 60);
  // Slot 0, negative slots and slots past 140 all read as zeros and an empty name instead of
  // indexing outside the tables.
  for (int d : {-1, 0, 141, 255, 1000}) {
    SCOPED_TRACE(d);
    EXPECT_DOUBLE_EQ(initialCharge(testRun().destinations, d), 0);
    EXPECT_DOUBLE_EQ(chargeFrequency(testRun().destinations, d, 1), 0);
    EXPECT_EQ(destinationEntry(testRun().destinations, d).name, "");
    EXPECT_DOUBLE_EQ(destinationEntry(testRun().destinations, d).initialCharge, 0);
  }
  // Tariff 0, negative tariffs and tariffs past 9 give 0 as well.
  for (int t : {-1, 0, 10, 99}) EXPECT_DOUBLE_EQ(chargeFrequency(testRun().destinations, 1, t), 0) << t;
  const DestinationEntry entry = destinationEntry(testRun().destinations, 1);
  EXPECT_EQ(entry.name, "A");
  EXPECT_DOUBLE_EQ(entry.chargeFrequency[1], 30);
  EXPECT_DOUBLE_EQ(entry.chargeFrequency[2], 60);
  // With 2 tariffs in use, the third figure stays 0.
  EXPECT_DOUBLE_EQ(entry.chargeFrequency[3], 0);
}

TEST(FindDestination, MatchesNamesIgnoringTheCaseOfAToZOnly) {
  // cp437() turns the literal into code-page bytes. Case folding covers A to Z only, so "AñEJO"
  // matches "añejo" but "AÑEJO" does not. A trailing space, a prefix or an empty name matches
  // nothing.
  readDestinationListFrom(testRun().destinations, cp437("%Fido_Net 1\r\n%añejo 2\r\n%FIDO_NET 3\r\n%2:341/14 4\r\n"), 0);
  struct Case {
    std::string name;
    int slot;
  };
  const std::vector<Case> cases = {
      {"Fido Net", 1},   {"fido net", 1},         {"FIDO NET", 1},  // first match wins
      {"Fido Net ", 0},  {"Fido", 0},             {"", 0},
      {"AñEJO"_cp, 2},   {"AÑEJO"_cp, 0},         {"2:341/14", 4},
      // "_" in the log's name compares as the space the list reads it as.
      {"Fido_Net", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromCp437(c.name));
    EXPECT_EQ(findDestination(testRun().destinations, c.name), c.slot);
  }
}

TEST(FindDestination, EmptyListFindsNothing) {
  EXPECT_EQ(findDestination(testRun().destinations, ""), 0);
  EXPECT_EQ(findDestination(testRun().destinations, "A"), 0);
  readDestinationListFrom(testRun().destinations, "%A 1\r\n", 0);
  // Applying the defaults empties the list, so the entry just read can no longer be found.
  applyDestinationListDefaults(testRun().destinations);
  EXPECT_EQ(testRun().destinations.count, 0);
  EXPECT_EQ(findDestination(testRun().destinations, "A"), 0);
}

// Writes a slot directly, with the name in underscore form cut to the maximum length and the given
// charge rows; the count is left alone.
void fillSlot(int d, const std::string& name, std::vector<double> charges) {
  DestinationList& list = testRun().destinations;
  list.names[d] = spacesToUnderscores(name).substr(0, MaxDestinationNameLength);
  for (std::size_t row = 0; row < charges.size(); ++row) list.charges[row][d] = charges[row];
}

TEST(DestinationLine, HasTheFixedColumnLayout) {
  struct Case {
    const char* name;
    std::string entryName;
    std::vector<double> charges;
    int tariffCount;
    std::string line;
  };
  // The name field after '%' is 35 columns, so "Two_Words" (9) is followed by 26 spaces. The
  // initial charge then takes 5 columns and each tariff 12, all with two decimals. Wider values
  // push their column out, and per the cases a negative figure is written as 0.00.
  const std::string pad = std::string(35 - 9, ' ');  // after "Two_Words"
  const std::vector<Case> cases = {
      {"two tariffs", "Two Words", {1.5, 30, 60}, 2,
       "%Two_Words" + pad + " 1.50" + "       30.00" + "       60.00" + "\r\n"},
      {"no tariffs", "Two Words", {1.5, 30, 60}, 0, "%Two_Words" + pad + " 1.50\r\n"},
      {"rounding and negatives", "Two Words", {0.949, -3, 12.999}, 2,
       "%Two_Words" + pad + " 0.95" + "        0.00" + "       13.00" + "\r\n"},
      {"wide values widen their column", "Two Words", {123.5, 123456.25}, 1,
       "%Two_Words" + pad + "123.50" + "   123456.25" + "\r\n"},
      {"name of 30 characters", std::string(30, 'N'), {0}, 0,
       "%" + std::string(30, 'N') + std::string(5, ' ') + " 0.00\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testRun().destinations = DestinationList{};
    fillSlot(1, c.entryName, c.charges);
    EXPECT_EQ(destinationLine(testRun().destinations, 1, c.tariffCount), c.line);
  }
}

// The written line must read back with spaces restored in the name and every figure intact.
TEST(DestinationLine, ReadsBackAsTheSameEntry) {
  fillSlot(1, "My Board", {2.25, 45, 90, 180});
  const std::string line = destinationLine(testRun().destinations, 1, 3);
  testRun().destinations = DestinationList{};
  readDestinationListFrom(testRun().destinations, line, 3);
  ASSERT_EQ(testRun().destinations.count, 1);
  EXPECT_EQ(testRun().destinations.names[1], "My Board");
  EXPECT_DOUBLE_EQ(testRun().destinations.charges[0][1], 2.25);
  EXPECT_DOUBLE_EQ(testRun().destinations.charges[3][1], 180);
}

TEST(SpacesToUnderscores, ReplacesEverySpace) {
  EXPECT_EQ(spacesToUnderscores(" a  b "), "_a__b_");
  EXPECT_EQ(spacesToUnderscores("ab"), "ab");
}

TEST_F(TempDirTest, ListPathComesFromFd) {
  struct Case {
    const char* fd;  // nullptr: unset
    std::string path;
  };
  // An unset or empty FD gives the bare file name. A trailing backslash is not doubled. The
  // separator is always a backslash, even after a slash-style directory.
  const std::vector<Case> cases = {
      {nullptr, "KAVIX.CFG"},
      {"", "KAVIX.CFG"},
      {"C:\\FD", "C:\\FD\\KAVIX.CFG"},
      {"C:\\FD\\", "C:\\FD\\KAVIX.CFG"},
      {"/srv/fd", "/srv/fd\\KAVIX.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fd ? c.fd : "(unset)");
    if (c.fd) setenv("FD", c.fd, 1);
    else unsetenv("FD");
    EXPECT_EQ(destinationListPath(testRun().destinations), c.path);
  }
  testRun().destinations.fileName = "NODES.LST";
  setenv("FD", "D:\\MAIL", 1);
  EXPECT_EQ(destinationListPath(testRun().destinations), "D:\\MAIL\\NODES.LST");
  // Applying the defaults returns the file name to KAVIX.CFG while FD stays in force.
  applyDestinationListDefaults(testRun().destinations);
  EXPECT_EQ(destinationListPath(testRun().destinations), "D:\\MAIL\\KAVIX.CFG");
}

TEST_F(TempDirTest, AppendedEntryIsReadBackInTheNextSlot) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // the file after appending "%New 1.50 30"
  };
  // "New" fills 3 of the 35 name columns, hence 32 spaces, followed by the fixed-width initial
  // charge and one tariff figure.
  const std::string line = "%New" + std::string(32, ' ') + " 1.50       30.00\r\n";
  // The append first ends an unfinished last line, or closes a trailing comment, with CR LF. The
  // new line goes before any trailing run of Ctrl-Z bytes, which stays at the end.
  const std::vector<Case> cases = {
      {"ends in CR LF", "%Old 1 2\r\n", "%Old 1 2\r\n" + line},
      {"ends in a lone LF", "%Old 1 2\n", "%Old 1 2\n" + line},
      {"ends right after a token", "%Old 1 2", "%Old 1 2\r\n" + line},
      {"ends in a comment", "%Old 1 2 ; old", "%Old 1 2 ; old\r\n" + line},
      {"ends in Ctrl-Z", "%Old 1 2\r\n\x1A", "%Old 1 2\r\n" + line + "\x1A"},
      {"Ctrl-Z right after a token", "%Old 1 2\x1A\x1A", "%Old 1 2\r\n" + line + "\x1A\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testRun().destinations = DestinationList{};
    writeFile("KAVIX.CFG", c.before);
    // The in-memory list is read from the same bytes as the file, so the count matches what is on
    // disk before the append.
    readDestinationListFrom(testRun().destinations, c.before, 1);
    ASSERT_EQ(testRun().destinations.count, 1);
    const int slot = nextDestinationSlot(testRun().destinations);
    ASSERT_EQ(slot, 2);
    fillSlot(slot, "New", {1.5, 30});
    // The append returns the slot it wrote and raises the count to include it.
    EXPECT_EQ(appendNextDestination(testRun().destinations, 1), 2);
    EXPECT_EQ(testRun().destinations.count, 2);
    const std::string after = readFile("KAVIX.CFG");
    EXPECT_EQ(after, c.after);
    readDestinationListFrom(testRun().destinations, after, 1);
    ASSERT_EQ(testRun().destinations.count, 2);
    EXPECT_EQ(testRun().destinations.names[1], "Old");
    EXPECT_DOUBLE_EQ(testRun().destinations.charges[1][1], 2);
    EXPECT_EQ(findDestination(testRun().destinations, "new"), 2);
    EXPECT_DOUBLE_EQ(testRun().destinations.charges[1][2], 30);
  }
}

// With FD pointing at a directory that lacks the file, the file is created there and not in the
// current directory.
TEST_F(TempDirTest, AppendGoesToTheListInFdAndCreatesAMissingFile) {
  fs::create_directories("fdhome");
  setenv("FD", (dir_ / "fdhome").c_str(), 1);
  fillSlot(1, "First One", {0.5});
  EXPECT_EQ(appendNextDestination(testRun().destinations, 0), 1);
  EXPECT_EQ(readFile(dir_ / "fdhome" / "KAVIX.CFG"), "%First_One" + std::string(26, ' ') + " 0.50\r\n");
  EXPECT_FALSE(fs::exists("KAVIX.CFG"));
}

// A full list returns 0, keeps its count, and leaves the file byte for byte as it was.
TEST_F(TempDirTest, FullListAppendsNothing) {
  const std::string bytes = manyEntries(140);
  writeFile("KAVIX.CFG", bytes);
  readDestinationListFrom(testRun().destinations, bytes, 1);
  ASSERT_TRUE(destinationListFull(testRun().destinations));
  EXPECT_EQ(appendNextDestination(testRun().destinations, 1), 0);
  EXPECT_EQ(testRun().destinations.count, 140);
  EXPECT_EQ(readFile("KAVIX.CFG"), bytes);
}

TEST_F(TempDirTest, UnwritableListIsTheFatalIoError) {
  // A directory at the list's path makes writing impossible; the failure must surface as
  // ProgramExit with a nonzero status.
  fs::create_directories("KAVIX.CFG");  // a directory where the file should be
  fillSlot(1, "X", {1});
  try {
    const int d = appendNextDestination(testRun().destinations, 0);
    FAIL() << "no fatal error; the entry went to slot " << d;
  } catch (const ProgramExit& e) {
    EXPECT_NE(e.status, 0);
  }
}

TEST_F(TempDirTest, ReadsTheListWithTheTariffCountOfTheSettings) {
  fs::create_directories("fd");
  setenv("FD", (dir_ / "fd").c_str(), 1);
  // The file is written as lower-case kavix.cfg through a slash path, while the list path is built
  // with a backslash and upper case. The test expects the read to find it all the same.
  writeFile(dir_ / "fd" / "kavix.cfg", "%Some_BBS 1.50 30 60\r\n%Other 2 45 90");
  testRun().settings.tariffCount = 2;
  readDestinationList(testRun().destinations, testRun().settings);
  const DestinationList& list = testRun().destinations;
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.names[1], "Some BBS");
  EXPECT_DOUBLE_EQ(list.charges[2][1], 60);
  EXPECT_EQ(list.names[2], "Other");
  EXPECT_DOUBLE_EQ(list.charges[2][2], 90);
  testRun().settings.tariffCount = 1;
  // Rereading with one tariff clears row 2, so the unread third figures "60" and "90" leave no
  // trace.
  readDestinationList(testRun().destinations, testRun().settings);
  EXPECT_DOUBLE_EQ(testRun().destinations.charges[1][1], 30);
  EXPECT_DOUBLE_EQ(testRun().destinations.charges[2][1], 0);
  EXPECT_DOUBLE_EQ(testRun().destinations.charges[1][2], 45);  // "60" and "90" are ignored
}

TEST_F(TempDirTest, MissingListIsCreatedAndReadsEmpty) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    fs::remove("KAVIX.CFG");
    testRun().settings.english = english;
    // A stale entry is read in first to show that a missing file empties the list.
    readDestinationListFrom(testRun().destinations, "%Stale 1\r\n", 0);
    readDestinationList(testRun().destinations, testRun().settings);
    // The missing file is created in the current directory, as FD is unset, in both languages.
    EXPECT_TRUE(fs::exists("KAVIX.CFG"));
    EXPECT_EQ(testRun().destinations.count, 0);
  }
}

TEST_F(TempDirTest, UnreadableListIsTheFatalIoError) {
  // A directory blocks both reading and creating the file, so the error must be fatal.
  fs::create_directories("KAVIX.CFG");  // cannot be read, and cannot be created either
  try {
    readDestinationList(testRun().destinations, testRun().settings);
    FAIL() << "no fatal error";
  } catch (const ProgramExit& e) {
    EXPECT_NE(e.status, 0);
  }
}

TEST_F(TempDirTest, EntriesPast140AreNamedByTheLimitWarningNotDrawnByTheRead) {
  struct Case {
    bool english;
    std::string message;
  };
  const std::vector<Case> cases = {
      {true, "Only the first 140 destinations of KAVIX.CFG are used."},
      {false, "Sólo se usan los 140 primeros destinos de KAVIX.CFG."_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english ? "English" : "Spanish");
    testRun().destinations = DestinationList{};
    // Console and video memory are reset so the row check below sees only what the read itself
    // draws.
    resetConsole();
    resetVideoMemory();
    testRun().settings.english = c.english;
    testRun().settings.tariffCount = 1;
    writeFile("KAVIX.CFG", manyEntries(145));
    readDestinationList(testRun().destinations, testRun().settings);
    EXPECT_EQ(testRun().destinations.count, 140);
    EXPECT_TRUE(testRun().destinations.entriesPastLimit);
    // The warning text depends only on the language and the overflow flag, not on the screen.
    EXPECT_EQ(listLimitWarning(testRun().destinations, testRun().settings), c.message);
    // The scan draws the warning where it stays; the read itself draws nothing.
    EXPECT_EQ(screenRowText(1), std::string(80, ' '));
  }
  // A list within the limit has no warning.
  writeFile("KAVIX.CFG", manyEntries(140));
  readDestinationList(testRun().destinations, testRun().settings);
  EXPECT_FALSE(testRun().destinations.entriesPastLimit);
  // A list of exactly 140 entries sets no flag and gives an empty warning.
  EXPECT_EQ(listLimitWarning(testRun().destinations, testRun().settings), "");
}

TEST_F(TempDirTest, NewEntryGoesToTheNextSlotAndIsFoundAfterTheReread) {
  testRun().settings.tariffCount = 2;
  writeFile("KAVIX.CFG", "%First 1 10 20\r\n");
  readDestinationList(testRun().destinations, testRun().settings);
  ASSERT_EQ(testRun().destinations.count, 1);
  testRun().destinations.charges[0][2] = 9;  // whatever stood in the slot goes
  // beginNextDestination reserves the next slot, stores the name in underscore form and zeroes its
  // charges; the count rises only when the entry is appended.
  const int slot = beginNextDestination(testRun().destinations, "Two Words");
  ASSERT_EQ(slot, 2);
  EXPECT_EQ(testRun().destinations.count, 1);
  EXPECT_EQ(testRun().destinations.names[2], "Two_Words");
  EXPECT_DOUBLE_EQ(testRun().destinations.charges[0][2], 0);
  testRun().destinations.charges[0][2] = 1.5;
  testRun().destinations.charges[1][2] = 30;
  testRun().destinations.charges[2][2] = 60;
  EXPECT_EQ(appendNextDestination(testRun().destinations, testRun().settings.tariffCount), 2);
  readDestinationList(testRun().destinations, testRun().settings);
  ASSERT_EQ(testRun().destinations.count, 2);
  EXPECT_EQ(findDestination(testRun().destinations, "TWO WORDS"), 2);
  // After the reread, the underscore in the stored name reads back as a space.
  EXPECT_EQ(testRun().destinations.names[2], "Two Words");
  EXPECT_DOUBLE_EQ(testRun().destinations.charges[2][2], 60);
  EXPECT_EQ(readFile("KAVIX.CFG"),
            "%First 1 10 20\r\n%Two_Words" + std::string(26, ' ') + " 1.50       30.00       60.00\r\n");

  // A long name is cut to 30 characters, and the next free slot is 3 because the count is now 2.
  EXPECT_EQ(beginNextDestination(testRun().destinations, std::string(40, 'L')), 3);
  EXPECT_EQ(testRun().destinations.names[3], std::string(30, 'L'));

  readDestinationListFrom(testRun().destinations, manyEntries(140), 1);
  // On a full list no slot is reserved and 0 is returned.
  EXPECT_EQ(beginNextDestination(testRun().destinations, "More"), 0);
}

TEST_F(TempDirTest, AHugeListIsReadInConstantMemory) {
  // A sparse file of 128 MiB of zero bytes (one endless token): read through a fixed buffer, it
  // leaves the resident size where it was; read whole it would take 128 MiB more.
  writeFile("KAVIX.CFG", "%First 1 2\r\n");
  // 1 << 27 bytes is 128 MiB. The resize pads the file with NUL bytes, which are ordinary
  // characters, so everything after the first entry is one endless token.
  fs::resize_file("KAVIX.CFG", std::uintmax_t{1} << 27);
  testRun().settings.tariffCount = 1;
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  readDestinationList(testRun().destinations, testRun().settings);
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(testRun().destinations.count, 1);
  EXPECT_EQ(findDestination(testRun().destinations, "First"), 1);
  // ru_maxrss is in kilobytes here, so the limit is 64 MiB, half the file's size.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes more resident after the read";
}

TEST(ListNameForm, StoresANameSoThatItReadsBackAsOneMatchingEntry) {
  struct Case {
    std::string name;
    std::string stored;
  };
  // Spaces become underscores; control bytes, ';', Ctrl-Z and DEL become '?'; underscore and '%'
  // stay. The stored name therefore stays a single token and never starts a comment or ends the
  // data.
  const std::vector<Case> cases = {
      {"Two Words", "Two_Words"},       {"Semi;Colon", "Semi?Colon"},   {"Zed\x1A" "BBS", "Zed?BBS"},
      {"Cr\rLf\n", "Cr?Lf?"},          {"Esc\x1B[1m\x07", "Esc?[1m?"}, {"Del\x7F", "Del?"},
      {"Under_Score", "Under_Score"},   {"%Pct", "%Pct"},             {"Tab\tx", "Tab?x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(listNameForm(c.name), c.stored);
    testRun().destinations = DestinationList{};
    // The converted name sits between two other entries, so a bad form would show up as a lost or
    // split neighbour.
    readDestinationListFrom(testRun().destinations, "%Other 1\r\n%" + listNameForm(c.name) + " 2\r\n%After 3\r\n", 0);
    ASSERT_EQ(testRun().destinations.count, 3);
    // The lookup by the unconverted name still finds the stored entry in slot 2.
    EXPECT_EQ(findDestination(testRun().destinations, c.name), 2);
    EXPECT_EQ(findDestination(testRun().destinations, "After"), 3);
  }
}

}  // namespace
}  // namespace kavix
