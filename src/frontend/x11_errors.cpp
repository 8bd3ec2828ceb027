#include "frontend/x11_errors.h"

#if defined(__unix__) && __has_include(<X11/Xlib.h>) && __has_include(<dlfcn.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#define SPRITE16_X11_ERRORS 1
#endif

namespace frontend {

#ifdef SPRITE16_X11_ERRORS

namespace {

constexpr unsigned char kSendEventRequest = 25;  // X_SendEvent

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

ErrorHandler previousHandler = nullptr;

int Handle(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == kSendEventRequest) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void IgnoreLateWakeupErrors() {
  static bool installed = false;
  if (installed) return;
  // The program does not link Xlib; SDL loads this same library when it runs
  // on X11, and it stays loaded, with the handler, for the program's life.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW);
  if (xlib == nullptr) return;
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (set == nullptr) return;
  previousHandler = set(Handle);
  installed = true;
}

#else

void IgnoreLateWakeupErrors() {}

#endif

}  // namespace frontend
