#include "reports/netmail_message.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/pc/dos_directory.h"
#include "platform/pc/dos_files.h"
#include "records/text_helpers.h"

namespace kavix {

namespace {

constexpr char Kludge = '\x01';
constexpr std::string_view LineEnd = "\r\n";
// Names tried after a clash before giving up (a clash comes only from another writer, or an entry
// that is no ordinary file standing at the next number).
constexpr int MaxNameTries = 1000;

// A text field: the text cut to the range and zero bytes after it.
void putText(std::string& image, std::size_t at, std::size_t size, std::string_view text) {
  const std::string_view cut = text.substr(0, std::min(text.size(), size));
  std::copy(cut.begin(), cut.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(at + cut.size()), size - cut.size(), '\0');
}

void putWord(std::string& image, std::size_t at, std::uint16_t value) {
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8);
}

// A number field: its first 5 characters as a decimal number, modulo 65536.
void putNumber(std::string& image, std::size_t at, std::string_view text) {
  putWord(image, at, static_cast<std::uint16_t>(parseDecimal(text.substr(0, std::min<std::size_t>(text.size(), 5)))));
}

std::string cut5(std::string_view text) { return std::string(text.substr(0, std::min<std::size_t>(text.size(), 5))); }

std::string kludgeLine(std::string_view body) {
  std::string line(1, Kludge);
  line += body;
  line += LineEnd;
  return line;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Splits a file name into its directory (up to and with the last separator), base and extension
// (from the last dot of the name on; empty without one).
void splitName(std::string_view name, std::string_view& dir, std::string_view& base, std::string_view& ext) {
  std::size_t start = 0;
  for (std::size_t i = name.size(); i > 0; --i) {
    if (isSeparator(name[i - 1])) {
      start = i;
      break;
    }
  }
  dir = name.substr(0, start);
  const std::string_view file = name.substr(start);
  const std::size_t dot = file.rfind('.');
  base = dot == std::string_view::npos ? file : file.substr(0, dot);
  ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

// The number of a message file's base name: its decimal value (0 when it is not a number). Plain
// digits are read past 32 bits, as numbers after 2147483647 are written that way.
std::int64_t messageNumber(std::string_view base) {
  if (!base.empty() && base.size() <= 18 &&
      std::all_of(base.begin(), base.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::stoll(std::string(base));
  return parseDecimal(base);
}

}  // namespace

std::string netmailImage(const NetmailMessage& m, std::string_view pid) {
  std::string image(MessageHeaderSize, '\0');
  putText(image, 0, 36, m.fromUser);
  putText(image, 36, 36, m.toUser);
  putText(image, 72, 72, m.subject);
  putText(image, 144, 20, m.dateTime);
  putNumber(image, 164, m.timesRead);
  putNumber(image, 166, m.destNode);
  putNumber(image, 168, m.origNode);
  putNumber(image, 170, m.cost);
  putNumber(image, 172, m.origNet);
  putNumber(image, 174, m.destNet);
  putText(image, 176, 8, m.fill);
  putNumber(image, 184, m.replyTo);
  putWord(image, 186, m.attribute);
  putNumber(image, 188, m.nextReply);

  const std::string destPoint = cut5(m.destPoint);
  const std::string origPoint = cut5(m.origPoint);
  const std::string destZone = cut5(m.destZone);
  const std::string origZone = cut5(m.origZone);
  if (destPoint != "0") image += kludgeLine("TOPT " + destPoint);
  if (origPoint != "0") image += kludgeLine("FMPT " + origPoint);
  if (destZone != origZone) {
    image += kludgeLine("INTL " + destZone + ":" + cut5(m.destNet) + "/" + cut5(m.destNode) + " " + origZone + ":" +
                        cut5(m.origNet) + "/" + cut5(m.origNode));
  }

  std::string closing = kludgeLine("PID: " + cutText(pid));
  closing += '\0';
  // Text lines are kept while the whole message, closing lines included, stays within the image.
  const int count = std::min<int>(m.lineCount, MaxMessageLines);
  for (int i = 0; i < count; ++i) {
    const std::string_view text = std::string_view(m.lines[static_cast<std::size_t>(i)]).substr(
        0, std::min(m.lines[static_cast<std::size_t>(i)].size(), MaxMessageLineLength));
    if (text.empty()) continue;
    if (image.size() + text.size() + LineEnd.size() + closing.size() > MessageImageSize) break;
    image += text;
    image += LineEnd;
  }
  image += closing;
  return image;
}

std::string nextMessageName(std::string_view dir, int* listError) {
  std::string prefix(dir);
  if (!prefix.empty() && !isSeparator(prefix.back())) prefix += '\\';
  std::vector<std::string> names;
  const int err = listDirectoryFiles(prefix, names);
  if (listError) *listError = err;
  std::int64_t highest = 1;
  for (const std::string& name : names) {
    std::string_view d, base, ext;
    splitName(name, d, base, ext);
    if (upperAscii(ext) != ".MSG") continue;
    highest = std::max(highest, messageNumber(base));
  }
  return prefix + std::to_string(highest + 1) + MessageExtension;
}

std::string followingMessageName(std::string_view fileName) {
  std::string_view dir, base, ext;
  splitName(fileName, dir, base, ext);
  return std::string(dir) + std::to_string(messageNumber(base) + 1) + std::string(ext);
}

bool writeNetmailMessage(std::string& fileName, std::string_view pid, std::string& result,
                         const NetmailMessage& message) {
  const std::string image = netmailImage(message, pid);
  result.clear();
  for (int tries = 0; tries < MaxNameTries; ++tries) {
    const int err = storeNewFile(fileName, image);
    if (err == 0) return true;
    if (err != EEXIST) {
      result = hostPath(fileName) + ": " + std::strerror(err);
      return false;
    }
    fileName = followingMessageName(fileName);
  }
  result = hostPath(fileName) + ": no free message number";
  return false;
}

}  // namespace kavix
