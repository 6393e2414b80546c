// A scratch directory for tests that touch files: made under /tmp, made the current directory and
// (optionally) the value of FD; the previous current directory and FD come back, and the
// directory is removed, when it goes out of scope.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace kavix::testsupport {

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/kavix-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    dir_ = made ? made : "/tmp";
    oldCwd_ = std::filesystem::current_path();
    if (const char* fd = ::getenv("FD")) oldFd_ = fd;
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(oldCwd_, ec);
    if (oldFd_) ::setenv("FD", oldFd_->c_str(), 1);
    else ::unsetenv("FD");
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path file(std::string_view name) const { return dir_ / std::string(name); }

  // FD := the directory (as given, without a trailing separator); or a given text; or unset.
  void setFdHere() const { ::setenv("FD", dir_.c_str(), 1); }
  static void setFd(const std::string& value) { ::setenv("FD", value.c_str(), 1); }
  static void unsetFd() { ::unsetenv("FD"); }

  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(file(name)); }
  // Names of the entries in the directory.
  std::size_t entryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path oldCwd_;
  std::optional<std::string> oldFd_;
};

}  // namespace kavix::testsupport
