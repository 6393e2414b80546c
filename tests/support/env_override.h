// An environment variable set for the length of a test (PATH, to put a fake print spooler in
// front); the old value, or its absence, comes back at the end of the scope.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace kavix::testsupport {

class EnvOverride {
 public:
  EnvOverride(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~EnvOverride() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// PATH for the length of a test.
class PathOverride : public EnvOverride {
 public:
  explicit PathOverride(const std::string& value) : EnvOverride("PATH", value) {}
};

}  // namespace kavix::testsupport
