#include "window/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/rescue.h"
#include "host/frame_presenter.h"
#include "host/pass_pacer.h"
#include "window/present_trace.h"
#include "window/quiet_stderr.h"
#include "window/speaker.h"
#include "window/video_driver.h"
#include "window/window_input.h"
#include "host/window_title.h"
#include "window/x11_connection.h"
#include "platform/dac.h"
#include "platform/video.h"
#include "exit_codes.h"

namespace window {

namespace {

using Nanos = std::chrono::nanoseconds;

constexpr int kMaxDefaultScale = 4;

Nanos SteadyNow() { return std::chrono::steady_clock::now().time_since_epoch(); }

// The milliseconds from now to the deadline, rounded up, at most `longest`.
int TimeoutUntil(Nanos deadline, Nanos now, Nanos longest) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
  return static_cast<int>(std::min(left, std::chrono::ceil<std::chrono::milliseconds>(longest)).count());
}

uint32_t MapToSurface(const void* format, uint8_t red, uint8_t green, uint8_t blue) {
  return SDL_MapRGB(static_cast<const SDL_PixelFormat*>(format), red, green, blue);
}

int DefaultScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int fits = std::min(usable.w / host::kFrameWidth, usable.h / host::kFrameHeight);
  return std::clamp(fits, 1, kMaxDefaultScale);
}

// The display is gone under the running program, in the middle of an SDL
// call: the bank is kept as at any stop, and the program ends at once, as
// SIGHUP (the terminal gone) would end it.
[[noreturn]] void EndWithoutDisplay(const char* cause) {
  std::string rescued;
  try {
    rescued = app::RescueUnsavedBank();
  } catch (const std::bad_alloc&) {
    rescued = "sprite16: the unsaved bank is lost: no memory is left to write it";
  }
  std::fprintf(stderr, "sprite16: %s\n", cause);
  if (!rescued.empty()) std::fprintf(stderr, "%s\n", rescued.c_str());
  std::fflush(stderr);
  std::_Exit(exit_codes::kDisplayLost);
}

// The program's one thread runs the window too: whenever the program looks
// at the keyboard, the hooks below pace it (host::PassPacer says how), take in
// events and present the frame.
//
// The sleep, and with it the taking in of events, comes at the program's
// next look at the keyboard after its last pass, which in the editor's loops
// is a read of the shift flags: so a modifier and a key pressed together are
// both there when the key code reads the flags and then polls, as they would
// be on a PC, where the modifier went down a little earlier.
class WindowHost final : public platform::Host {
 public:
  WindowHost(int passRate, bool muted) : passRate_(passRate), speaker_(muted) {}
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool Open(const WindowOptions& options, std::string& error);

  void BeforeShiftRead() override { pacer_->BeforeShiftRead(*this); }
  void BeforePoll() override { pacer_->BeforePoll(*this); }
  void WaitForInput() override { pacer_->WaitForInput(*this); }
  void SoundSpeaker(int hertz, int milliseconds) override { speaker_.Sound(hertz, milliseconds); }
  void Hold(int milliseconds) override { pacer_->Hold(*this, std::chrono::milliseconds(milliseconds)); }

  // What the pacer asks of the window.
  bool PictureChanged() const;
  bool Present();
  bool Wait(Nanos until) { return WaitForEvents(until); }
  void Look() { WaitForEvents(SteadyNow()); }

 private:
  bool AdoptSurface();
  bool WaitForEvents(Nanos deadline);
  bool WaitThroughSdl(Nanos deadline);
  bool TakeQueuedEvents();
  void HandleEvent(const SDL_Event& event);

  const int passRate_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  // On X11 the window waits on the display connection itself.
  std::optional<X11Wait> x11_;
  SDL_Surface* surface_ = nullptr;
  bool surfaceStale_ = true;  // the window changed size: fetch its surface again
  bool wholeUpdate_ = false;  // copy the whole surface to the screen at the next present
  host::PixelTarget target_;
  std::unique_ptr<host::PresenterState> presenter_;
  host::ChangedRects changed_;
  SDL_Rect updateRects_[host::kMaxChangedRects];
  WindowInput input_;
  PresentTrace trace_;
  host::TitleWatch title_;
  Speaker speaker_;
  std::optional<host::PassPacer> pacer_;
};

