/*
 * Stops travel as exceptions: EndProgram and RuntimeError throw a ProgramEnd, and Finish turns it
 * into the exit code once the handler has run and the report is printed. Signals take a detour,
 * because throwing from a signal handler is not safe: OnSignal only sets a flag, which
 * CheckSignals or TakeBreakSignal acts on later from ordinary code. This state is shared by the
 * whole process until Reset clears it.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include "exit_codes.h"

namespace platform::runtime {

namespace {
ExitHandler exitHandler = nullptr;
bool exitHandlerRan = false;
// Holds one signal number, 0 for none; a second ending signal before CheckSignals replaces the
// first.
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t pendingBreak = 0;

void OnSignal(int sig) {
  if (sig == SIGINT)
    pendingBreak = 1;
  else
    pendingSignal = sig;
}
}  // namespace

void EndProgram(int code) { throw ProgramEnd{code, {}}; }

size_t FormatRuntimeErrorText(int code, char* buffer, size_t size) {
  const char* what = "run-time error";
  switch (code) {
    case exit_codes::kDiskReadError: what = "disk read error"; break;
    case exit_codes::kDiskWriteError: what = "disk write error"; break;
    case exit_codes::kHeapOverflow: what = "heap overflow"; break;
    default: break;
  }
  int length = std::snprintf(buffer, size, "Runtime error %d: %s", code, what);
  // snprintf returns the uncut length, so a 30-character text in a 16-byte buffer gives 15, and
  // size 0 gives 0.
  return length < 0 ? 0 : std::min(static_cast<size_t>(length), size == 0 ? 0 : size - 1);
}

std::string RuntimeErrorText(int code) {
  char text[64];
  return std::string(text, FormatRuntimeErrorText(code, text, sizeof text));
}

void RuntimeError(int code) { throw ProgramEnd{code, RuntimeErrorText(code)}; }

void SetExitHandler(ExitHandler handler) { exitHandler = handler; }

int Finish(const ProgramEnd& end) {
  if (exitHandler != nullptr && !exitHandlerRan) {
    // Set before the call, so a handler that throws or comes back into Finish is not run again.
    exitHandlerRan = true;
    try {
      exitHandler();
    } catch (const ProgramEnd&) {
      // The handler only restores the screen; nothing in it may end the run twice.
    }
  }
  if (!end.report.empty()) {
    std::fprintf(stderr, "%s\n", end.report.c_str());
    std::fflush(stderr);
  }
  return end.code;
}

std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
#endif
  return signals;
}

void FailWritesOverTheSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void CatchUnlessIgnored(int sig, const struct sigaction& action) {
  struct sigaction before {};
  // The null action only queries the current disposition.
  if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  sigaction(sig, &action, nullptr);
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : EndingSignals()) CatchUnlessIgnored(sig, action);
}

bool TakeBreakSignal() {
  if (!pendingBreak) return false;
  pendingBreak = 0;
  return true;
}

void CheckSignals() {
  if (pendingSignal) {
    int sig = pendingSignal;
    // Cleared first because EndProgram throws; SIGTERM (15) ends with 128 + 15 = 143.
    pendingSignal = 0;
    EndProgram(exit_codes::kSignalBase + sig);
  }
}

void Reset() {
  exitHandler = nullptr;
  exitHandlerRan = false;
  pendingSignal = 0;
  pendingBreak = 0;
}

}  // namespace platform::runtime
