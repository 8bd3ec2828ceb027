// The SDL functions the window uses, bound the first time the window needs
// them: the program is linked with these in place of the SDL library, so
// that starting it loads neither SDL nor the fifty libraries SDL brings.
// The command-line tools, which never open the window, start in a fraction
// of the time. Each function looks up the library's own once and calls it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

void* Library() {
  static void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  return library;
}

std::string& LoadError() {
  static std::string error;
  return error;
}

// The library's function of that name. Only SDL_Init can be reached
// without the library (it fails then); everything else comes after it.
template <typename Function>
Function* Real(Function*, const char* name) {
  void* symbol = Library() != nullptr ? dlsym(Library(), name) : nullptr;
  if (symbol == nullptr) {
    std::fprintf(stderr, "sprite16: %s has no %s\n", kLibrary, name);
    std::abort();
  }
  return reinterpret_cast<Function*>(symbol);
}

// What SDL_Init gives when the library cannot be loaded; SDL_GetError then
// says why.
int LoadFailed() {
  const char* why = dlerror();
  LoadError() = std::string("cannot load ") + kLibrary + (why != nullptr ? std::string(": ") + why : "");
  return -1;
}

}  // namespace

// Every SDL function the window calls: its type, name, parameters, the
// arguments that pass them on and, for the few called before or without a
// successful SDL_Init, what it gives when the library could not be loaded.
#define SPRITE16_SDL_FUNCTIONS(X)                                                                                  \
  X(int, SDL_Init, (Uint32 flags), (flags), LoadFailed())                                                          \
  X(const char*, SDL_GetError, (void), (), LoadError().c_str())                                                    \
  X(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)                        \
  X(void, SDL_Quit, (void), (), void())                                                                            \
  X(const char*, SDL_GetCurrentVideoDriver, (void), ())                                                            \
  X(void, SDL_PumpEvents, (void), ())                                                                              \
  X(Uint32, SDL_MapRGB, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b), (format, r, g, b))             \
  X(int, SDL_WaitEventTimeout, (SDL_Event* event, int timeout), (event, timeout))                                  \
  X(int, SDL_UpdateWindowSurfaceRects, (SDL_Window* window, const SDL_Rect* rects, int numrects),                  \
    (window, rects, numrects))                                                                                     \
  X(int, SDL_UpdateWindowSurface, (SDL_Window* window), (window))                                                  \
  X(int, SDL_LockSurface, (SDL_Surface* surface), (surface))                                                       \
  X(void, SDL_UnlockSurface, (SDL_Surface* surface), (surface))                                                    \
  X(void, SDL_StartTextInput, (void), ())                                                                          \
  X(void, SDL_SetWindowTitle, (SDL_Window* window, const char* title), (window, title))                           \
  X(void, SDL_SetWindowMinimumSize, (SDL_Window* window, int min_w, int min_h), (window, min_w, min_h))            \
  X(int, SDL_PeepEvents, (SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType), \
    (events, numevents, action, minType, maxType))                                                                 \
  X(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window* window, SDL_SysWMinfo* info), (window, info))                     \
  X(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window* window), (window))                                            \
  X(int, SDL_GetWindowDisplayIndex, (SDL_Window* window), (window))                                                \
  X(const char*, SDL_GetScancodeName, (SDL_Scancode scancode), (scancode))                                         \
  X(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))                     \
  X(int, SDL_GetCurrentDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))               \
  X(int, SDL_FillRect, (SDL_Surface* dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color))                 \
  X(void, SDL_DestroyWindow, (SDL_Window* window), (window))                                                       \
  X(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),                  \
    (title, x, y, w, h, flags))                                                                                    \
  X(int, SDL_InitSubSystem, (Uint32 flags), (flags))                                                               \
  X(void, SDL_QuitSubSystem, (Uint32 flags), (flags))                                                              \
  X(SDL_AudioDeviceID, SDL_OpenAudioDevice,                                                                        \
    (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed_changes), \
    (device, iscapture, desired, obtained, allowed_changes))                                                       \
  X(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))                            \
  X(int, SDL_QueueAudio, (SDL_AudioDeviceID dev, const void* data, Uint32 len), (dev, data, len))                  \
  X(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))

// Each forwarder keeps the real function in a static of its own.
#define SPRITE16_SDL_FORWARDER(type, name, params, args, ...)     \
  type name params {                                               \
    __VA_OPT__(if (Library() == nullptr) return __VA_ARGS__;)      \
    static auto* real = Real(&name, #name);                        \
    return real args;                                              \
  }

extern "C" {

SPRITE16_SDL_FUNCTIONS(SPRITE16_SDL_FORWARDER)

}  // extern "C"
