// The program from power-on to its end, for any front end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/host.h"

namespace app {

struct RunOptions {
  // A heap budget for this run; none means as much as the machine has.
  std::optional<size_t> heapLimit;
  // A bank to load at start-up, before the about box shows, as a confirmed
  // Alt+L would load it; none when empty.
  std::string bankFile;
};

// Puts the stand-in PC and every subsystem in their power-on state.
void ResetMachine();

// Runs the editor, on a machine that ResetMachine has set up (and the
// caller may have prepared further), with `host` as its front end, from start-up until the
// program ends, and gives the exit code (after the exit handler ran and any
// run-time error report was printed). A run that is stopped (Ctrl+C, a
// signal, a run-time error) with unsaved work first writes the bank to a
// rescue file (app/rescue.h).
int RunProgram(platform::Host& host, const RunOptions& options);

}  // namespace app
