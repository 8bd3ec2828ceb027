/*
 * Converts names between the program's code page and UTF-8, with one process-wide map of
 * exceptions that HostName consults before converting.
 */
#include "platform/dos_names.h"

#include <map>

#include "platform/code_page_437.h"

namespace platform::dos {

namespace {
// Program names that do not convert back to the host name they came from.
std::map<std::string, std::string>& Remembered() {
  static std::map<std::string, std::string> names;
  return names;
}
}  // namespace

std::string HostName(const std::string& programName) {
  auto found = Remembered().find(programName);
  if (found != Remembered().end()) return found->second;
  return cp437::ToUtf8(programName);
}

std::string ProgramName(const std::string& hostName) {
  bool exact = false;
  std::string name = cp437::FromUtf8(hostName, exact);
  // Host names that convert inexactly to the same name share one entry, so the latest wins.
  if (!exact) Remembered()[name] = hostName;
  return name;
}

void Remember(const std::string& programName, const std::string& hostName) {
  // An older entry must go even though conversion suffices, since HostName would find it first.
  if (cp437::ToUtf8(programName) == hostName) Remembered().erase(programName);
  else Remembered()[programName] = hostName;
}

void ForgetHostNames() { Remembered().clear(); }

}  // namespace platform::dos
