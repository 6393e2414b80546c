// Files in the mailer's directory: the settings, the destination list and the installation
// record live in the directory named by the environment variable FD.
#pragma once

#include <string>
#include <string_view>

namespace kavix {

// The DOS path of `fileName` in the FD directory: the value of FD, with a "\" added when it is
// not empty and does not end in one, then the name. FD unset or empty: the bare name (the
// current directory).
std::string fdDirectoryPath(std::string_view fileName);

}  // namespace kavix
