// Fuzz entry: the key decoder over a terminal byte stream. The stream is decoded whole, and again
// the way the terminal delivers it, in pieces (the first byte gives the piece size), asking for
// more while a sequence is incomplete. Both ways must give the same keys, each decoded step must
// take at least one byte and no more than it was given, and "need more" must never be the answer
// when no more bytes will come.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_decoder.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavix;
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 8;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<std::uint16_t> whole = decodeKeys(stream);

  // In pieces: bytes arrive `piece` at a time; an incomplete sequence waits for the next piece,
  // and after the last one everything left is decoded as final.
  std::vector<std::uint16_t> pieced;
  std::string pending;
  std::size_t fed = 0;
  while (fed < stream.size() || !pending.empty()) {
    const bool final = fed >= stream.size();
    if (!final) {
      std::size_t n = std::min(piece, stream.size() - fed);
      // CR LF is one Enter only when both arrive together: a piece never splits them.
      if (fed + n < stream.size() && stream[fed + n - 1] == '\r' && stream[fed + n] == '\n') ++n;
      pending.append(stream.substr(fed, n));
      fed += n;
    }
    const bool last = fed >= stream.size();
    while (!pending.empty()) {
      const DecodedKey k = decodeKey(pending, last);
      if (k.status == KeyDecodeStatus::NeedMore) {
        if (last) finding("asks for more bytes after the last one");
        break;
      }
      if (k.length == 0) finding("a decoded step took no byte");
      if (k.length > pending.size()) finding("a decoded step took more bytes than it was given");
      if (k.status == KeyDecodeStatus::Key) pieced.push_back(k.key);
      pending.erase(0, k.length);
    }
  }
  // Pieces here never time out (the wait for the rest of a sequence always sees it come), so
  // both ways must agree.
  if (pieced != whole) finding("keys decoded in pieces differ from the keys of the whole stream");
  return 0;
}
