#include "destinations/destination_file.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "services/fd_directory.h"
#include "services/mailer_log_services.h"

namespace kavix {

namespace {

constexpr char CtrlZ = 26;

}  // namespace

std::string destinationListPath() {
  return fdDirectoryPath(destinationList().fileName);
}

int appendNextDestination(int tariffCount) {
  const int d = nextDestinationSlot();
  if (d == 0) return 0;
  const std::string path = destinationListPath();
  const std::string line = destinationLine(d, tariffCount);
  const std::string old = dosFileExists(path) ? readWholeDosFile(path) : std::string();
  const std::size_t dataEnd = std::min(old.find(CtrlZ), old.size());
  // A last line without its line end would run into the new one and spoil both entries.
  const bool needsLineEnd = dataEnd > 0 && old[dataEnd - 1] != '\n' && old[dataEnd - 1] != '\r';
  const std::string entry = (needsLineEnd ? std::string("\r\n") : std::string()) + line;
  if (dataEnd < old.size()) {
    // Text after an end-of-file mark is never read: the entry goes in front of the mark, and
    // everything from the mark on is kept as it was.
    replaceFileAtomically(path, old.substr(0, dataEnd) + entry + old.substr(dataEnd));
  } else {
    DosFile file;
    file.open(path, DosFile::Mode::Append);
    file.write(entry);
    file.close();
  }
  destinationList().count = d;
  return d;
}

void readDestinationList() {
  const std::string path = destinationListPath();
  if (!dosFileExists(path)) createDestinationList(path, settings().english);
  const std::string bytes = readWholeDosFile(path);
  const bool overflow = readDestinationListFrom(bytes, settings().tariffCount);
  if (overflow && !destinationList().overflowReported) {
    destinationList().overflowReported = true;
    const std::string count = std::to_string(MaxDestinations);
    consoleWriteLine(settings().english
                         ? "Only the first " + count + " destinations of " + destinationList().fileName + " are used."
                         : cp437("Sólo se usan los ") + count + " primeros destinos de " + destinationList().fileName + ".");
  }
}

void rereadDestinationListIfTariffsChanged() {
  if (destinationList().tariffCountRead != clampedTariffCount(settings().tariffCount)) readDestinationList();
}

}  // namespace kavix
