// The layout of the history files (KAVIXo.HIS, KAVIXi.HIS): their names and their fixed slots.
// Each slot is a length byte and the text of one record (slot 1: the resume record; slots 2
// onward: the transfer records of 45 characters). logscan/scan_history.h writes them;
// reports/call_lists.h reads them back.
#pragma once

namespace kavix {

inline constexpr int HistorySlotSize = 46;
inline constexpr int HistoryTextSize = 45;
inline constexpr char InboundHistoryName[] = "KAVIXi.HIS";
inline constexpr char OutboundHistoryName[] = "KAVIXo.HIS";

}  // namespace kavix
