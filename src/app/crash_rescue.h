// Keeping unsaved work when the program crashes (SIGSEGV, SIGBUS, SIGABRT,
// SIGFPE, SIGILL, SIGSYS, SIGTRAP): nothing of the program can be trusted
// then, so an emergency writer that uses only async-signal-safe calls
// writes the bank's memory straight to a new rescue file, then the signal
// ends the program as it would have.
#pragma once

namespace app {

// Installs the emergency writer for the crash signals (on a stack of its
// own, so that a stack overflow is caught too). A crash signal ignored at
// start stays ignored.
void InstallCrashRescue();

}  // namespace app
