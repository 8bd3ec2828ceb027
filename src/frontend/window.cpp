#include "frontend/window.h"

#include <cstdio>

namespace frontend {

int RunInWindow(const WindowOptions&, const app::RunOptions&) {
  std::fprintf(stderr, "sprite16: the window is not built yet; use --headless --script\n");
  return 1;
}

}  // namespace frontend
