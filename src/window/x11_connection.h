// The X display connection behind an SDL window, for a front end that waits
// for the display itself and must know when it is gone.
#pragma once

#include <SDL_video.h>

namespace window {

// The file descriptor of the window's X display connection; -1 when the
// window is not on X11 (or the program was built without the X11 headers).
int X11ConnectionOf(SDL_Window* window);

// Calls `lost`, which must not return, when the connection to the X display
// breaks (the server ended, the window was killed from outside): Xlib would
// otherwise end the program then and there. Nothing happens off X11.
void OnDisplayLost(void (*lost)());

}  // namespace window
