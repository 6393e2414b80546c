// Kavix: a help or version request is answered at once; otherwise the arguments are stored, the
// host is set up (terminal or not), the program runs, and every way out comes back here with an
// exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/command_line.h"
#include "driver/program_driver.h"
#include "driver/usage.h"
#include "platform/dos_files.h"
#include "platform/host.h"

namespace {

// Writes `text` to standard output; no terminal set-up and no file touched. A failed write
// (a full disk, a closed pipe) is a message on standard error and the status of a failed write.
int answer(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "kavix: writing standard output: %s\n", std::strerror(error));
    return kavix::IoDiskWriteError;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kavix::setProgramArguments(argc, argv);
  switch (kavix::informationRequest(kavix::programArguments())) {
    case kavix::InformationRequest::Help: return answer(kavix::usageText());
    case kavix::InformationRequest::Version: return answer(kavix::versionText());
    case kavix::InformationRequest::None: break;
  }
  return kavix::runHosted(kavix::runProgram);
}
