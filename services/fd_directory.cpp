#include "services/fd_directory.h"

#include <cstdlib>

namespace kavix {

std::string fdDirectoryPath(std::string_view fileName) {
  const char* fd = std::getenv("FD");
  std::string path = fd ? fd : "";
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += fileName;
  return path;
}

}  // namespace kavix
