#include "logscan/log_scan.h"

namespace kavix {

namespace {

int noDestination(std::string_view, int, std::string_view) { return 0; }

UnknownDestinationHandler unknownDestinationHandler = noDestination;

}  // namespace

void setUnknownDestinationHandler(UnknownDestinationHandler handler) {
  unknownDestinationHandler = handler ? handler : noDestination;
}

std::uint8_t askUnknownDestination(std::string_view name, int count, std::string_view node) {
  return checkedDestination(unknownDestinationHandler(name, count, node));
}

void resetLogScan() { unknownDestinationHandler = noDestination; }

}  // namespace kavix
