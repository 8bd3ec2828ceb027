// The X display connection behind an SDL window, for a front end that waits
// for the display itself and must know when it is gone.
#pragma once

#include <SDL_video.h>

#include <chrono>
#include <functional>

namespace window {

// The file descriptor of the window's X display connection; -1 when the
// window is not on X11 (or the program was built without the X11 headers).
int X11ConnectionOf(SDL_Window* window);

// Calls `lost` with the cause, and it must not return, when the connection to
// the X display breaks (the server ended, the window was killed from
// outside) or the window is destroyed by another client: Xlib would
// otherwise end the program then and there. Nothing happens off X11.
void OnDisplayLost(void (*lost)(const char* cause));

// Waiting for the window's events on the X display connection itself: SDL's
// own wait asks the display a dozen times around each sleep, which would be
// most of what an idle window costs. SDL reads the connection only when
// called, so once it has pumped, every new event makes the connection
// readable. It pumps again when the connection is readable, when a call
// since the last pump (a present) may have read events along with a reply,
// and at least every `longestGap` for what SDL does on time alone. A look
// that does not wait (a deadline already past) still asks the connection
// once, so that a busy program sees its keys at once.
class X11Wait {
 public:
  using Nanos = std::chrono::nanoseconds;
  struct Calls {
    // Takes in SDL's queued events after a pump; true if there was one.
    std::function<bool()> takeQueued;
    // The connection had nothing waiting.
    std::function<void()> nothingWaiting;
  };

  // `connection` as X11ConnectionOf gives it.
  X11Wait(int connection, Nanos longestGap, Calls calls);
  // An SDL call may have read events from the connection into Xlib's queue.
  void MayHaveReadEvents() { unpumped_ = true; }
  // Blocks until an event comes or `deadline` (steady clock) passes, then
  // takes in every event that is there; true if there was one.
  bool Wait(Nanos deadline);

 private:
  int connection_;
  Nanos longestGap_;
  Calls calls_;
  bool unpumped_ = true;
  Nanos lastPump_{};
};

}  // namespace window
