// Directories on the host, for the mail directory: the ordinary files a directory holds, and a
// new file stored whole under a name nothing stands at yet.
//
// Paths are DOS paths as in dos_files.h ("\" for "/", names found without regard to case).
// Neither operation ends the program: failures come back as errno values for the caller to report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavix {

// The names of the ordinary files in the directory (links followed; subdirectories, devices and
// dangling links left out), in the order the directory gives them. An empty path is the current
// directory. Returns 0, or the errno of a directory that cannot be read (its names are then none).
int listDirectoryFiles(std::string_view dosDir, std::vector<std::string>& names);

// Stores `bytes` as a new file at the path. Either the whole file appears at once under its name,
// or nothing is left: the bytes go to a pending file (platform/host/temp_files.h), which is then linked
// to the name only when nothing stands there (without regard to case). On a file system
// without links the name is created exclusively and written. Returns 0; EEXIST when the name is
// taken (nothing is changed); another errno when the file cannot be stored (nothing is left).
int storeNewFile(std::string_view dosPath, std::string_view bytes);

}  // namespace kavix
