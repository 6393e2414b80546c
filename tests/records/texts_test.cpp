// The program's texts per language.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "records/texts.h"

namespace kavix {
namespace {

TEST(TextsTest, ShouldFillThePlacesInOrder) {
  struct Case {
    std::string_view pattern;
    std::initializer_list<std::string_view> values;
    std::string filled;
  };
  const Case cases[] = {
      {"Only the first {} destinations of {} are used.", {"140", "KAVIX.CFG"},
       "Only the first 140 destinations of KAVIX.CFG are used."},
      {"{}{}", {"a", "b"}, "ab"},
      {"no places", {"unused"}, "no places"},
      {"one {} and {}", {"value"}, "one value and {}"},  // a place past the values stays
      {"{} x", {"{}"}, "{} x"},                          // a value is not filled again
      {"", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fillText(c.pattern, c.values), c.filled) << c.pattern;
}

TEST(TextsTest, ShouldGiveTheTableOfTheLanguageAsked) {
  EXPECT_EQ(&textsFor(true), &englishTexts);
  EXPECT_EQ(&textsFor(false), &spanishTexts);
  EXPECT_EQ(textsFor(true).dayNames[2], "Wednesday");
  EXPECT_EQ(textsFor(false).dayNames[2], "Mi\x82rcoles");  // CP437 bytes
}

// The texts that stand in one column of a report keep the width the column was made for.
TEST(TextsTest, ShouldKeepTheWidthOfTheColumnsInBothLanguages) {
  for (const Texts* t : {&englishTexts, &spanishTexts}) {
    EXPECT_EQ(t->screenHeading.size(), 76u);
    EXPECT_EQ(t->reportHeading.size(), 77u);
    EXPECT_EQ(t->totalsLabel.size(), 42u);
    EXPECT_EQ(t->reportTotalCharge.size(), 34u);
    EXPECT_EQ(t->screenTotalCharge.size(), 33u);
    EXPECT_EQ(t->tariffWeekdays.size(), 68u);
    for (std::string_view item : t->configurationItems) EXPECT_EQ(item.size(), 21u) << item;
    for (std::string_view item : t->tariffsItems) EXPECT_EQ(item.size(), 19u) << item;
    for (std::string_view item : t->fileNamesItems) EXPECT_EQ(item.size(), 18u) << item;
  }
}

}  // namespace
}  // namespace kavix
