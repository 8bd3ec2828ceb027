// Runs the whole program in this process, its input taken from a script
// given as text, and keeps what tests look at afterwards: the machine's
// memory and the subsystems' state stay as the run left them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "script/script.h"

namespace testing_support {

struct RunResult {
  int exitCode = -1;
  std::string stdoutText;  // what the program wrote to standard output (BELs)
  int beeps = 0;           // the speaker's beeps, as the runner's host counted them
  std::vector<std::string> said;  // each change of the boxes' words, as the runner's host kept them
};

// Parses the script (a parse failure fails the test) and runs the program.
// `prepare` runs after the machine is reset, before start-up (to fill the
// text screen, say).
RunResult RunScript(std::string_view script, const app::RunOptions& options = {},
                    const std::function<void()>& prepare = {});

// A script host that runs a callback once, the first time the program looks
// at the keyboard; OnLook runs at every look after it.
class AfterStartHost : public script::ScriptHost {
 public:
  AfterStartHost(script::Script script, std::function<void()> afterStart);
  void BeforeShiftRead() override;
  void WaitForInput() override;

 protected:
  virtual void OnLook() {}

 private:
  void Look();
  std::function<void()> afterStart_;
};

// Like RunScript, but `afterStart` runs once start-up is done: at the first
// moment the program looks at the keyboard (the about box's wait), before
// the script's first step. Use it to put sprites, lastSlot or the cursor in
// place.
RunResult RunScriptAfterStart(std::string_view script, const std::function<void()>& afterStart,
                              const app::RunOptions& options = {});

// The frame buffer pixel at (x, y), after a run.
uint8_t ScreenAt(int x, int y);

// A directory of its own for a test, made the current directory while the
// object lives; removed with everything in it afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace testing_support
