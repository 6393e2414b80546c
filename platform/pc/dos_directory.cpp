#include "platform/pc/dos_directory.h"

#include <cerrno>

#include "platform/host/host_files.h"
#include "platform/pc/dos_files.h"

namespace kavix {

int listDirectoryFiles(std::string_view dosDir, std::vector<std::string>& names) {
  return listRegularFiles(hostPath(dosDir), names);
}

int storeNewFile(std::string_view dosPath, std::string_view bytes) {
  // hostPath finds an existing entry of the same name in another case, so such a name counts as
  // taken too.
  return storeNewHostFile(hostPath(dosPath), bytes);
}

}  // namespace kavix
