// The window front end: the program in an SDL2 window, its keys taken by
// position and turned into PC keystrokes.
#pragma once

#include <functional>

#include "app/program.h"
#include "host/pass_pacer.h"
#include "platform/host.h"

namespace window {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole scale that fits the display, at most 4
  bool fullscreen = false;
  bool mute = false;  // the speaker's beep is not played
  int passRate = host::PassPacer::Settings::kDefaultPassRate;  // passes of the program's polling loops a second
};

// Opens the window and runs the program in it; gives the exit code. When no
// window can be opened, says why on standard error and gives
// exit_codes::kNoWindow.
int RunInWindow(const WindowOptions& window, const app::RunOptions& run);

// The same for any program run on the stand-in PC (tools and tests): opens
// the window and calls `program` with the window as the host to give to the
// keyboard services; gives what `program` gives.
int RunInWindowWith(const WindowOptions& window, const std::function<int(platform::Host&)>& program);

}  // namespace window
