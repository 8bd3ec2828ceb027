// Test seams of the file services, kept apart from the services themselves:
// failures made to order (a full disk, a failing device) and a confinement
// to the current directory for runs driven by random input. The services
// ask these two questions before every call that could reach the disk.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace disk {

// The operations a fault can be injected into.
enum class FileOp { Open, Create, Size, Read, Write, Commit, Close, Rename, Truncate, Link, Count };
inline constexpr size_t kFileOpCount = static_cast<size_t>(FileOp::Count);

// Makes the next `count` calls of one operation fail.
void InjectFault(FileOp op, int count = 1);
// Forgets every injected fault and ends the confinement.
void ClearFaults();

// While on, every open, create, rename, link and remove refuses a name with
// a directory part, so that a run driven by random input (a typed save name
// such as "/etc/x", a link to elsewhere) reaches no file outside the current
// directory. ClearFaults turns it off.
void ConfineToCurrentDirectory(bool on);

// Called, when set, between a service's look at a directory and its open
// of a file it found there (a journal of a cut-short write), with that
// file's name: a test changes the name there, as another user who may write
// the directory could. ClearFaults forgets it.
void SetBeforeOpeningFound(std::function<void(const std::string& name)> hook);
// For the services: runs that hook.
void BeforeOpeningFound(const std::string& name);

// The front end's look before any file is opened (one that brings a file's
// bytes in only when it is opened, the page): false refuses the open. Set by
// the layer that connects the front end; ClearFaults leaves it.
void SetBeforeOpening(std::function<bool(const std::string& name)> hook);
bool BeforeOpening(const std::string& name);

// Called, when set, each time a write finds its file's lock held by another
// program, before it pauses to try again: a test's signal that the write
// waits there. ClearFaults forgets it.
void SetOnLockBusy(std::function<void()> hook);
// For the services: runs that hook.
void LockBusy();

// While one lives, no injected fault fires (they wait for after it): for
// the services' own bookkeeping around a write, such as its journal, which
// is not the call a test aims its faults at.
class FaultsHeldBack {
 public:
  FaultsHeldBack();
  ~FaultsHeldBack();
  FaultsHeldBack(const FaultsHeldBack&) = delete;
  FaultsHeldBack& operator=(const FaultsHeldBack&) = delete;
};

// For the services: true when this call of `op` is to fail (and counts it;
// errno is then EIO).
bool FaultInjected(FileOp op);
// For the services: true when the confinement refuses `name` (errno is
// then EACCES).
bool NameRefused(const std::string& name);

}  // namespace disk
