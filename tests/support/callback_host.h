// A front end for unit tests that call the program's routines directly:
// each wait for a keystroke runs the next queued action (pressing a key,
// looking at the screen); when none is left the program ends with code 0,
// so that a routine that waits more often than expected cannot hang a test.
#pragma once

#include <deque>
#include <functional>

#include "platform/host.h"
#include "platform/runtime.h"

namespace testing_support {

class CallbackHost : public platform::Host {
 public:
  CallbackHost() { platform::SetHost(this); }
  ~CallbackHost() override { platform::SetHost(nullptr); }
  CallbackHost(const CallbackHost&) = delete;
  CallbackHost& operator=(const CallbackHost&) = delete;

  void BeforeShiftRead() override {
    ++shiftReads;
    if (onShiftRead) onShiftRead();
  }
  void BeforePoll() override { ++polls; }
  void WaitForInput() override {
    ++waits;
    if (actions.empty()) platform::runtime::EndProgram(0);
    auto action = std::move(actions.front());
    actions.pop_front();
    action();
  }

  std::deque<std::function<void()>> actions;  // one per wait
  std::function<void()> onShiftRead;
  int shiftReads = 0;
  int polls = 0;
  int waits = 0;
};

}  // namespace testing_support
