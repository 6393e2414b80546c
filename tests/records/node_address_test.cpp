// FidoNet node addresses: the numbers a stored message can hold.
#include "records/node_address.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavix {
namespace {

TEST(NodeAddress, EveryNumberFitsSixteenBits) {
  struct Case {
    const char* text;
    const char* fault;  // "" when the address is usable
  };
  const std::vector<Case> cases = {
      {"2:343/41", ""},
      {"0:0/0", ""},
      {"65535:65535/65535.65535@fidonet", ""},
      {"2:343/65536", "node 65536 is outside 0..65535"},
      {"2:343/99999", "node 99999 is outside 0..65535"},
      {"65536:343/41", "zone 65536 is outside 0..65535"},
      {"2:70000/41", "net 70000 is outside 0..65535"},
      {"2:343/41.65536", "point 65536 is outside 0..65535"},
      // The first number that does not fit is named.
      {"70000:70000/70000", "zone 70000 is outside 0..65535"},
      {"00002:0343/65535", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NodeAddress a;
    ASSERT_TRUE(parseNodeAddress(c.text, a));
    EXPECT_EQ(addressRangeFault(a), c.fault);
  }
}

}  // namespace
}  // namespace kavix
