// The window front end of a build without SDL: there is no window to open.
#include <cstdio>

#include "window/window.h"
#include "exit_codes.h"

namespace window {

int RunInWindowWith(const WindowOptions&, const std::function<int(platform::Host&)>&) {
  std::fprintf(stderr, "sprite16: cannot open a window: built without one; --headless --script FILE runs without one\n");
  return exit_codes::kNoWindow;
}

int RunInWindow(const WindowOptions& window, const app::RunOptions&) {
  return RunInWindowWith(window, [](platform::Host&) { return 0; });
}

}  // namespace window
