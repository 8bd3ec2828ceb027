/*
 * Holds process-wide switches that make file operations fail on request, refuse names or report a
 * busy lock.
 */
#include "platform/file_service_hooks.h"

#include <array>

namespace platform::dos {

namespace {
std::array<int, kFileOpCount> faults = {};
bool confined = false;
int holdsBack = 0;
void (*lockBusyHook)() = nullptr;
}  // namespace

void InjectFault(FileOp op, int count) { faults[static_cast<size_t>(op)] = count; }

// holdsBack stays, since each living FaultsHeldBack still lowers it in its destructor.
void ClearFaults() {
  faults.fill(0);
  confined = false;
  lockBusyHook = nullptr;
}

void ConfineToCurrentDirectory(bool on) { confined = on; }

FaultsHeldBack::FaultsHeldBack() { ++holdsBack; }
FaultsHeldBack::~FaultsHeldBack() { --holdsBack; }

// A count of 2 fails the next two calls for op; calls made while held back use up none.
bool FaultInjected(FileOp op) {
  if (holdsBack > 0) return false;
  int& n = faults[static_cast<size_t>(op)];
  if (n == 0) return false;
  --n;
  return true;
}

void OnLockBusy(void (*hook)()) { lockBusyHook = hook; }

void LockBusy() {
  if (lockBusyHook != nullptr) lockBusyHook();
}

bool NameRefused(const std::string& name) { return confined && name.find('/') != std::string::npos; }

}  // namespace platform::dos
