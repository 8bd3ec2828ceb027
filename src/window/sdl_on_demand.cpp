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

}  // namespace

// Each forwarder keeps the real function in a static of its own.
#define SPRITE16_SDL(name) static auto* real = Real(&name, #name)

extern "C" {

int SDL_Init(Uint32 flags) {
  if (Library() == nullptr) {
    const char* why = dlerror();
    LoadError() = std::string("cannot load ") + kLibrary + (why != nullptr ? std::string(": ") + why : "");
    return -1;
  }
  SPRITE16_SDL(SDL_Init);
  return real(flags);
}
const char* SDL_GetError(void) {
  if (Library() == nullptr) return LoadError().c_str();
  SPRITE16_SDL(SDL_GetError);
  return real();
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
  if (Library() == nullptr) return SDL_FALSE;
  SPRITE16_SDL(SDL_SetHint);
  return real(name, value);
}
void SDL_Quit(void) {
  if (Library() == nullptr) return;
  SPRITE16_SDL(SDL_Quit);
  real();
}
const char* SDL_GetCurrentVideoDriver(void) {
  SPRITE16_SDL(SDL_GetCurrentVideoDriver);
  return real();
}
void SDL_PumpEvents(void) {
  SPRITE16_SDL(SDL_PumpEvents);
  real();
}
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b) {
  SPRITE16_SDL(SDL_MapRGB);
  return real(format, r, g, b);
}
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  SPRITE16_SDL(SDL_WaitEventTimeout);
  return real(event, timeout);
}
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
  SPRITE16_SDL(SDL_UpdateWindowSurfaceRects);
  return real(window, rects, numrects);
}
int SDL_UpdateWindowSurface(SDL_Window* window) {
  SPRITE16_SDL(SDL_UpdateWindowSurface);
  return real(window);
}
int SDL_LockSurface(SDL_Surface* surface) {
  SPRITE16_SDL(SDL_LockSurface);
  return real(surface);
}
void SDL_UnlockSurface(SDL_Surface* surface) {
  SPRITE16_SDL(SDL_UnlockSurface);
  real(surface);
}
void SDL_StartTextInput(void) {
  SPRITE16_SDL(SDL_StartTextInput);
  real();
}
void SDL_SetWindowTitle(SDL_Window* window, const char* title) {
  SPRITE16_SDL(SDL_SetWindowTitle);
  real(window, title);
}
void SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h) {
  SPRITE16_SDL(SDL_SetWindowMinimumSize);
  real(window, min_w, min_h);
}
int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType) {
  SPRITE16_SDL(SDL_PeepEvents);
  return real(events, numevents, action, minType, maxType);
}
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
  SPRITE16_SDL(SDL_GetWindowWMInfo);
  return real(window, info);
}
SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
  SPRITE16_SDL(SDL_GetWindowSurface);
  return real(window);
}
int SDL_GetWindowDisplayIndex(SDL_Window* window) {
  SPRITE16_SDL(SDL_GetWindowDisplayIndex);
  return real(window);
}
const char* SDL_GetScancodeName(SDL_Scancode scancode) {
  SPRITE16_SDL(SDL_GetScancodeName);
  return real(scancode);
}
int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
  SPRITE16_SDL(SDL_GetDisplayUsableBounds);
  return real(displayIndex, rect);
}
int SDL_GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
  SPRITE16_SDL(SDL_GetCurrentDisplayMode);
  return real(displayIndex, mode);
}
int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 color) {
  SPRITE16_SDL(SDL_FillRect);
  return real(dst, rect, color);
}
void SDL_DestroyWindow(SDL_Window* window) {
  SPRITE16_SDL(SDL_DestroyWindow);
  real(window);
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  SPRITE16_SDL(SDL_CreateWindow);
  return real(title, x, y, w, h, flags);
}

int SDL_InitSubSystem(Uint32 flags) {
  SPRITE16_SDL(SDL_InitSubSystem);
  return real(flags);
}
void SDL_QuitSubSystem(Uint32 flags) {
  SPRITE16_SDL(SDL_QuitSubSystem);
  real(flags);
}
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
  SPRITE16_SDL(SDL_OpenAudioDevice);
  return real(device, iscapture, desired, obtained, allowed_changes);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
  SPRITE16_SDL(SDL_PauseAudioDevice);
  real(dev, pause_on);
}
int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
  SPRITE16_SDL(SDL_QueueAudio);
  return real(dev, data, len);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
  SPRITE16_SDL(SDL_CloseAudioDevice);
  real(dev);
}

}  // extern "C"
