/*
 * Reports a failed command on standard error and writes whole output files, leaving the caller to
 * print the error text WriteWholeFile fills in.
 */
#include "tools/tool_output.h"

#include <cstdint>
#include <iostream>
#include <limits>

#include "platform/file_replace.h"
#include "tools/commands.h"

namespace tools {

int Fail(const char* command, const std::string& message) {
  std::cerr << "sprite16 " << command << ": " << message << "\n";
  return ToolFailed;
}

bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string& error) {
  // ReplaceFileContents is given a 32-bit length, which the cast would cut short.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    error = name + ": too large to write";
    return false;
  }
  if (!platform::dos::ReplaceFileContents(name, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    error = "cannot write " + name;
    return false;
  }
  return true;
}

}  // namespace tools
