#include "frontend/window.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "frontend/frame_presenter.h"
#include "frontend/present_trace.h"
#include "frontend/window_input.h"
#include "frontend/x11_connection.h"
#include "frontend/window_title.h"
#include "frontend/x11_errors.h"
#include "platform/dac.h"
#include "platform/video.h"

namespace frontend {

namespace {

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::nanoseconds;

constexpr int kMaxDefaultScale = 4;
constexpr int kDefaultRefreshRate = 60;
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// A wait for a keystroke comes back at least this often, so that the
// keyboard services can act on a signal.
constexpr auto kLongestWait = std::chrono::milliseconds(100);
// While its passes change nothing on the screen, the program may run this
// far ahead of the clock.
constexpr auto kLongestLead = std::chrono::milliseconds(100);
// After the program was busy elsewhere, at most this many refreshes' worth of
// passes are owed: the blink must not race to catch up.
constexpr int kMaxBurstRefreshes = 2;
// Reads of the shift flags with no poll between them that count as one pass,
// for a loop that watches the modifiers alone (it must still be paced, and
// see the modifiers change). The editor's loops read the flags twice a pass
// and poll once.
constexpr int kShiftReadsPerPass = 8;
// The pass clock moves on by this much at a time so that its arithmetic never
// overflows, however long the program runs.
constexpr int64_t kPassClockSpanSeconds = 3600;

uint32_t MapToSurface(const void* format, uint8_t red, uint8_t green, uint8_t blue) {
  return SDL_MapRGB(static_cast<const SDL_PixelFormat*>(format), red, green, blue);
}

int DefaultScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int fits = std::min(usable.w / kFrameWidth, usable.h / kFrameHeight);
  return std::clamp(fits, 1, kMaxDefaultScale);
}

// The program's one thread runs the window too: whenever the program looks
// at the keyboard, the hooks below pace it, take in events and present the
// frame.
//
// Pacing: every rate of the program is counted in passes of its polling
// loops (a poll is a pass), so passes are given out at the pass rate from a
// budget kept against the clock. When the program has had every pass it is
// owed and the picture changed, the window presents (once a refresh at
// most, but what a key does at once) and sleeps until the next display
// refresh (or an event), and the program then runs the passes owed
// meanwhile in one burst.
//
// A window that woke at every refresh would mostly wake for nothing: an
// idle editor changes its picture some twenty times a second (the cursor
// blink). So while the passes change nothing on the screen, the program runs
// ahead of the clock, a refresh's passes at a time, up to kLongestLead. The
// first changed picture is converted into the window surface at once, while
// the frame is still in the cache, and the window sleeps until the refresh
// it belongs to and copies it to the screen then, on time. An event ends the
// lead: the program takes it at once, from the clock's present time, and
// what was converted ahead shows with what the program does next.
//
// The sleep, and with it the taking in of events, comes at the program's
// next look at the keyboard after its last pass, which in the editor's loops
// is a read of the shift flags: so a modifier and a key pressed together are
// both there when the key code reads the flags and then polls, as they would
// be on a PC, where the modifier went down a little earlier.
class WindowHost final : public platform::Host {
 public:
  explicit WindowHost(int passRate) : passRate_(passRate > 0 ? passRate : 2000) {}
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool Open(const WindowOptions& options, std::string& error);

  void BeforeShiftRead() override;
  void BeforePoll() override;
  void WaitForInput() override;

 private:
  void TakePass();
  void Refill();
  void GivePasses(int64_t due);
  int64_t PassesDue(Clock::time_point now) const;
  void RestartPassClock(Clock::time_point now);
  int64_t RefreshIndex(Clock::time_point now) const;
  Clock::time_point RefreshTime(int64_t index) const;

  void PresentIfDue(Clock::time_point now);
  bool PictureChanged() const;
  bool Present();
  bool Prepare();
  bool Ready() const { return readyWhole_ || readyRects_ > 0; }
  void Show();
  void UpdateTitle();
  bool AdoptSurface();
  bool WaitForEvents(Clock::time_point deadline);
  bool WaitForDisplay(Clock::time_point deadline);
  bool WaitThroughSdl(Clock::time_point deadline);
  bool TakeQueuedEvents();
  void HandleEvent(const SDL_Event& event);

