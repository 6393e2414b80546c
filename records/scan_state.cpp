/*
 * Operations on the scan's records: clamped access to the destination slots, bounded appends to
 * the in-place transfer records, saturating counters and byte sums, and the reset at a scan's
 * start. startScanRecords runs before a scan and reserves each text's maximum length, so later
 * assignments reuse that memory.
 */
#include "records/scan_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <limits>

namespace kavix {

namespace {

void initialSlot(DestinationTotals& slot) {
  slot = DestinationTotals{};
  // Reserved before the defaults are assigned, so each slot has room for its longest node, sysop
  // and mailer texts.
  slot.node.reserve(TotalsNodeLength);
  slot.sysop.reserve(TotalsSysopLength);
  slot.mailer.reserve(TotalsMailerLength);
  slot.node = DefaultTotalsNode;
  slot.sysop = DefaultTotalsSysop;
  slot.mailer = DefaultTotalsMailer;
}

}  // namespace

// checkedDestination sends any number outside 1..140, 0 included, to slot 0, so an unknown
// destination is never an out-of-range index.
DestinationTotals& destinationSlot(DestinationSlots& slots, int d) { return slots[checkedDestination(d)]; }
const DestinationTotals& destinationSlot(const DestinationSlots& slots, int d) {
  return slots[checkedDestination(d)];
}

std::uint8_t checkedDestination(int d) {
  return d >= 1 && d <= MaxDestinations ? static_cast<std::uint8_t>(d) : 0;
}

void TransferRecordText::appendFill(char c, std::size_t count) {
  // Never past 45: with 40 characters held and count 10, five are written and the record is
  // complete.
  const std::size_t n = std::min(count, TransferRecordLength - size);
  std::memset(text + size, c, n);
  size = static_cast<std::uint8_t>(size + n);
}

void TransferRecordText::append(std::string_view value) {
  const std::size_t n = std::min(value.size(), TransferRecordLength - size);
  if (n == 0) return;  // an empty view may have no data at all
  std::memcpy(text + size, value.data(), n);
  size = static_cast<std::uint8_t>(size + n);
}

void assignTextAnew(std::string& target, std::string_view value) { target.assign(value); }

void addBytes(std::int32_t& total, std::int32_t amount) {
  // Taken in 64 bits, where two 32-bit values cannot overflow, then clamped back to the 32-bit
  // range.
  const std::int64_t sum = std::int64_t{total} + amount;
  if (sum > std::numeric_limits<std::int32_t>::max()) total = std::numeric_limits<std::int32_t>::max();
  else if (sum < std::numeric_limits<std::int32_t>::min()) total = std::numeric_limits<std::int32_t>::min();
  else total = static_cast<std::int32_t>(sum);
}

void addBytes(std::int64_t& total, std::int64_t amount) {
  // Checked before adding, since a 64-bit sum has no wider type to overflow into.
  if (amount > 0 && total > std::numeric_limits<std::int64_t>::max() - amount) total = std::numeric_limits<std::int64_t>::max();
  else if (amount < 0 && total < std::numeric_limits<std::int64_t>::min() - amount) total = std::numeric_limits<std::int64_t>::min();
  else total += amount;
}

void countOne(std::uint32_t& count) {
  if (count < UINT32_MAX) ++count;
}

void startScanRecords(CallRecord& call, SessionState& session, DestinationSlots& slots) {
  call = CallRecord{};
  call.dateTime.reserve(DateTimeLength);
  call.remoteNode.reserve(RemoteNodeLength);
  call.remoteName.reserve(RemoteNameLength);
  call.duration.reserve(DurationLength);

  session = SessionState{};
  session.weekdayText.reserve(WeekdayTextLength);
  session.dateText.reserve(DateTextLength);
  session.sysopName = DefaultSysopName;
  session.mailerName = DefaultMailerName;

  for (DestinationTotals& slot : slots) initialSlot(slot);
}

}  // namespace kavix
