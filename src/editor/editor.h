// Start-up, the main loop, the animation of the cursor blink and the
// cycling colours, and the end of the program.
#pragma once

namespace editor {

void StartEditor();
// The editing loop; it never returns (the program ends from inside it).
[[noreturn]] void MainLoop();
// One pass of the main loop.
void MainLoopPass();
void TickAnimation();
void PollModifiers();
void ExitEditor();
void ShutDownEditor();

inline constexpr int ConfirmedExitCode = 1;

}  // namespace editor
