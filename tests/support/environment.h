// Environment variables set (or unset) for as long as an object lives, and
// the journal and rescue directory of a test made one of its scratch
// directory's.
#pragma once

#include <string>

namespace testing_support {

// Sets `name` to `value` (unsets it for nullptr) until it goes, then puts
// back what was there.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const std::string& name, const char* value);
  ~EnvironmentVariable();
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  std::string name_, before_;
  bool had_ = false;
};

// $XDG_STATE_HOME pointed at `under`/state, for as long as it lives.
class StateHome {
 public:
  explicit StateHome(const std::string& under) : path_(under + "/state"), setting_("XDG_STATE_HOME", path_.c_str()) {}
  const std::string& path() const { return path_; }
  // Where sprite16 keeps its journals and rescues under it.
  std::string Journals() const { return path_ + "/sprite16/"; }

 private:
  std::string path_;
  EnvironmentVariable setting_;
};

}  // namespace testing_support
