// The X display connection behind an SDL window, for a front end that waits
// for the display itself.
#pragma once

#include <SDL_video.h>

namespace window {

// The file descriptor of the window's X display connection; -1 when the
// window is not on X11 (or the program was built without the X11 headers).
int X11ConnectionOf(SDL_Window* window);

}  // namespace window
