#include "window/x11_connection.h"

#include <dlfcn.h>

#if defined(__unix__) && __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#define SPRITE16_X11_CONNECTION 1
#endif
#endif

namespace window {

#ifdef SPRITE16_X11_CONNECTION

namespace {

void (*displayLost)() = nullptr;

int OnIoError(Display*) {
  displayLost();
  return 0;  // not reached: Xlib would end the program with exit code 1
}

}  // namespace

int X11ConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

void OnDisplayLost(void (*lost)()) {
  // SDL loaded Xlib; the program is not linked with it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
    displayLost = lost;
    set(OnIoError);
  }
  dlclose(xlib);  // SDL holds it open
}

#else

int X11ConnectionOf(SDL_Window* window) {
  (void)window;
  return -1;
}

void OnDisplayLost(void (*)()) {}

#endif

}  // namespace window
