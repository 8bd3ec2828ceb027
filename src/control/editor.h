// Start-up, the main loop with its modifier poll, and the end of the
// program: what runs the commands.
#pragma once

namespace control {

void StartEditor();
// The editing loop; it never returns (the program ends from inside it).
[[noreturn]] void MainLoop();
// One pass of the main loop.
void MainLoopPass();
void PollModifiers();
void ExitEditor();
void ShutDownEditor();

}  // namespace control
