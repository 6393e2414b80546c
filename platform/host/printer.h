// The printer, and report outputs that may be the printer or a file.
//
// The DOS printer names PRN, LPT1, LPT2 and LPT3 (any case, with or without a trailing ":") go
// to the host's print spooler: `lp -s` when `lp` is on the PATH, else `lpr`; all four reach the
// default print queue. Any other name is a file or device path (through hostPath), created afresh.
// A printer or file that cannot take output makes the first write fail (no spooler, a file that
// cannot be created, a full device); the report header turns that into "Device Write Fault".
// A spooler accepts the job whether or not the printer is ready; a job it refuses shows at
// close.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kavix {

// PRN, LPT1, LPT2, LPT3, in any case, optionally followed by ":".
bool isPrinterDevice(std::string_view name);

// The command that starts a print job ("/usr/bin/lp -s"), found on the PATH; empty when there
// is no spooler.
std::string printSpoolerCommand();

// An output that is the printer or a file. Writes are handed on at once (callers buffer).
class PrinterOrFile {
 public:
  PrinterOrFile() = default;
  PrinterOrFile(const PrinterOrFile&) = delete;
  PrinterOrFile& operator=(const PrinterOrFile&) = delete;
  PrinterOrFile(PrinterOrFile&& other) noexcept;
  PrinterOrFile& operator=(PrinterOrFile&& other) noexcept;
  ~PrinterOrFile();  // closes without checking

  // Starts a print job or creates the file. False when that failed (error() says why); every
  // write then fails.
  bool open(std::string_view name);

  // Hands all the bytes on; false on failure (error() says why).
  bool write(std::string_view bytes);

  // Ends the job (waiting for the spooler) or closes the file. False when the spooler refused
  // the job or the close failed. Closing what is not open does nothing and succeeds.
  bool close();

  bool isOpen() const { return stream_ != nullptr; }
  bool isPrinter() const { return printer_; }
  // errno of the last failure (0 when none); EPIPE when the spooler is gone, ENOENT when there is
  // no spooler.
  int error() const { return error_; }
  const std::string& name() const { return name_; }

 private:
  std::FILE* stream_ = nullptr;
  bool printer_ = false;
  int error_ = 0;
  std::string name_;
};

// An output opened on `name` (see PrinterOrFile::open; a failure shows at the first write).
PrinterOrFile openPrinterOrFile(std::string_view name);

}  // namespace kavix
