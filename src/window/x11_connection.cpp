#include "window/x11_connection.h"

#if defined(__unix__) && __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#define SPRITE16_X11_CONNECTION 1
#endif
#endif

namespace window {

int X11ConnectionOf(SDL_Window* window) {
#ifdef SPRITE16_X11_CONNECTION
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
  return -1;
#endif
}

}  // namespace window
