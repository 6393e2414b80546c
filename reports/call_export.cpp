#include "reports/call_export.h"


#include "platform/pc/cp437.h"
#include "platform/pc/dos_files.h"
#include "records/text_writer.h"
#include "records/texts.h"
#include "reports/call_export_row.h"

namespace kavix {

namespace {

// A first character that a spreadsheet would read as the start of a formula.
bool startsFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

void appendNumber(std::string& out, std::int64_t value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* at = end;
  // Negative figures are taken digit by digit as negative numbers, so the smallest one fits too.
  const bool negative = value < 0;
  do {
    const int digit = static_cast<int>(value % 10);
    *--at = static_cast<char>('0' + (negative ? -digit : digit));
    value /= 10;
  } while (value != 0);
  if (negative) *--at = '-';
  out.append(at, static_cast<std::size_t>(end - at));
}

void appendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

void appendTextField(std::string& out, std::string_view cp437Text) {
  out.push_back('"');
  if (startsFormula(cp437Text)) out.push_back('\'');
  for (unsigned char c : cp437Text) {
    if (c < 0x80 && c >= 0x20 && c != 0x7F) {
      out.push_back(static_cast<char>(c));
      if (c == '"') out.push_back('"');
    } else if (c == 0xFF) {
      // The screen shows the no-break space as a plain space; the data keep what the byte is.
      appendUtf8(out, U'\u00A0');
    } else {
      appendUtf8(out, cp437ToUnicode[c]);
    }
  }
  out.push_back('"');
}

}  // namespace

std::string callExportName(std::string_view costsReportName) {
  const std::size_t start = costsReportName.find_last_of("\\/:");
  const std::size_t nameStart = start == std::string_view::npos ? 0 : start + 1;
  const std::size_t dot = costsReportName.find_last_of('.');
  const std::size_t stem = dot == std::string_view::npos || dot < nameStart ? costsReportName.size() : dot;
  return std::string(costsReportName.substr(0, stem)) + ".CSV";
}

std::string_view callExportHeader(bool english) {
  return textsFor(english).exportHeader;
}

std::string csvTextField(std::string_view cp437Text) {
  std::string out;
  appendTextField(out, cp437Text);
  return out;
}

void buildCallExportRow(std::string& row, const CostedCall& call) {
  row.clear();
  appendNumber(row, call.date.year);
  row.push_back('-');
  appendTwoDigits(row, call.date.month);
  row.push_back('-');
  appendTwoDigits(row, call.date.day);
  row.push_back('T');
  appendTwoDigits(row, call.hour);
  row.push_back(':');
  appendTwoDigits(row, call.minute);
  row.push_back(':');
  appendTwoDigits(row, call.second);
  row.push_back(',');
  appendTextField(row, call.node);
  row.push_back(',');
  appendTextField(row, call.name);
  row.push_back(',');
  appendNumber(row, call.destination);
  row.push_back(',');
  appendNumber(row, call.bytesSent);
  row.push_back(',');
  appendNumber(row, call.bytesReceived);
  row.push_back(',');
  appendNumber(row, call.seconds);
  row.push_back(',');
  appendNumber(row, call.tariff);
  row.push_back(',');
  const std::int64_t cents = moneyCents(call.charge);
  appendNumber(row, cents / 100);
  row.push_back('.');
  appendTwoDigits(row, static_cast<int>(cents % 100));
}

namespace {

// The rows in the buffer handed to the file (checked).
void handOnRows(CallExport& out) {
  if (out.filled == 0) return;
  out.file.write(out.buffer, out.filled);
  out.filled = 0;
}

}  // namespace

void openCallExport(CallExport& out, std::string_view dosPath, bool english) {
  // A file still open is dropped, with the rows not yet handed on: it never takes the export's
  // name.
  out.open = false;
  out.filled = 0;
  out.file = DosFile{};
  out.file.open(dosPath, DosFile::Mode::Replace);
  out.open = true;
  out.file.write(callExportHeader(english));
  out.file.write("\r\n");
}

void addToCallExport(CallExport& out, const CostedCall& call) {
  if (!out.open) return;
  const std::size_t room = callExportRowRoom(call) + 2;
  if (room > sizeof out.buffer - out.filled) handOnRows(out);
  if (room > sizeof out.buffer) {
    // (No row the scan makes is this long: its texts are cut to 25 characters.)
    std::string longRow;
    buildCallExportRow(longRow, call);
    longRow += "\r\n";
    out.file.write(longRow);
    return;
  }
  // The row written straight into the buffer.
  TextWriter text(out.buffer + out.filled, room);
  writeCallExportRow(text, call);
  writeText(text, "\r\n");
  out.filled += text.size;
}

void closeCallExport(CallExport& out) {
  if (!out.open) return;
  out.open = false;
  handOnRows(out);
  out.file.close();
}

}  // namespace kavix
