// Fuzz entry: the one-pass line classifier against the recognisers and extractors it stands for.
// The input is taken whole as one line (of any length), and cut at its line ends into the lines
// the log reader would hand over (CR LF and LF end a line, each cut to 255 characters). On every
// one of them the classifier, with each search for its stops that the processor has, must give
// every kind, every field, the transfer's file name and the duration that the reference gives.
// A difference is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/text_helpers.h"
#include "tests/support/line_form_check.h"

namespace {

void check(std::string_view line) {
  const std::string differences = kavix::linecheck::differences(line);
  if (differences.empty()) return;
  std::fprintf(stderr, "line form: the classifier differs from the reference on %s:\n%s",
               kavix::linecheck::shown(line).c_str(), differences.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input);
  std::size_t from = 0;
  while (from < input.size()) {
    std::size_t end = input.find('\n', from);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(from, end - from);
    if (line.size() > kavix::MaxTextLength) line = line.substr(0, kavix::MaxTextLength);
    else if (!line.empty() && line.back() == '\r' && end < input.size()) line.remove_suffix(1);
    check(line);
    from = end + 1;
  }
  return 0;
}
