/*
 * Keeps process-wide settings for the file services to consult: a fault counter per operation, a
 * name confinement and optional callbacks. Setters arm them; while nothing is set, the queries let
 * calls through and the callbacks are skipped.
 */
#include "disk/file_service_hooks.h"

#include <array>
#include <utility>
#include <cerrno>

namespace disk {

namespace {
std::array<int, kFileOpCount> faults = {};
bool confined = false;
std::function<void(const std::string&)> beforeOpeningFound;
// A depth, not a flag, so that nested FaultsHeldBack objects hold faults off until the last is
// destroyed.
int holdsBack = 0;
std::function<void()> lockBusy;
}  // namespace

void InjectFault(FileOp op, int count) { faults[static_cast<size_t>(op)] = count; }

void ClearFaults() {
  faults.fill(0);
  confined = false;
  beforeOpeningFound = nullptr;
  lockBusy = nullptr;
}

void ConfineToCurrentDirectory(bool on) { confined = on; }

void SetBeforeOpeningFound(std::function<void(const std::string& name)> hook) {
  beforeOpeningFound = std::move(hook);
}

void BeforeOpeningFound(const std::string& name) {
  if (beforeOpeningFound) beforeOpeningFound(name);
}

namespace {
std::function<bool(const std::string& name)> beforeOpening;
}

void SetBeforeOpening(std::function<bool(const std::string& name)> hook) { beforeOpening = std::move(hook); }

bool BeforeOpening(const std::string& name) { return !beforeOpening || beforeOpening(name); }

void SetOnLockBusy(std::function<void()> hook) { lockBusy = std::move(hook); }

void LockBusy() {
  if (lockBusy) lockBusy();
}

FaultsHeldBack::FaultsHeldBack() { ++holdsBack; }
FaultsHeldBack::~FaultsHeldBack() { --holdsBack; }

bool FaultInjected(FileOp op) {
  if (holdsBack > 0) return false;
  // With a count of 2, two calls fail and the third passes; calls made while faults are held back
  // use none up.
  int& n = faults[static_cast<size_t>(op)];
  if (n == 0) return false;
  --n;
  // As a failing device reports it.
  errno = EIO;
  return true;
}

bool NameRefused(const std::string& name) {
  // A slash anywhere is enough: "./x" is refused while "x" passes.
  if (!confined || name.find('/') == std::string::npos) return false;
  errno = EACCES;
  return true;
}

}  // namespace disk
