/*
 * Builds a file's DOS path under the FD directory, adding a backslash only when needed.
 */
#include "services/fd_directory.h"

#include "platform/host/environment.h"

namespace kavix {

std::string fdDirectoryPath(std::string_view fileName) {
  std::string path = hostEnvironment("FD");
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += fileName;
  return path;
}

}  // namespace kavix
