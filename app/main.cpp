// Kavix: a help, version or check request is answered at once; otherwise the arguments go into
// the run's record, the arguments it ignores are named on standard error, the
// host is set up (terminal or not), the program runs, and every way out comes back here with an
// exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/command_line.h"
#include "driver/configuration_check.h"
#include "driver/program_driver.h"
#include "driver/usage.h"
#include "platform/pc/dos_files.h"
#include "platform/host/host.h"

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

// Writes `text` to standard error, before the terminal is set up (nothing to do when it fails).
void warn(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// `kavix --check`: the doubtful places on standard output as they are found, a file that cannot
// be read on standard error; the check's status (or that of a failed write of standard output).
int check() {
  const kavix::CheckOutcome outcome =
      kavix::checkConfiguration([](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); });
  const int written = answer("");
  if (!outcome.error.empty()) warn(outcome.error + "\n");
  return written != 0 ? written : outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
  // The record of this run, made here and handed to the program for as long as it runs.
  kavix::RunRecord run;
  run.arguments = kavix::programArguments(argc, argv);
  switch (kavix::informationRequest(run.arguments)) {
    case kavix::InformationRequest::Help: return answer(kavix::usageText());
    case kavix::InformationRequest::Version: return answer(kavix::versionText());
    case kavix::InformationRequest::Check: return check();
    case kavix::InformationRequest::None: break;
  }
  // A typo in a crontab is seen: the arguments the program ignores are named, once.
  warn(kavix::unknownArgumentsNotice(run.arguments));
  return kavix::runHosted([&run] { return kavix::runProgram(run); });
}
