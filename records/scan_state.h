// The scan's records: the call or session being assembled (CallRecord), the scan's state between
// log lines (SessionState) and the per-destination figures gathered while the log is read
// (DestinationTotals, slots 0..140, which the scan's totals keep for the call lists).
//
// The scan owns them: the call record and the session state are parts of the scan object
// (logscan/log_scan.h), the figures of every destination part of the scan's totals, which the
// call lists read after the scan. costCall and the report body read and update them through the
// operations named in their headers; everything else only reads them.
//
// Every text field has a maximum length; a longer value is cut to it silently. The text fields
// keep their capacity from line to line, so assembling sessions allocates no memory per line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records/calendar_date.h"
#include "records/destination_list.h"

namespace kavix {

inline constexpr int DestinationSlotCount = MaxDestinations + 1;  // slots 0..140

// Maximum lengths of the records' texts.
inline constexpr std::size_t DateTimeLength = 15;      // "02 Jan 10:00:05"
inline constexpr std::size_t RemoteNodeLength = 25;
inline constexpr std::size_t RemoteNameLength = 25;
inline constexpr std::size_t DurationLength = 5;       // "01:15"
inline constexpr std::size_t WeekdayTextLength = 3;
inline constexpr std::size_t DateTextLength = 6;
inline constexpr std::size_t SysopNameLength = 255;
inline constexpr std::size_t MailerNameLength = 36;
inline constexpr std::size_t TransferRecordLength = 45;
inline constexpr std::size_t TotalsNodeLength = 30;
inline constexpr std::size_t TotalsSysopLength = 19;
inline constexpr std::size_t TotalsMailerLength = 36;

// The call or session being assembled; overwritten by each new session.
struct CallRecord {
  // headerDate of the last date header followed by lineTime of the line that opened the session
  // ("02 Jan 10:00:05"); a failure line replaces it by the date, a space and its own clock.
  std::string dateTime;
  std::string remoteNode;  // net/node text, printed in the report's System column
  std::string remoteName;  // system name, the key of the destination lookup
  // Destination number 1..140 in the destination list; 0 when unknown.
  std::uint8_t destination = 0;
  std::string duration;    // minutes ":" seconds
  // Bytes of the call's transfers, summed in 64 bits.
  std::int64_t bytesSent = 0;
  std::int64_t bytesReceived = 0;
  // DOS packed date-time of the call or session: set by a "Calling" line, a failure line and the
  // remote identification line that begins an inbound session; never lower than the one before
  // it in the log (the scan's stamp rule). 1 at program start and at the start of every scan.
  std::int32_t callStamp = 1;
  // The call's date: day, month and year together, from the one date header the call belongs to
  // (set with callStamp, before the stamp rule may raise the stamp), as the monthly bill and the
  // export show it, with the weekday of that header. All 0 when not known (program start).
  CalendarDate date{0, 0, 0, 0};
};

// A text of at most N characters kept in place; assigning cuts it to N.
template <std::size_t N>
struct FixedText {
  static_assert(N <= 255);
  char text[N];
  std::uint8_t size = 0;

  FixedText& operator=(std::string_view value) {
    size = static_cast<std::uint8_t>(value.size() < N ? value.size() : N);
    if (size != 0) std::memcpy(text, value.data(), size);  // an empty view may have no data at all
    return *this;
  }
  std::string_view view() const { return {text, size}; }
  operator std::string_view() const { return view(); }
};

// A transfer record being built: at most 45 characters, in place (no allocation per transfer).
struct TransferRecordText {
  char text[TransferRecordLength];
  std::uint8_t size = 0;

