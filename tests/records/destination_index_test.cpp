// The destination list looked up by hash against the plain lookup (findDestination), which stays
// the definition: on tables of names that the lookup form makes one or keeps apart, duplicates,
// long names, and random lists with random and altered names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "records/destination_index.h"
#include "records/destination_list.h"
#include "support/program_state.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;

class DestinationIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { testRun().destinations = DestinationList{}; }
  void TearDown() override { testRun().destinations = DestinationList{}; }

  // The list in memory as `names` (slot 1 first), with their number as its count unless another
  // is given, and the index built from it.
  static constexpr int NamesCount = std::numeric_limits<int>::min();
  void useList(const std::vector<std::string>& names, int count = NamesCount) {
    DestinationList& list = testRun().destinations;
    for (std::size_t d = 0; d < names.size() && d < MaxDestinations; ++d) list.names[d + 1] = names[d];
    list.count = count != NamesCount ? count : static_cast<int>(std::min<std::size_t>(names.size(), MaxDestinations));
    buildDestinationIndex(*index, list);
  }

  // The index finds what findDestination finds, with the key made here and made by the lookup.
  void expectSameAnswer(const std::string& name) {
    const int plain = findDestination(testRun().destinations, name);
    ASSERT_EQ(findIndexedDestination(*index, name), plain) << "name \"" << name << "\"";
    ASSERT_EQ(findIndexedDestination(*index, name, destinationKey(name)), plain) << "name \"" << name << "\"";
  }

  std::unique_ptr<DestinationIndex> index = std::make_unique<DestinationIndex>();
};

TEST_F(DestinationIndexTest, FindsWhatThePlainLookupFindsOnATableOfNames) {
  const std::string long30(30, 'L');
  const std::string long64 = std::string(63, 'M') + "m";
  const std::string long65 = std::string(64, 'N') + "n";
  useList({"The Big BBS", "Sur Point", "Sur_Point", "CALLER BBS", "caller bbs", "Nodo\x01Uno", "Nodo;Dos", "a;b",
           "\x7F" "del", "", "Espa\xA4" "a BBS", "ESPA\xA5" "A BBS", long30, long64, long65, long65 + "x",
           "Tab\tName", "The Big BBS"});
  const struct {
    std::string name;
    int expected;
  } cases[] = {
      {"The Big BBS", 1},           // the first of two equal entries
      {"the big bbs", 1},           // a..z upper-cased
      {"THE_BIG_BBS", 1},           // "_" as a space
      {"The Big BBS ", 0},          // not the same length
      {"Sur Point", 2},             // "Sur_Point" (slot 3) has the same form: slot 2 first
      {"sur_point", 2},
      {"CALLER BBS", 4},
      {"Caller Bbs", 4},
      {"Nodo?Uno", 6},              // control bytes as "?"
      {"Nodo\x02Uno", 6},
      {"Nodo;Uno", 6},              // ";" as "?" too
      {"Nodo?Dos", 7},
      {"A?B", 8},
      {"?DEL", 9},
      {"", 10},
      {"espa\xA4" "a bbs", 11},     // accented letters are not upper-cased
      {"ESPA\xA4" "A BBS", 11},
      {"ESPA\xA5" "A BBS", 12},
      {long30, 13},
      {std::string(30, 'l'), 13},
      {long64, 14},
      {std::string(64, 'm'), 14},  // the longest name the index keeps
      {long65, 15},                // longer: looked up the plain way
      {std::string(65, 'n'), 15},
      {long65 + "X", 16},
      {"Tab\tName", 17},           // a tab is a control byte
      {"Tab?Name", 17},
      {"Tab Name", 0},
      {"Nobody", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findDestination(testRun().destinations, c.name), c.expected);
    expectSameAnswer(c.name);
  }
}

TEST_F(DestinationIndexTest, KeepsToTheCountAndTheTables) {
  std::vector<std::string> names;
  for (int d = 1; d <= MaxDestinations; ++d) names.push_back("System " + std::to_string(d));
  useList(names);
  for (const std::string& n : names) expectSameAnswer(n);
  // Entries past the count are not looked up, whatever their names.
  useList(names, 7);
  for (const std::string& n : names) expectSameAnswer(n);
  EXPECT_EQ(findIndexedDestination(*index, "System 8"), 0);
  // A count outside the tables.
  useList(names, MaxDestinations + 5);
  expectSameAnswer("System 140");
  useList(names, -3);
  expectSameAnswer("System 1");
  EXPECT_EQ(findIndexedDestination(*index, "System 1"), 0);
}

