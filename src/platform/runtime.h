// The run time of the stand-in PC: ending the program with an exit code, the
// one exit-handler slot, run-time error reports and the signals that end a
// run.
//
// Ending the program unwinds to the front end's top level by throwing
// ProgramEnd; nothing in the program catches it. The top level then calls
// Finish, which runs the exit handler once and prints the report.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace platform::runtime {

struct ProgramEnd {
  int code = 0;
  std::string report;  // printed on standard error after the exit handler
};

[[noreturn]] void EndProgram(int code);
// Ends with a run-time error: the report "Runtime error N: <what>".
[[noreturn]] void RuntimeError(int code);
std::string RuntimeErrorText(int code);
// The same report written into `buffer` (cut to its size, always ended by
// a zero), for where no memory can be allocated; its length.
size_t FormatRuntimeErrorText(int code, char* buffer, size_t size);

using ExitHandler = void (*)();
void SetExitHandler(ExitHandler handler);

// Runs the exit handler (once per run, however often it is called), prints
// the report if there is one and gives the exit code.
int Finish(const ProgramEnd& end);

// Signals: SIGINT counts as Ctrl+Break (the keyboard services take it with
// TakeBreakSignal); every other signal that would end the program and can
// be caught (EndingSignals) ends it with 128 + the signal's number at the
// next keyboard access, so that it ends as after any stop (unsaved work is
// kept). A signal ignored when the program started stays ignored.
void InstallSignalHandlers();
// Sets `action` for `sig`, unless the program was started with `sig`
// ignored (nohup): such a signal stays ignored.
void CatchUnlessIgnored(int sig, const struct sigaction& action);
// Ignores SIGXFSZ, so that a write over the file size limit (ulimit -f)
// fails (EFBIG) like one on a full disk, instead of ending the program in
// the middle of a save.
void FailWritesOverTheSizeLimit();
std::vector<int> EndingSignals();
// True once after SIGINT has arrived: the keyboard services make it the
// Ctrl+Break key (bios::NoticeSignals).
bool TakeBreakSignal();
// Ends the program when an ending signal other than SIGINT has arrived.
void CheckSignals();

// Forgets the exit handler and pending signals (a new run).
void Reset();

}  // namespace platform::runtime
