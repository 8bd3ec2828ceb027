// The headless front end: the program's input comes from a script, one
// directive a line. The language (its directives, modifiers and rules) is
// the tables of script/directives.h, which the parser reads and --help
// lists (ScriptHelp).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/pc_keys.h"
#include "script/directives.h"
#include "script/script_steps.h"

namespace script {

struct Script {
  StepList steps;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses a whole script; on a bad line returns false and says which.
bool ParseScript(std::istream& in, Script& script, ScriptError& error);

// Reads the script at `path` ("-": standard input) to its end and parses it.
// When it cannot be opened or read whole (a read error, no memory for it,
// more than kMaxScriptBytes: refused unread when the file's length says so,
// else after kMaxScriptBytes + 1 bytes) or a line is bad, gives false, an empty script and one line saying why,
// naming the script and the bad line's number.
bool LoadScript(const std::string& path, Script& script, std::string& message);

class ScriptHost : public platform::Host {
 public:
  explicit ScriptHost(Script script);
  void BeforeShiftRead() override;
  void WaitForInput() override;
  // The runner plays nothing; it counts the beeps, and the program goes on
  // at once (no step is taken).
  void SoundSpeaker(int hertz, int milliseconds) override;
  // The runner's standard output is the program's console: each BEL is
  // written there as the program wrote it.
  bool BellOnStdout() const override { return true; }
  int Beeps() const { return beeps_; }
  // The runner shows no one the boxes' words; it keeps each change of them
  // (the closing "" too), for the tests.
  void ScreenSays(std::string_view text) override;
  const std::vector<std::string>& Said() const { return said_; }

 private:
  void TakeStep();
  Script script_;
  StepList::Position next_;
  int idleTaken_ = 0;  // steps of the current idle directive already taken
  int beeps_ = 0;
  std::vector<std::string> said_;
};

}  // namespace script
