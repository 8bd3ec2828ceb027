#include "platform/file_service_hooks.h"

#include <array>

namespace platform::dos {

namespace {
std::array<int, kFileOpCount> faults = {};
bool confined = false;
}  // namespace

void InjectFault(FileOp op, int count) { faults[static_cast<size_t>(op)] = count; }

void ClearFaults() {
  faults.fill(0);
  confined = false;
}

void ConfineToCurrentDirectory(bool on) { confined = on; }

bool FaultInjected(FileOp op) {
  int& n = faults[static_cast<size_t>(op)];
  if (n == 0) return false;
  --n;
  return true;
}

bool NameRefused(const std::string& name) { return confined && name.find('/') != std::string::npos; }

}  // namespace platform::dos
