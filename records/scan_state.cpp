#include "records/scan_state.h"

#include <cstdint>

#include <limits>

namespace kavix {

namespace {

CallRecord theCall;
SessionState theSession;
std::array<DestinationTotals, DestinationSlotCount> theTotals;

void initialSlot(DestinationTotals& slot) {
  slot = DestinationTotals{};
  slot.node.reserve(TotalsNodeLength);
  slot.sysop.reserve(TotalsSysopLength);
  slot.mailer.reserve(TotalsMailerLength);
  slot.node = DefaultTotalsNode;
  slot.sysop = DefaultTotalsSysop;
  slot.mailer = DefaultTotalsMailer;
}

struct InitialTotals {
  InitialTotals() {
    for (DestinationTotals& slot : theTotals) initialSlot(slot);
  }
} initialTotals;

}  // namespace

CallRecord& callRecord() { return theCall; }
SessionState& sessionState() { return theSession; }
std::array<DestinationTotals, DestinationSlotCount>& destinationTotals() { return theTotals; }

DestinationTotals& destinationSlot(int d) { return theTotals[checkedDestination(d)]; }

std::uint8_t checkedDestination(int d) {
  return d >= 1 && d <= MaxDestinations ? static_cast<std::uint8_t>(d) : 0;
}

void assignText(std::string& target, std::string_view value, std::size_t maxLength) {
  target.assign(value.substr(0, maxLength));
}

void addBytes(std::int32_t& total, std::int32_t amount) {
  const std::int64_t sum = std::int64_t{total} + amount;
  if (sum > std::numeric_limits<std::int32_t>::max()) total = std::numeric_limits<std::int32_t>::max();
  else if (sum < std::numeric_limits<std::int32_t>::min()) total = std::numeric_limits<std::int32_t>::min();
  else total = static_cast<std::int32_t>(sum);
}

void addBytes(std::int64_t& total, std::int64_t amount) {
  if (amount > 0 && total > std::numeric_limits<std::int64_t>::max() - amount) total = std::numeric_limits<std::int64_t>::max();
  else if (amount < 0 && total < std::numeric_limits<std::int64_t>::min() - amount) total = std::numeric_limits<std::int64_t>::min();
  else total += amount;
}

void countOne(std::uint32_t& count) {
  if (count < UINT32_MAX) ++count;
}

void startScanRecords() {
  theCall = CallRecord{};
  theCall.dateTime.reserve(DateTimeLength);
  theCall.remoteNode.reserve(RemoteNodeLength);
  theCall.remoteName.reserve(RemoteNameLength);
  theCall.duration.reserve(DurationLength);

  theSession = SessionState{};
  theSession.weekdayText.reserve(WeekdayTextLength);
  theSession.dateText.reserve(DateTextLength);
  theSession.sysopName.reserve(SysopNameLength);
  theSession.mailerName.reserve(MailerNameLength);
  theSession.inboundRecord.reserve(TransferRecordLength);
  theSession.outboundRecord.reserve(TransferRecordLength);
  theSession.sysopName = DefaultSysopName;
  theSession.mailerName = DefaultMailerName;

  for (DestinationTotals& slot : theTotals) initialSlot(slot);
}

void resetScanRecords() { startScanRecords(); }

}  // namespace kavix