  void clear() { size = 0; }
  bool complete() const { return size == TransferRecordLength; }
  std::string_view view() const { return {text, size}; }
  // Appends `count` copies of `c`, as many as fit.
  void appendFill(char c, std::size_t count);
  // Appends `value`, as much of it as fits.
  void append(std::string_view value);
};

// What the current line of a detail block did; decides where the block ends.
enum class LineMark { None, HandBack, KeepOpen, Closed, InboundEnd };

struct SessionState {
  std::string weekdayText;  // headerWeekday of the last date header ("Mon")
  std::string dateText;     // headerDate of the last date header ("02 Jan")
  // Weekday number of the last costed call (1..7; 0 before any): kept when the header's weekday
  // text is not a weekday name.
  int weekday = 0;
  bool active = false;         // an outbound call has started and no detail block since
  bool inbound = false;        // the current session is inbound (remote identification lines)
  bool inBlock = false;        // reading a detail block; cleared at every top-level line
  bool chargePending = false;  // a duration was taken and the call is not costed yet
  bool sentSeen = false;       // a sent / received transfer line since the last costed call
  bool receivedSeen = false;
  bool lastSent = false;       // direction of the latest transfer line
  bool lastReceived = false;
  bool cpsForm = false;        // the latest transfer line carried its own size and speed
  std::int32_t lastBytes = 0;  // byte figure read last from a transfer or efficiency line
  FixedText<SysopNameLength> sysopName;    // remote sysop of the current block; "sysOp" until read
  FixedText<MailerNameLength> mailerName;  // remote mailer; "Mailer" until read
  TransferRecordText inboundRecord;  // transfer records being built (45 characters when complete)
  TransferRecordText outboundRecord;
  LineMark lineMark = LineMark::None;
};

inline constexpr char DefaultTotalsNode[] = "Net/Node";
inline constexpr char DefaultTotalsSysop[] = "Sysop";
inline constexpr char DefaultTotalsMailer[] = "Mailer";
inline constexpr char DefaultSysopName[] = "sysOp";
inline constexpr char DefaultMailerName[] = "Mailer";

// Per-destination figures of one scan.
struct DestinationTotals {
  std::string node = DefaultTotalsNode;      // until a call or session sets it (30)
  std::string sysop = DefaultTotalsSysop;    // until a block sets it (19)
  std::string mailer = DefaultTotalsMailer;  // until a block sets it (36)
  // Counted in 32 bits, so that the call lists of a large log show the true counts (they stop at
  // the largest value instead of wrapping).
  std::uint32_t costedCalls = 0;      // costed calls (slot 0: to unknown systems)
  std::uint32_t inboundSessions = 0;  // inbound sessions counted
  double chargeTotal = 0;
  double outBytesTimesCps = 0;  // outbound transfers: sum of bytes x CPS, and of bytes
  double outBytes = 0;
  double inBytesTimesCps = 0;   // inbound transfers: the same
  double inBytes = 0;
};

// The figures of every destination, slots 0..140.
using DestinationSlots = std::array<DestinationTotals, DestinationSlotCount>;

// Slot d of the figures; a number outside 0..140 gives slot 0.
DestinationTotals& destinationSlot(DestinationSlots& slots, int d);
const DestinationTotals& destinationSlot(const DestinationSlots& slots, int d);

// A destination number as the scan keeps it: d when it is 1..140, else 0 (unknown).
std::uint8_t checkedDestination(int d);

// `target` := `value` cut to `maxLength`, reusing the target's memory.
// (Inline: most of the scan's assignments give a text the value it holds already, which is
// looked at here; assignTextAnew copies.)
void assignTextAnew(std::string& target, std::string_view value);

// The `n` bytes at `a` and at `b` are the same. A text of 4 to 16 bytes (a node, a date, most
// names) is compared as two words that overlap in its middle, without a call.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 4 && n <= 16) {
    if (n >= 8) {
      std::uint64_t a1, a2, b1, b2;
      std::memcpy(&a1, a, 8), std::memcpy(&a2, a + n - 8, 8);
      std::memcpy(&b1, b, 8), std::memcpy(&b2, b + n - 8, 8);
      return ((a1 ^ b1) | (a2 ^ b2)) == 0;
    }
    std::uint32_t a1, a2, b1, b2;
    std::memcpy(&a1, a, 4), std::memcpy(&a2, a + n - 4, 4);
    std::memcpy(&b1, b, 4), std::memcpy(&b2, b + n - 4, 4);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  return n == 0 || std::memcmp(a, b, n) == 0;
}

inline void assignText(std::string& target, std::string_view value, std::size_t maxLength) {
  if (value.size() > maxLength) value = value.substr(0, maxLength);
  if (target.size() == value.size() && sameBytes(target.data(), value.data(), value.size())) return;
  assignTextAnew(target, value);
}

// Adds to a 32-bit byte figure, stopping at the largest and smallest values instead of wrapping.
void addBytes(std::int32_t& total, std::int32_t amount);
// The same for a 64-bit sum of bytes.
void addBytes(std::int64_t& total, std::int64_t amount);

// Adds one to a count, which stops at its largest value.
void countOne(std::uint32_t& count);

// Start of a scan: the call record and the session state back to their first values (callStamp
// 1, no date header read yet), every slot of the figures, slot 0 included, to its initial
// values, and room reserved in every text so that the scan itself allocates nothing.
void startScanRecords(CallRecord& call, SessionState& session, DestinationSlots& slots);

}  // namespace kavix
