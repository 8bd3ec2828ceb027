// The headless front end: the program's input comes from a script, one
// directive a line.
//
//   key K          one keystroke; K a key name, optionally after modifiers
//                  joined with '+' (lshift, rshift, ctrl, alt)
//   hold M         modifier M goes down and stays down
//   release M      modifier M goes up
//   type TEXT      the rest of the line, a keystroke per character
//   ctrlbreak      Ctrl+Break
//   idle N         N steps with no change
//   shot FILE      the screen as an 8-bit indexed PNG
//
// Blank lines and lines starting with '#' are ignored, and so is a word
// starting with '#' after a directive and all that follows it, except after
// `type`, which types the whole rest of its line. A step is taken
// whenever the program reads the shift-flag byte, or waits for a keystroke
// or a character, while the keystroke buffer is empty; a wait takes steps
// until a keystroke is in the buffer. When no step is left at such a moment
// the run ends with exit code 0.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/pc_keys.h"
#include "script/script_steps.h"

namespace script {

// The longest script read: far more than any run needs, and still a few
// hundred megabytes of steps at most.
inline constexpr uint64_t kMaxScriptBytes = uint64_t{64} << 20;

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

// The directive summary for --help.
std::string ScriptHelp();

}  // namespace script
