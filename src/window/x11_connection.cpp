#include "window/x11_connection.h"

#include <SDL_events.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#if defined(__unix__) && __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#define SPRITE16_X11_CONNECTION 1
#endif
#endif

namespace window {

#ifdef SPRITE16_X11_CONNECTION

namespace {

void (*displayLost)(const char* cause) = nullptr;
XErrorHandler previousErrorHandler = nullptr;

int OnIoError(Display*) {
  displayLost("the display is gone (the X server ended, or closed the connection)");
  return 0;  // not reached: Xlib would end the program with exit code 1
}

// An error about a window that is no more: the program's window was
// destroyed by another client. Every other error goes where it went before
// (by default Xlib's report, which ends the program).
int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable)
    displayLost("the window was destroyed from outside");
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

}  // namespace

int X11ConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

void OnDisplayLost(void (*lost)(const char* cause)) {
  // SDL loaded Xlib; the program is not linked with it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetIoHandler = XIOErrorHandler (*)(XIOErrorHandler);
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  auto setIo = reinterpret_cast<SetIoHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (setIo != nullptr && set != nullptr) {
    displayLost = lost;
    setIo(OnIoError);
    previousErrorHandler = set(OnError);
  }
  dlclose(xlib);  // SDL holds it open
}

#else

int X11ConnectionOf(SDL_Window* window) {
  (void)window;
  return -1;
}

void OnDisplayLost(void (*)(const char*)) {}

#endif

X11Wait::X11Wait(int connection, Nanos longestGap, Calls calls)
    : connection_(connection), longestGap_(longestGap), calls_(std::move(calls)) {}

bool X11Wait::Wait(Nanos deadline) {
  using std::chrono::ceil;
  using std::chrono::milliseconds;
  bool any = false;
  bool quiet = false;  // the last wait on the connection found nothing
  for (;;) {
    Nanos now = std::chrono::steady_clock::now().time_since_epoch();
    bool pumped = false;
    if (unpumped_ || now - lastPump_ >= longestGap_) {
      SDL_PumpEvents();
      unpumped_ = false;
      lastPump_ = now;
      any = calls_.takeQueued();
      pumped = true;
    }
    if (any) return true;
    pollfd display{connection_, POLLIN, 0};
    if (now >= deadline) {
      if (pumped) return false;
      if (!quiet && poll(&display, 1, 0) > 0) {
        unpumped_ = true;
        continue;
      }
      calls_.nothingWaiting();
      return false;
    }
    // Rounded up: the wait ends at the deadline or after it, never before.
    auto timeout = std::min(ceil<milliseconds>(deadline - now), ceil<milliseconds>(longestGap_));
    int ready = poll(&display, 1, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) return false;  // a signal: as after a timeout
    if (ready > 0) unpumped_ = true;
    quiet = ready == 0;
  }
}

}  // namespace window