  const int passRate_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  int displayFd_ = -1;  // the X connection, when the window is on X11
  // An SDL call since the last pump may have read events from the display
  // into Xlib's queue, where a wait on the connection does not see them.
  bool unpumped_ = true;
  Clock::time_point lastPump_;
  SDL_Surface* surface_ = nullptr;
  bool surfaceStale_ = true;  // the window changed size: fetch its surface again
  bool wholeUpdate_ = false;  // copy the whole surface to the screen at the next present
  PixelTarget target_;
  std::unique_ptr<PresenterState> presenter_;
  ChangedRects changed_;
  // Converted into the surface, not yet copied to the screen: these
  // rectangles of it, or all of it; and the refresh at which a picture
  // converted ahead of its time is to be shown, -1 for none.
  SDL_Rect updateRects_[2 * kMaxChangedRects];
  int readyRects_ = 0;
  bool readyWhole_ = false;
  int64_t readyRefresh_ = -1;
  WindowInput input_;
  PresentTrace trace_;
  TitleParts titleShown_;  // what the window's title says now
  bool titleSet_ = false;

  Clock::time_point passClockStart_;
  int64_t passesCounted_ = 0;  // passes given out since passClockStart_
  int64_t passesOwed_ = 0;     // passes the program may still run before the next look at the clock
  int64_t maxBurst_ = 1;
  int shiftReads_ = 0;  // reads of the shift flags since the last poll
  // The time the program has run ahead to; now or earlier when it is not ahead.
  Clock::time_point aheadTo_;

  Clock::time_point refreshStart_;
  Nanos refreshPeriod_{kNanosPerSecond / kDefaultRefreshRate};
  int64_t lastPresentRefresh_ = -1;
  int64_t lastEventsRefresh_ = -1;  // the refresh in which the events were last taken in
};

WindowHost::~WindowHost() {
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
  IgnoreLateWakeupErrors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  sdlStarted_ = true;

  int scale = options.scale > 0 ? options.scale : DefaultScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("sprite16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth * scale,
                             kFrameHeight * scale, flags);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kFrameWidth, kFrameHeight);
  displayFd_ = X11ConnectionOf(window_);

  int refreshRate = kDefaultRefreshRate;
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refreshRate = mode.refresh_rate;
  refreshPeriod_ = Nanos(kNanosPerSecond / refreshRate);
  maxBurst_ = std::max<int64_t>(1, int64_t{passRate_} * kMaxBurstRefreshes / refreshRate);

