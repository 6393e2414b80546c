// The one-pass classifier (logscan/line_form.h) compared with the recognisers and extractors of
// logscan/log_line.h on one line: every kind, every field, the transfer's file name for either
// keyword and form, and the duration, with every search for the stops this processor has. The
// classifier's test and its fuzz target share it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "logscan/line_form.h"
#include "logscan/log_line.h"

namespace kavix::linecheck {

struct KindCheck {
  LineKind kind;
  const char* name;
  bool (*reference)(std::string_view);
};

inline const KindCheck kindChecks[] = {
    {LineKind::DateHeader, "dateHeader", isDateHeader},
    {LineKind::OwnHeader, "ownHeader", isOwnHeader},
    {LineKind::CallStart, "callStart", isCallStart},
    {LineKind::Plus, "plus", isPlusLine},
    {LineKind::RemoteIdent, "remoteIdent", isRemoteIdent},
    {LineKind::ShortPlus, "shortPlus", isShortPlusLine},
    {LineKind::Failure, "failure", isFailurePlain},
    {LineKind::DetailStart, "detailStart", isDetailStart},
    {LineKind::Unable, "unable", isUnableLine},
    {LineKind::SummaryTo, "summaryTo", [](std::string_view l) { return isSummaryTo(l, LineLevel::TopLevel); }},
    {LineKind::BlockSummaryTo, "blockSummaryTo", [](std::string_view l) { return isSummaryTo(l, LineLevel::InBlock); }},
    {LineKind::SummaryFrom, "summaryFrom", [](std::string_view l) { return isSummaryFrom(l, LineLevel::TopLevel); }},
    {LineKind::BlockSummaryFrom, "blockSummaryFrom",
     [](std::string_view l) { return isSummaryFrom(l, LineLevel::InBlock); }},
    {LineKind::Progress, "progress", isProgressLine},
    {LineKind::Query, "query", isQueryLine},
    {LineKind::Transfer, "transfer", isTransferLine},
    {LineKind::SentTransfer, "sent", isSentTransfer},
    {LineKind::ReceivedTransfer, "received", isReceivedTransfer},
    {LineKind::CpsForm, "cpsForm", isCpsForm},
    {LineKind::Efficiency, "efficiency", isEfficiencyLine},
    {LineKind::Aka, "aka", isAkaLine},
    {LineKind::Sysop, "sysop", isSysopLine},
    {LineKind::Using, "using", isUsingLine},
    {LineKind::Skipped, "skipped", isSkippedLine},
};

struct FieldCheck {
  const char* name;
  std::string_view (*reference)(std::string_view);
  std::string_view (LineForm::*form)() const;
};

inline const FieldCheck fieldChecks[] = {
    {"lineTime", lineTime, &LineForm::lineTime},
    {"lineClock", lineClock, &LineForm::lineClock},
    {"lineMinuteSecond", lineMinuteSecond, &LineForm::lineMinuteSecond},
    {"headerWeekday", headerWeekday, &LineForm::headerWeekday},
    {"headerDate", headerDate, &LineForm::headerDate},
    // The date header's day, month and year as they stand: characters 17 to the end.
    {"headerDateAndYear", [](std::string_view l) { return characters(l, 17, static_cast<int>(l.size())); },
     &LineForm::headerDateAndYear},
    {"callingNode", callingNode, &LineForm::callingNode},
    {"commaName", commaName, &LineForm::commaName},
    {"identNode", identNode, &LineForm::identNode},
    {"identName", identName, &LineForm::identName},
    {"detailValue", detailValue, &LineForm::detailValue},
    {"transferBytes", transferBytes, &LineForm::transferBytes},
    {"transferCps", transferCps, &LineForm::transferCps},
    {"efficiencyBytes", efficiencyBytes, &LineForm::efficiencyBytes},
    {"efficiencyCps", efficiencyCps, &LineForm::efficiencyCps},
};

inline std::string shown(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b >= 127 || c == '\\' || c == '"') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Where the classifier (with the given search for its stops) and the reference differ on `line`,
// one per line of the text; empty when they agree on every kind, every field, the file name of
// each keyword and form, and the duration.
inline std::string differencesWith(std::string_view line, StopSearch how) {
  const LineForm f = classifyLine(line, how);
  std::string out;
  for (const KindCheck& k : kindChecks)
    if (f.is(k.kind) != k.reference(line))
      out += std::string(k.name) + ": classifier " + (f.is(k.kind) ? "yes" : "no") + "\n";
  for (const FieldCheck& c : fieldChecks) {
    const std::string_view mine = (f.*c.form)();
    const std::string_view theirs = c.reference(line);
    if (mine != theirs)
      out += std::string(c.name) + ": classifier " + shown(mine) + ", reference " + shown(theirs) + "\n";
  }
  for (const bool sent : {false, true}) {
    for (const bool cps : {false, true}) {
      char name[MaxTransferNameLength];
      const std::string_view mine(name, f.transferFileName(name, sent, cps));
      const std::string theirs = transferFileName(line, sent, cps);
      if (mine != theirs)
        out += std::string("transferFileName(") + (sent ? "Sent" : "Rcvd") + (cps ? ", CPS" : "") + "): classifier " +
               shown(mine) + ", reference " + shown(theirs) + "\n";
    }
  }
  char duration[MaxSummaryDurationLength];
  const std::string_view mine(duration, f.summaryDuration(duration));
  if (mine != summaryDuration(line))
    out += "summaryDuration: classifier " + shown(mine) + ", reference " + shown(summaryDuration(line)) + "\n";
  return out;
}

// Where two forms of the same line differ: kinds and the places of the fields; empty when alike.
inline std::string formDifferences(const LineForm& a, const LineForm& b) {
  struct Place {
    const char* name;
    int LineForm::*place;
  };
  static const Place places[] = {
      {"calling", &LineForm::calling},
      {"comma", &LineForm::comma},
      {"commaSpace", &LineForm::commaSpace},
      {"commaAfterCommaSpace", &LineForm::commaAfterCommaSpace},
      {"secondComma", &LineForm::secondComma},
      {"toSpace", &LineForm::toSpace},
      {"commaAfterTo", &LineForm::commaAfterTo},
      {"sent", &LineForm::sent},
      {"received", &LineForm::received},
      {"semicolonSpace", &LineForm::semicolonSpace},
      {"bytesComma", &LineForm::bytesComma},
      {"spaceCps", &LineForm::spaceCps},
      {"percentParen", &LineForm::percentParen},
      {"spaceBytes", &LineForm::spaceBytes},
      {"spaceBytesComma", &LineForm::spaceBytesComma},
      {"spaceCpsDot", &LineForm::spaceCpsDot},
  };
  std::string out;
  if (a.line != b.line) out += "line: " + shown(a.line) + " and " + shown(b.line) + "\n";
  if (a.kinds != b.kinds) out += "kinds: " + std::to_string(a.kinds) + " and " + std::to_string(b.kinds) + "\n";
  for (const Place& p : places)
    if (a.*p.place != b.*p.place)
      out += std::string(p.name) + ": " + std::to_string(a.*p.place) + " and " + std::to_string(b.*p.place) + "\n";
  return out;
}

// The line classified from the marks of runs it lies in (markBytes, classifyMarkedLine) with the
// given search: at the start of a run and further in (across a word of marks), after bytes that
// are stops, and before line ends, bytes that make a pair with the line's last one and stops. Where such a
// form differs from classifyLine's.
inline std::string markedDifferences(std::string_view line, StopSearch how) {
  const LineForm expected = classifyLine(line, how);
  std::string out;
  std::vector<std::uint64_t> stopWords, lineEndWords;
  for (const std::size_t offset : {std::size_t{0}, std::size_t{61}}) {
    for (const std::string_view after : {"\r\n", "o", ", +~"}) {
      std::string run(offset, ',');
      run += line;
      run += after;
      const std::size_t marked = run.size();
      run.append(MarkSlack, 'S');
      stopWords.assign(run.size() / 64 + 1, 0);
      lineEndWords.assign(run.size() / 64 + 1, 0);
      markBytes(run.data(), 0, marked, stopWords.data(), lineEndWords.data(), how);
      LineForm f;
      classifyMarkedLine(f, run.data(), offset, line.size(), stopWords.data());
      const std::string d = formDifferences(f, expected);
      if (!d.empty())
        out += "marked at " + std::to_string(offset) + " before " + shown(after) + ":\n" + d;
    }
  }
  return out;
}

// The searches this processor has: each must give the reference's answers.
inline std::vector<StopSearch> searches() {
  std::vector<StopSearch> all;
  for (StopSearch how : {StopSearch::Plain, StopSearch::Sse2, StopSearch::Ssse3, StopSearch::Avx2})
    if (stopSearchAvailable(how)) all.push_back(how);
  return all;
}

inline std::string differences(std::string_view line) {
  static const std::vector<StopSearch> available = searches();
  std::string out;
  for (const StopSearch how : available) {
    const std::string d = differencesWith(line, how) + markedDifferences(line, how);
    if (!d.empty()) out += "with search " + std::to_string(static_cast<int>(how)) + ":\n" + d;
  }
  return out;
}

}  // namespace kavix::linecheck
