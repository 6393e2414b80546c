#include "platform/host/printer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/pc/dos_files.h"

namespace kavix {

namespace {

// The executable `program` in one of the PATH's directories; empty when there is none.
std::string findOnPath(const std::string& program) {
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry is the current directory.
    std::string candidate = end > start ? path.substr(start, end - start) : std::string(".");
    candidate += '/';
    candidate += program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

// The path in single quotes for the shell.
std::string quoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// SIGPIPE ignored for the lifetime of this object: a spooler that has gone away makes the write
// fail with EPIPE instead of killing the program.
struct NoSigpipe {
  struct sigaction previous {};
  NoSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);
  }
  ~NoSigpipe() { ::sigaction(SIGPIPE, &previous, nullptr); }
};

}  // namespace

bool isPrinterDevice(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "PRN" || upper == "LPT1" || upper == "LPT2" || upper == "LPT3";
}

std::string printSpoolerCommand() {
  if (const std::string lp = findOnPath("lp"); !lp.empty()) return quoted(lp) + " -s";
  if (const std::string lpr = findOnPath("lpr"); !lpr.empty()) return quoted(lpr);
  return {};
}

PrinterOrFile::PrinterOrFile(PrinterOrFile&& other) noexcept
    : stream_(other.stream_), printer_(other.printer_), error_(other.error_), name_(std::move(other.name_)) {
  other.stream_ = nullptr;
}

PrinterOrFile& PrinterOrFile::operator=(PrinterOrFile&& other) noexcept {
  if (this != &other) {
    close();
    stream_ = other.stream_;
    printer_ = other.printer_;
    error_ = other.error_;
    name_ = std::move(other.name_);
    other.stream_ = nullptr;
  }
  return *this;
}

PrinterOrFile::~PrinterOrFile() { close(); }

bool PrinterOrFile::open(std::string_view name) {
  close();
  name_ = std::string(name);
  printer_ = isPrinterDevice(name);
  error_ = 0;
  if (printer_) {
    const std::string command = printSpoolerCommand();
    if (command.empty()) {
      error_ = ENOENT;
      return false;
    }
    // The spooler's own messages would land on the full-screen display: they go nowhere, and a
    // refused job shows in its exit status at close.
    std::fflush(nullptr);
    stream_ = ::popen(("exec " + command + " >/dev/null 2>&1").c_str(), "we");
  } else {
    const std::string path = hostPath(name);
    stream_ = path.empty() ? nullptr : std::fopen(path.c_str(), "wbe");
    if (path.empty()) errno = ENOENT;
  }
  if (!stream_) {
    error_ = errno ? errno : EIO;
    return false;
  }
  std::setvbuf(stream_, nullptr, _IONBF, 0);
  return true;
}

bool PrinterOrFile::write(std::string_view bytes) {
  if (!stream_) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  if (bytes.empty()) return true;
  NoSigpipe guard;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size()) return true;
  error_ = errno ? errno : EIO;
  std::clearerr(stream_);
  return false;
}

bool PrinterOrFile::close() {
  if (!stream_) return true;
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (printer_) {
    NoSigpipe guard;
    const int status = ::pclose(stream);
    if (status == -1) {
      error_ = errno;
      return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error_ = EIO;
      return false;
    }
    return true;
  }
  if (std::fclose(stream) != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

PrinterOrFile openPrinterOrFile(std::string_view name) {
  PrinterOrFile out;
  out.open(name);
  return out;
}

}  // namespace kavix
