/*
 * Parses, prints and range-checks FidoNet node addresses. parseNodeAddress trims spaces and walks
 * the text with takeDigits, requiring ':' after the zone and '/' after the net, then accepting an
 * optional '.point' and an optional non-empty '@domain'. addressText prints the numbers without
 * the domain, and addressRangeFault checks the numbers, which five digits let reach 99999.
 */
#include "records/node_address.h"

#include <cctype>
#include <cstdlib>

#include "records/text_helpers.h"

namespace kavix {

namespace {

// 1 to 5 digits from `at`; the position after them, or npos.
std::size_t takeDigits(std::string_view text, std::size_t at, std::string& digits) {
  std::size_t end = at;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  // No digit, or a sixth digit, rejects the part, so "123456" fails instead of being cut.
  if (end == at || end - at > 5) return std::string_view::npos;
  digits = std::string(text.substr(at, end - at));
  return end;
}

}  // namespace

bool parseNodeAddress(std::string_view text, NodeAddress& address) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Built in a copy so that a failed parse leaves the caller's address untouched.
  NodeAddress a;
  std::size_t at = takeDigits(text, 0, a.zone);
  if (at == std::string_view::npos || at >= text.size() || text[at] != ':') return false;
  at = takeDigits(text, at + 1, a.net);
  if (at == std::string_view::npos || at >= text.size() || text[at] != '/') return false;
  at = takeDigits(text, at + 1, a.node);
  if (at == std::string_view::npos) return false;
  if (at < text.size() && text[at] == '.') {
    at = takeDigits(text, at + 1, a.point);
    if (at == std::string_view::npos) return false;
  }
  if (at < text.size()) {
    // Anything after the node or point other than '@' and at least one more character fails, so
    // "2:5020/12x" and "2:5020/12@" are both rejected.
    if (text[at] != '@' || at + 1 == text.size()) return false;
    a.domain = std::string(text.substr(at + 1));
  }
  // Leading zeros would make equal numbers differ as texts.
  for (std::string* n : {&a.zone, &a.net, &a.node, &a.point}) *n = decimalText(parseDecimal(*n));
  address = a;
  return true;
}

std::string addressText(const NodeAddress& a) {
  std::string text = a.zone + ":" + a.net + "/" + a.node;
  if (a.point != "0") text += "." + a.point;
  return text;
}

std::string addressRangeFault(const NodeAddress& a) {
  const struct {
    const char* name;
    const std::string& value;
  } numbers[] = {{"zone", a.zone}, {"net", a.net}, {"node", a.node}, {"point", a.point}};
  for (const auto& n : numbers) {
    if (std::strtol(n.value.c_str(), nullptr, 10) > MaxAddressNumber)
      return std::string(n.name) + " " + n.value + " is outside 0.." + std::to_string(MaxAddressNumber);
  }
  return {};
}

}  // namespace kavix