  presenter_ = std::make_unique<PresenterState>();
  if (!AdoptSurface()) {
    error = SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  Clock::time_point now = Clock::now();
  refreshStart_ = now;
  RestartPassClock(now);
  return true;
}

// --- The hooks. ---

void WindowHost::BeforeShiftRead() {
  if (passesOwed_ == 0) Refill();
  if (++shiftReads_ < kShiftReadsPerPass) return;
  shiftReads_ = 0;
  TakePass();
}

void WindowHost::BeforePoll() {
  shiftReads_ = 0;
  if (passesOwed_ == 0) Refill();
  TakePass();
}

void WindowHost::WaitForInput() {
  Clock::time_point now = Clock::now();
  Clock::time_point deadline = now + kLongestWait;
  int64_t refresh = RefreshIndex(now);
  if (refresh > lastPresentRefresh_)
    PresentIfDue(now);
  else  // presented in this refresh already: a later change shows at the next
    deadline = std::min(deadline, RefreshTime(refresh + 1));
  WaitForEvents(deadline);
  // The time spent waiting owes the program no passes.
  RestartPassClock(Clock::now());
}

// --- Pacing. ---

void WindowHost::TakePass() {
  if (passesOwed_ > 0) --passesOwed_;
}

// Waits until the program is owed a pass again: passes are owed up to the
// clock, or up to the time the program has run ahead to. Once the program
// has had them, a changed picture is presented at the refresh it belongs
// to; an unchanged one lets the program run a refresh further ahead, while
// the lead allows, and otherwise the window sleeps until the clock catches
// up. Events are taken in during the sleeps.
void WindowHost::Refill() {
  for (;;) {
    Clock::time_point now = Clock::now();
    int64_t current = RefreshIndex(now);
    if (readyRefresh_ >= 0 && current >= readyRefresh_) {
      Show();
      lastPresentRefresh_ = current;
    }
    Clock::time_point until = std::max(now, aheadTo_);
    int64_t due = PassesDue(until);
    if (due - passesCounted_ > maxBurst_) passesCounted_ = due - maxBurst_;
    if (due > passesCounted_) {
      GivePasses(due);
      // A program whose passes are slower than the pass rate is owed passes
      // at every look and never sleeps: the window still presents and takes
      // the events in once a refresh, so that it goes on answering.
      if (RefreshIndex(now) > lastEventsRefresh_) {
        PresentIfDue(now);
        WaitForEvents(now);
      }
      return;
    }
    int64_t pictureRefresh = RefreshIndex(until);  // the refresh the picture belongs to
    Clock::time_point wake;
    if (PictureChanged()) {
      if (pictureRefresh > current) {
        // Ahead of the clock: converted now, shown when its refresh comes.
        if (readyRefresh_ < 0 && Prepare()) readyRefresh_ = pictureRefresh;
        wake = RefreshTime(readyRefresh_ >= 0 ? readyRefresh_ : pictureRefresh);
      } else if (current > lastPresentRefresh_ && Present()) {
        lastPresentRefresh_ = current;
        continue;
      } else {
        // This refresh has had its present (or none could be made).
        wake = RefreshTime(current + 1);
      }
    } else {
      Clock::time_point next = RefreshTime(pictureRefresh + 1);
      if (next - now <= kLongestLead) {
        aheadTo_ = next;
        continue;
      }
      wake = until;  // the lead is used up
    }
    if (WaitForEvents(wake)) {
      // The program takes the event now, not once the clock has caught up,
      // and before anything more is shown, so that the next present is the
      // one that shows what the event did.
      readyRefresh_ = -1;
      RestartPassClock(Clock::now());
      return;
    }
  }
}

void WindowHost::GivePasses(int64_t due) {
  passesOwed_ = due - passesCounted_;
  passesCounted_ = due;
  if (passesCounted_ >= int64_t{passRate_} * kPassClockSpanSeconds) {
    passClockStart_ += std::chrono::seconds(kPassClockSpanSeconds);
    passesCounted_ -= int64_t{passRate_} * kPassClockSpanSeconds;
  }
}

int64_t WindowHost::PassesDue(Clock::time_point now) const {
  int64_t elapsed = std::chrono::duration_cast<Nanos>(now - passClockStart_).count();
  // Whole seconds and the rest apart, so that the product stays in range.
  return elapsed / kNanosPerSecond * passRate_ + elapsed % kNanosPerSecond * passRate_ / kNanosPerSecond;
}

// The program may go on at once for a pass; the passes after it are owed
// from now.
void WindowHost::RestartPassClock(Clock::time_point now) {
  passClockStart_ = now;
  passesCounted_ = 0;
  passesOwed_ = 1;
  aheadTo_ = now;
}

int64_t WindowHost::RefreshIndex(Clock::time_point now) const { return (now - refreshStart_) / refreshPeriod_; }

Clock::time_point WindowHost::RefreshTime(int64_t index) const { return refreshStart_ + index * refreshPeriod_; }

// --- Presenting. ---

void WindowHost::PresentIfDue(Clock::time_point now) {
  int64_t refresh = RefreshIndex(now);
  if (refresh <= lastPresentRefresh_) return;
  if (Present()) lastPresentRefresh_ = refresh;
}

// Also true while something converted is still to be copied to the screen.
bool WindowHost::PictureChanged() const {
  return surfaceStale_ || wholeUpdate_ || Ready() ||
         ShowsChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries());
}

// Converts and shows what changed, with anything converted before; false
// when there is nothing to show.
bool WindowHost::Present() {
  Prepare();
  if (surfaceStale_ || !Ready()) return false;
  Show();
  return true;
}

// Converts what changed into the surface and adds it to what is to be
// copied to the screen; false when that gained nothing.
bool WindowHost::Prepare() {
  if (surfaceStale_ && !AdoptSurface()) return false;
  bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
  target_.pixels = static_cast<uint8_t*>(surface_->pixels);
  PresentChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries(), MapToSurface,
                 surface_->format, target_, changed_);
  if (locked) SDL_UnlockSurface(surface_);
  if (wholeUpdate_) {
    wholeUpdate_ = false;
    readyWhole_ = true;
    return true;
  }
  bool gained = false;
  for (int i = 0; i < changed_.count; ++i) {
    TargetRect r;
    if (!TargetRectOf(target_, changed_.rects[i], r)) continue;
    gained = true;
    if (readyRects_ == static_cast<int>(std::size(updateRects_)))
      readyWhole_ = true;  // too many to list
    else
      updateRects_[readyRects_++] = SDL_Rect{r.x, r.y, r.w, r.h};
  }
  return gained;
}

