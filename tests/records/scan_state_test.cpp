// The scan's records: assigning a text compares it with the one held first.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "records/scan_state.h"

namespace kavix {
namespace {

TEST(ScanState, SameBytesFindsADifferenceAtEveryPlaceOfEveryLength) {
  // Every length up to past the longest compared in words, a difference at each place.
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string a(n, 'x');
    std::string b = a;
    EXPECT_TRUE(sameBytes(a.data(), b.data(), n)) << n;
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = 'y';
      EXPECT_FALSE(sameBytes(a.data(), b.data(), n)) << n << " at " << i;
      b[i] = 'x';
    }
  }
}

TEST(ScanState, AssignTextCutsToTheMaximumAndTakesEveryNewValue) {
  struct Case {
    std::string before;
    std::string value;
    std::size_t maxLength;
    std::string after;
  };
  const Case cases[] = {
      {"", "Juan Perez", 19, "Juan Perez"},
      {"Juan Perez", "Juan Perez", 19, "Juan Perez"},
      {"Juan Perez", "Juan Peres", 19, "Juan Peres"},
      {"Juan Perez", "", 19, ""},
      {"", "", 19, ""},
      {"A very long sysop name indeed", "A very long sysop name indeed", 19, "A very long sysop n"},
      {"A very long sysop n", "A very long sysop name indeed", 19, "A very long sysop n"},
      {"A very long sysop x", "A very long sysop name indeed", 19, "A very long sysop n"},
      {"2:341/14", "2:341/15", 25, "2:341/15"},
      {"Sun", "Mon", 3, "Mon"},
  };
  for (const Case& c : cases) {
    std::string target = c.before;
    assignText(target, c.value, c.maxLength);
    EXPECT_EQ(target, c.after) << c.before << " <- " << c.value;
  }
}

}  // namespace
}  // namespace kavix