TEST_F(DestinationIndexTest, AnswersForTheListItWasBuiltFromUntilBuiltAgain) {
  useList({"Alpha", "Beta"});
  DestinationList& list = testRun().destinations;
  list.names[3] = "Gamma";
  list.count = 3;
  EXPECT_EQ(findIndexedDestination(*index, "Gamma"), 0);
  buildDestinationIndex(*index, list);
  EXPECT_EQ(findIndexedDestination(*index, "gamma"), 3);
  // A read that puts other names in the same slots.
  list.names[1] = "Delta";
  buildDestinationIndex(*index, list);
  expectSameAnswer("Alpha");
  expectSameAnswer("Delta");
}

// The index tells when the list has changed since it was built: a read, an entry begun, a count
// set by hand, a reset; nothing else changes it.
TEST_F(DestinationIndexTest, TellsWhetherItIsCurrent) {
  DestinationList& list = testRun().destinations;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"read", [] { (void)readDestinationListFrom(testRun().destinations, "%Alpha 1 2\r\n%Beta 1 2\r\n", 1); }},
      {"entry begun", [] { (void)beginNextDestination(testRun().destinations, "Gamma"); }},
      {"count set", [&list] { list.count = 1; }},
      {"reset", [] { testRun().destinations = DestinationList{}; }},
  };
  for (const auto& [what, change] : changes) {
    (void)readDestinationListFrom(testRun().destinations, "%Alpha 1 2\r\n%Beta 1 2\r\n", 1);
    buildDestinationIndex(*index, list);
    EXPECT_TRUE(destinationIndexCurrent(*index, list)) << what;
    (void)findIndexedDestination(*index, "Alpha");
    EXPECT_TRUE(destinationIndexCurrent(*index, list)) << what;
    change();
    EXPECT_FALSE(destinationIndexCurrent(*index, list)) << what;
  }
  DestinationList other;
  EXPECT_FALSE(destinationIndexCurrent(*index, other));
}

// A name's key holds its lookup form whatever its length (whole vectors, a last part of any
// length read in pieces) and whatever lies beside it in memory: a name in the middle of other
// bytes has the key of the same name standing alone, and is found as it.
TEST_F(DestinationIndexTest, AKeyIsTheLookupFormOfTheNameAloneAtEveryLength) {
  std::mt19937 rng(1992);
  auto rule = [](unsigned char c) {
    if (c == '_') return ' ';
    if (c < 32 || c == 127 || c == ';') return '?';
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return static_cast<char>(c);
  };
  for (std::size_t length = 0; length <= MaxIndexedNameLength; ++length) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", round " << round);
      std::string around(length + 64, ' ');
      for (char& c : around) c = static_cast<char>(rng() % 256);
      const std::string_view name(around.data() + 32, length);
      const std::string alone(name);
      std::string form;
      for (const char c : alone) form.push_back(rule(static_cast<unsigned char>(c)));
      const DestinationKey inside = destinationKey(name);
      const DestinationKey standing = destinationKey(alone);
      ASSERT_EQ(inside.form(), form);
      ASSERT_EQ(inside.hash, standing.hash);
      useList({"Other", alone});
      ASSERT_EQ(findIndexedDestination(*index, name, inside), findDestination(testRun().destinations, alone));
    }
  }
}

// Random lists of names made of the letters and bytes the lookup form folds together, looked up
// by their own names, by altered copies (case, "_" and space, control bytes, ";" and "?" swapped)
// and by random names: the two lookups agree on every one.
TEST_F(DestinationIndexTest, FindsWhatThePlainLookupFindsOnRandomLists) {
  std::mt19937 rng(19950105);
  // (With the bytes on both sides of each range the form changes: ` and { beside a..z, @ and [
  // beside A..Z, space and 0x7E, 0x80 and 0xFF.)
  const std::string alphabet = "aAbBzZ _;?\x01\x1F\x7F\xA4\xA5" "09/:.-`{@[~\x80\xFF";
  auto randomName = [&](std::size_t maxLength) {
    std::string name(rng() % (maxLength + 1), ' ');
    for (char& c : name) c = alphabet[rng() % alphabet.size()];
    return name;
  };
  auto altered = [&](std::string name) {
    for (char& c : name) {
      if (rng() % 3 != 0) continue;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      else if (c == '_') c = ' ';
      else if (c == ' ') c = '_';
      else if (c == ';') c = '\x05';
      else if (c == '?') c = ';';
      else if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    }
    return name;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> names;
    const int count = static_cast<int>(rng() % (MaxDestinations + 1));
    // Short names, so that many share a lookup form; now and then long ones.
    const std::size_t maxLength = round % 10 == 0 ? 80 : 1 + round % 6;
    for (int d = 0; d < count; ++d) names.push_back(randomName(maxLength));
    useList(names);
    for (const std::string& n : names) {
      expectSameAnswer(n);
      expectSameAnswer(altered(n));
    }
    for (int i = 0; i < 50; ++i) expectSameAnswer(randomName(maxLength));
  }
}

}  // namespace
}  // namespace kavix
