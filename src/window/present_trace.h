// A trace of the window's key presses and presents, for timing the program
// from outside (bench/whole_process.py): with SPRITE16_TRACE_PRESENT=FILE in
// the environment the window appends to FILE
//
//   key NANOSECONDS SCANCODE-NAME    for each key press taken from SDL
//   present NANOSECONDS              as soon as a present has returned
//
// where NANOSECONDS is the steady clock (CLOCK_MONOTONIC on Linux). Each line
// is flushed as it is written: a benchmark ends the program with a signal.
// Without the variable the trace costs one test of a pointer.
#pragma once

#include <cstdio>

namespace window {

inline constexpr const char* kPresentTraceVariable = "SPRITE16_TRACE_PRESENT";

class PresentTrace {
 public:
  PresentTrace() = default;
  ~PresentTrace();
  PresentTrace(const PresentTrace&) = delete;
  PresentTrace& operator=(const PresentTrace&) = delete;

  // Opens the file named by the variable, when it is set and not empty.
  void OpenFromEnvironment();
  // Opens `path` for appending; when it cannot be opened, says so on
  // standard error and stays off: the program runs the same without it.
  void Open(const char* path);

  bool On() const { return file_ != nullptr; }
  void Key(const char* scancodeName) {
    if (file_ != nullptr) Write("key", scancodeName);
  }
  void Present() {
    if (file_ != nullptr) Write("present", nullptr);
  }

 private:
  void Write(const char* what, const char* detail);

  std::FILE* file_ = nullptr;
};

}  // namespace window
