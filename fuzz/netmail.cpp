// Fuzz entry: the netmail writer's number fields. The input is lines (LF-separated): the first
// twelve are the message's number fields (times read, zones, nodes, cost, nets, points, reply to,
// next reply), the next one the file name a message is stored under, and every line after that
// the name of a file already standing in the mail directory. The message image is made, the next
// message name is found in the directory, and the message is stored there. A crash, a sanitizer
// report or any other exception is a finding, and so is an image past its size or without its
// closing zero, a stored file that differs from the image, or a file already there that changed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "reports/netmail_message.h"

namespace {

using namespace kavix;
namespace fs = std::filesystem;

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "netmail: %s\n", what.c_str());
  std::abort();
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    lines.emplace_back(text.substr(start, end - start));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

std::string readHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using std::filesystem::path;
  const std::vector<std::string> lines = splitLines(fuzz::asText(data, size));
  auto field = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string("0"); };

  NetmailMessage m;
  m.fromUser = "Kavix";
  m.toUser = "Sysop";
  m.subject = "Costs";
  m.dateTime = "15 Jun 25  12:00:00";
  std::string* numbers[] = {&m.timesRead, &m.destZone, &m.origZone, &m.destNode, &m.origNode,   &m.cost,
                            &m.destNet,   &m.origNet,  &m.destPoint, &m.origPoint, &m.replyTo, &m.nextReply};
  for (std::size_t i = 0; i < std::size(numbers); ++i) *numbers[i] = field(i);
  m.attribute = MessagePrivate | MessageLocal;
  m.lineCount = 3;
  m.lines[0] = "Calls: " + field(0);
  m.lines[2] = "Total: " + field(1);

  const std::string image = netmailImage(m, "Kavix");
  if (image.size() > MessageImageSize) finding("image of " + std::to_string(image.size()) + " bytes");
  if (image.size() < MessageHeaderSize + 1 || image.back() != '\0') finding("image without its closing zero");

  const std::string storedName = field(12);
  (void)followingMessageName(storedName);

  // The mail directory, holding the files the input names (names a directory cannot hold, and
  // more than eight of them, are left out).
  const path dir = fuzz::scratchDirectory() / "mail";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directory(dir);
  std::map<std::string, std::string> standing;
  for (std::size_t i = 13; i < lines.size() && standing.size() < 8; ++i) {
    const std::string& name = lines[i];
    if (name.empty() || name.size() > 64 || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
      continue;
    const std::string content = "standing " + std::to_string(i);
    std::ofstream(dir / name, std::ios::binary) << content;
    standing[name] = content;
  }

  int listError = -1;
  std::string name = nextMessageName("mail", &listError);
  if (listError != 0) finding("the mail directory cannot be read");
  std::string result;
  if (writeNetmailMessage(name, "Kavix", result, m)) {
    if (readHostFile(hostPath(name)) != image) finding("stored message " + name + " differs from its image");
  }
  for (const auto& [file, content] : standing)
    if (readHostFile(dir / file) != content) finding("file " + file + " in the mail directory changed");
  fs::remove_all(dir, ec);
  return 0;
}