// Copies what was converted to the screen.
void WindowHost::Show() {
  unpumped_ = true;
  if (readyWhole_)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, updateRects_, readyRects_);
  trace_.Present();
  UpdateTitle();
  readyWhole_ = false;
  readyRects_ = 0;
  readyRefresh_ = -1;
}

// Every part of the title changes the picture too, so a present is where
// the title can change; it is set only when it does.
void WindowHost::UpdateTitle() {
  if (titleSet_ && IsCurrent(titleShown_)) return;
  titleShown_ = CurrentTitleParts();
  SDL_SetWindowTitle(window_, WindowTitle(titleShown_).c_str());
  titleSet_ = true;
}

// Takes the window's surface as it is now (at the start, after a resize):
// black all over, the frame centred in whole pixels, everything converted
// afresh at the next present.
bool WindowHost::AdoptSurface() {
  unpumped_ = true;
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) return false;
  surfaceStale_ = false;
  FrameLayout layout = FitFrame(surface_->w, surface_->h);
  target_.pitch = surface_->pitch;
  target_.width = surface_->w;
  target_.height = surface_->h;
  target_.bytesPerPixel = surface_->format->BytesPerPixel;
  target_.scale = layout.scale;
  target_.originX = layout.originX;
  target_.originY = layout.originY;
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  InvalidatePresenter(*presenter_);
  wholeUpdate_ = true;
  return true;
}

// --- Events. ---

// Blocks until an event comes or the deadline passes, then takes in every
// event that is there; true if there was one.
bool WindowHost::WaitForEvents(Clock::time_point deadline) {
  return displayFd_ >= 0 ? WaitForDisplay(deadline) : WaitThroughSdl(deadline);
}

// On X11 the window waits on the display connection itself: SDL's own wait
// asks the display a dozen times around each sleep, which would be most of
// what an idle window costs. SDL reads the connection only when called, so
// once it has pumped, every new event makes the connection readable. It
// pumps again when the connection is readable, when a call since the last
// pump (a present) may have read events along with a reply, and at least
// every kLongestWait for what SDL does on time alone.
bool WindowHost::WaitForDisplay(Clock::time_point deadline) {
  bool any = false;
  for (;;) {
    Clock::time_point now = Clock::now();
    if (unpumped_ || now - lastPump_ >= kLongestWait) {
      SDL_PumpEvents();
      unpumped_ = false;
      lastPump_ = now;
      any = TakeQueuedEvents();
    }
    if (any || now >= deadline) return any;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    int timeout = static_cast<int>(std::min<int64_t>(left.count(), kLongestWait.count()));
    pollfd display{displayFd_, POLLIN, 0};
    int ready = poll(&display, 1, timeout);
    if (ready < 0 && errno == EINTR) return false;  // a signal: as after a timeout
    if (ready > 0) unpumped_ = true;
  }
}

// Elsewhere SDL waits. Its wait has fetched the events from the display
// already, so the queue is emptied without asking the display again.
bool WindowHost::WaitThroughSdl(Clock::time_point deadline) {
  SDL_Event event;
  bool waited = false;
  bool any = false;
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    int timeout = static_cast<int>(std::min<int64_t>(left.count(), kLongestWait.count()));
    waited = true;
    if (SDL_WaitEventTimeout(&event, timeout) != 0) {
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
  lastEventsRefresh_ = RefreshIndex(Clock::now());
  return any;
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    if (trace_.On()) trace_.Key(SDL_GetScancodeName(event.key.keysym.scancode));
    // What a key does is shown at once, even in a refresh that has had its
    // present already: waiting for the next would cost up to a refresh.
    lastPresentRefresh_ = std::min(lastPresentRefresh_, RefreshIndex(Clock::now()) - 1);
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
  WindowHost host(window.passRate);
  std::string error;
  if (!host.Open(window, error)) {
    std::fprintf(stderr, "sprite16: cannot open a window: %s; try --headless --script FILE\n", error.c_str());
    return kNoWindowExitCode;
  }
  return program(host);
}

int RunInWindow(const WindowOptions& window, const app::RunOptions& run) {
  return RunInWindowWith(window, [&run](platform::Host& host) {
    app::ResetMachine();
    return app::RunProgram(host, run);
  });
}

}  // namespace frontend