WindowHost::~WindowHost() {
  speaker_.Close();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

bool WindowHost::Open(const WindowOptions& options, std::string& error) {
  trace_.OpenFromEnvironment();
  // The program handles SIGINT, SIGTERM and SIGHUP itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface stays a plain surface: a texture behind it would
  // bring in a renderer, which without a GPU is a costly software OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
  // An editor, not a game: the screen saver may come on while it idles.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  int started;
  {
    StandardErrorSilenced quiet;
    started = SDL_Init(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    error = NoDisplayReason(std::getenv("DISPLAY"), SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  // Without a display SDL falls back to a driver that shows nothing; take
  // that only when asked for it.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && DriverShowsNothing(driver) && !DriverRequested(std::getenv("SDL_VIDEODRIVER"), driver)) {
    error = NoDisplayReason(std::getenv("DISPLAY"), std::string("SDL found only its ") + driver + " video driver");
    return false;
  }

  int scale = options.scale > 0 ? options.scale : DefaultScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("sprite16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, host::kFrameWidth * scale,
                             host::kFrameHeight * scale, flags);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, host::kFrameWidth, host::kFrameHeight);
  int connection = X11ConnectionOf(window_);
  if (connection >= 0) OnDisplayLost(EndWithoutDisplay);

  int refreshRate = 0;  // the pacer's own default
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refreshRate = mode.refresh_rate;

  presenter_ = std::make_unique<host::PresenterState>();
  if (!AdoptSurface()) {
    error = SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  pacer_.emplace(SteadyNow, host::PassPacer::Settings{.passRate = passRate_, .refreshRate = refreshRate});
  if (connection >= 0)
    x11_.emplace(connection, pacer_->LongestWait(),
                 X11Wait::Calls{.takeQueued = [this] { return TakeQueuedEvents(); },
                                .nothingWaiting = [this] { pacer_->EventsTaken(); }});
  return true;
}

// --- Presenting. ---

bool WindowHost::PictureChanged() const {
  return surfaceStale_ || wholeUpdate_ ||
         host::ShowsChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries());
}

// Converts what changed into the surface and copies it to the screen; false
// when there was nothing to show.
bool WindowHost::Present() {
  if (surfaceStale_ && !AdoptSurface()) return false;
  bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
  target_.pixels = static_cast<uint8_t*>(surface_->pixels);
  host::PresentChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries(), MapToSurface,
                 surface_->format, target_, changed_);
  if (locked) SDL_UnlockSurface(surface_);
  int rects = 0;
  for (int i = 0; i < changed_.count; ++i) {
    host::TargetRect r;
    if (host::TargetRectOf(target_, changed_.rects[i], r)) updateRects_[rects++] = SDL_Rect{r.x, r.y, r.w, r.h};
  }
  if (!wholeUpdate_ && rects == 0) return false;
  if (x11_) x11_->MayHaveReadEvents();
  if (wholeUpdate_)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, updateRects_, rects);
  wholeUpdate_ = false;
  trace_.Present();
  if (const char* title = title_.Changed()) SDL_SetWindowTitle(window_, title);
  return true;
}

// Takes the window's surface as it is now (at the start, after a resize):
// black all over, the frame centred in whole pixels, everything converted
// afresh at the next present.
bool WindowHost::AdoptSurface() {
  if (x11_) x11_->MayHaveReadEvents();
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) return false;
  surfaceStale_ = false;
  host::FrameLayout layout = host::FitFrame(surface_->w, surface_->h);
  target_.pitch = surface_->pitch;
  target_.width = surface_->w;
  target_.height = surface_->h;
  target_.bytesPerPixel = surface_->format->BytesPerPixel;
  target_.scale = layout.scale;
  target_.originX = layout.originX;
  target_.originY = layout.originY;
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  host::InvalidatePresenter(*presenter_);
  wholeUpdate_ = true;
  return true;
}

// --- Events. ---

// Blocks until an event comes or the deadline passes, then takes in every
// event that is there; true if there was one.
bool WindowHost::WaitForEvents(Nanos deadline) {
  return x11_ ? x11_->Wait(deadline) : WaitThroughSdl(deadline);
}

// Elsewhere SDL waits. Its wait has fetched the events from the display
// already, so the queue is emptied without asking the display again.
bool WindowHost::WaitThroughSdl(Nanos deadline) {
  SDL_Event event;
  bool waited = false;
  bool any = false;
  for (;;) {
    Nanos now = SteadyNow();
    if (now >= deadline) break;
    waited = true;
    if (SDL_WaitEventTimeout(&event, TimeoutUntil(deadline, now, pacer_->LongestWait())) != 0) {
      HandleEvent(event);
      any = true;
      break;
    }
  }
  if (!waited) SDL_PumpEvents();
  return TakeQueuedEvents() || any;
}

bool WindowHost::TakeQueuedEvents() {
  SDL_Event event;
  bool any = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    HandleEvent(event);
    any = true;
  }
  pacer_->EventsTaken();
  return any;
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    if (trace_.On()) trace_.Key(SDL_GetScancodeName(event.key.keysym.scancode));
    pacer_->KeyTaken();
  }
  if (input_.Handle(event)) return;
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: surfaceStale_ = true; break;
    case SDL_WINDOWEVENT_EXPOSED: wholeUpdate_ = true; break;
    default: break;
  }
}

}  // namespace

int RunInWindowWith(const WindowOptions& window, const std::function<int(platform::Host&)>& program) {
  WindowHost host(window.passRate, window.mute);
  std::string error;
  if (!host.Open(window, error)) {
    std::fprintf(stderr, "sprite16: cannot open a window: %s; --headless --script FILE runs without one\n",
                 error.c_str());
    return exit_codes::kNoWindow;
  }
  return program(host);
}

int RunInWindow(const WindowOptions& window, const app::RunOptions& run) {
  return RunInWindowWith(window, [&run](platform::Host& host) {
    app::ResetMachine();
    return app::RunProgram(host, run);
  });
}

}  // namespace window
