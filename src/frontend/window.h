// The window front end: the program in an SDL2 window, its keys taken by
// position and turned into PC keystrokes.
#pragma once

#include <string>

#include "app/program.h"

namespace frontend {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole scale that fits the display, at most 4
  bool fullscreen = false;
  int passRate = 2000;  // passes of the program's polling loops a second
};

// Opens the window and runs the program in it; gives the exit code. When no
// window can be opened, says why on standard error and gives 1... see the
// implementation for the exact code.
int RunInWindow(const WindowOptions& window, const app::RunOptions& run);

}  // namespace frontend
