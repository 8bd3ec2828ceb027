// Start-up and the main loop with its modifier poll: what runs the commands
// (its end is control/exit_command.h's).
#pragma once

namespace control {

void StartEditor();
// The editing loop; it never returns (the program ends from inside it).
[[noreturn]] void MainLoop();
// One pass of the main loop.
void MainLoopPass();
void PollModifiers();

}  // namespace control
