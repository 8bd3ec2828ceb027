/*
 * Saves a variable's old value on construction and restores it on destruction, so nested objects
 * must end in reverse order.
 */
#include "support/environment.h"

#include <cstdlib>

namespace testing_support {

EnvironmentVariable::EnvironmentVariable(const std::string& name, const char* value) : name_(name) {
  const char* before = std::getenv(name.c_str());
  had_ = before != nullptr;
  // Copied, since the setenv below may invalidate getenv's pointer.
  if (had_) before_ = before;
  if (value != nullptr)
    ::setenv(name.c_str(), value, 1);
  else
    ::unsetenv(name.c_str());
}

EnvironmentVariable::~EnvironmentVariable() {
  if (had_)
    ::setenv(name_.c_str(), before_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace testing_support
