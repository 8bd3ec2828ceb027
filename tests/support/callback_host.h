// A front end for unit tests that call the program's routines directly:
// each wait for a keystroke runs the next queued action (pressing a key,
// looking at the screen); when none is left the program ends with code 0,
// so that a routine that waits more often than expected cannot hang a test.
#pragma once

#include <deque>
#include <functional>
#include <vector>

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
  void SoundSpeaker(int hertz, int milliseconds) override { sounds.push_back({hertz, milliseconds, shiftReads}); }
  void Hold(int milliseconds) override {
    holds.push_back({milliseconds, shiftReads});
    if (onHold) onHold();
  }

  struct Sound {
    int hertz, milliseconds, shiftReadsBefore;
    bool operator==(const Sound&) const = default;
  };
  struct HoldMade {
    int milliseconds, shiftReadsBefore;
    bool operator==(const HoldMade&) const = default;
  };

  std::deque<std::function<void()>> actions;  // one per wait
  std::function<void()> onShiftRead;
  std::function<void()> onHold;  // while the program is held (the beep)
  int shiftReads = 0;
  int polls = 0;
  int waits = 0;
  std::vector<Sound> sounds;
  std::vector<HoldMade> holds;
};

}  // namespace testing_support
