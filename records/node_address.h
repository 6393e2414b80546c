// FidoNet node addresses: "zone:net/node", optionally ".point" and "@domain", as KAVIX.INF holds
// the node's own address. Pure functions, no I/O.
#pragma once

#include <string>
#include <string_view>

namespace kavix {

// The largest zone, net, node or point: each is a 16-bit number in a stored message.
inline constexpr long MaxAddressNumber = 65535;

// An address; numbers as decimal texts without leading zeros.
struct NodeAddress {
  std::string zone;
  std::string net;
  std::string node;
  std::string point = "0";
  std::string domain;
};

// Reads an address (surrounding spaces ignored); false when the text is not one (a zone, net and
// node of 1 to 5 digits each are required, a point of 1 to 5 digits is optional), and `address`
// is left as it was.
bool parseNodeAddress(std::string_view text, NodeAddress& address);

// "zone:net/node", with ".point" when the point is not 0.
std::string addressText(const NodeAddress& address);

// Empty when every number of the address is within 0..65535; otherwise what is wrong with the
// first one that is not ("node 65536 is outside 0..65535").
std::string addressRangeFault(const NodeAddress& address);

}  // namespace kavix
