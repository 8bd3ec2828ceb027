// The pace of a front end that runs the program on its own thread: how many
// passes of the program's polling loops may run now, when to present, and
// how long to sleep. It knows nothing of windows or displays; it reads the
// time from the clock it is given, so that a test can drive it.
//
// Every rate of the program (the cursor blink, the colour cycling) is
// counted in passes, so passes are given out at the pass rate from a budget
// kept against the clock. When the program has had every pass it is owed,
// the front end presents the picture if it changed (once a display refresh
// at most, but what a key does at once) and sleeps until the next refresh or
// an event; the program then runs the passes owed meanwhile in one burst.
//
// While its passes change nothing on the screen the program runs ahead of
// the clock, a refresh's passes at a time, up to a bound (`longestLead`):
// an idle editor changes its picture some twenty times a second, so a front
// end that woke at every refresh would mostly wake for nothing. The first
// changed picture found ahead is presented when its refresh comes. An event
// ends the lead: the program takes the event at once, its passes owed from
// the clock's present time (Restart).
//
// A front end calls the pacer's BeforePoll, BeforeShiftRead and
// WaitForInput from the program's hooks of the same names, giving itself as
// a `PacedHost`: the pacer's loop then asks it to present, to sleep taking
// events and to look at the events waiting. Key presses call KeyTaken(),
// every taking in of events EventsTaken().
//
// Times are the clock's: nanoseconds from any fixed moment.
#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>

namespace host {

// What the pacer's loop asks of a front end.
template <class H>
concept PacedHost = requires(H& host, std::chrono::nanoseconds until) {
  // Whether the program's picture differs from what the screen shows.
  { host.PictureChanged() } -> std::convertible_to<bool>;
  // Shows the changed picture; false when nothing could be shown.
  { host.Present() } -> std::convertible_to<bool>;
  // Sleeps taking events until `until`; true when an event ended the sleep.
  { host.Wait(until) } -> std::convertible_to<bool>;
  // Takes in the events waiting, without sleeping (or as the front end must).
  host.Look();
};

class PassPacer {
 public:
  using Nanoseconds = std::chrono::nanoseconds;
  // A monotonic clock.
  using Clock = std::function<Nanoseconds()>;

  struct Settings {
    static constexpr int kDefaultPassRate = 2000;
    static constexpr int kDefaultRefreshRate = 60;
    int passRate = kDefaultPassRate;        // passes a second; 0 or less means the default
    int refreshRate = kDefaultRefreshRate;  // display refreshes a second; 0 or less means the default
    // How far the program may run ahead of the clock while its passes
    // change nothing on the screen.
    Nanoseconds longestLead = std::chrono::milliseconds(100);
    // A wait for a keystroke comes back at least this often, so that the
    // keyboard services can act on a signal.
    Nanoseconds longestWait = std::chrono::milliseconds(100);
    // After the program was busy elsewhere (a long pass, a slow present),
    // at most this many refreshes' worth of passes are owed: the blink must
    // not race to catch up.
    int burstRefreshes = 2;
  };

  // Refreshes are counted from the clock's time now; the program is owed one
  // pass at once.
  PassPacer(Clock clock, const Settings& settings);

  // Before each poll of the keyboard: one pass.
  template <PacedHost Host>
  void BeforePoll(Host& host) {
    if (!PassOwed()) Refill(host);
    TakePass();
  }
  // Before a read of the shift flags.
  template <PacedHost Host>
  void BeforeShiftRead(Host& host) {
    if (!PassOwed()) Refill(host);
  }
  // Waiting for a keystroke: presents if due and sleeps taking events until
  // the next refresh, or the settings' `longestWait` at most; the wait owes
  // no passes.
  template <PacedHost Host>
  void WaitForInput(Host& host);
  // The program is held for `length` (a BIOS delay): presents what changed
  // once a refresh and sleeps taking events until the time is up; the hold
  // owes no passes.
  template <PacedHost Host>
  void Hold(Host& host, Nanoseconds length);

  // Whether the program may run a pass now, without the pacer's loop.
  bool PassOwed() const { return owed_ > 0; }
  // The program may go on at once for a pass; the passes after it are owed
  // from now. Call after a wait that an event ended, or any wait the
  // program should not be owed passes for.
  void Restart();

  // A key was taken: what it does is presented at once, even in a refresh
  // that has had its present.
  void KeyTaken();
  // The events were taken in now.
  void EventsTaken();

  // The most passes owed at once.
  int64_t MaxBurst() const { return maxBurst_; }
  Nanoseconds RefreshPeriod() const { return refreshPeriod_; }
  Nanoseconds LongestWait() const { return longestWait_; }

 private:
  // What the loop does next.
  struct Step {
    enum class Kind {
      Run,          // the program goes on with the passes it is owed
      LookThenRun,  // the same, but present if due and take in the waiting events first
      Present,      // present the changed picture, then call Next again
      Sleep,        // sleep until `until`, taking events
    };
    Kind kind = Kind::Run;
    // Sleep: when to wake. Present: when to wake if nothing could be shown.
    Nanoseconds until{};
  };

  // Sleeps, presents and takes in events until the program is owed a pass.
  template <PacedHost Host>
  void Refill(Host& host);

  // One pass of the program (a poll of the keyboard).
  void TakePass() {
    if (owed_ > 0) --owed_;
  }

  // Whether the front end's picture differs from what the screen shows: a
  // plain function and the front end, so that a call of Next needs no
  // clean-up (a std::function would; under Emscripten's exceptions a call
  // that needs one goes out to JavaScript and back).
  struct PictureQuery {
    bool (*changed)(void* host);
    void* host;
    bool operator()() const { return changed(host); }
  };

  // Call when the program is owed no pass. `pictureChanged` is asked only
  // when no passes are due.
  Step Next(PictureQuery pictureChanged);

  // Whether the current refresh has not had its present yet.
  bool PresentDue() const;
  // A present was made now.
  void Presented();
  // The start of the refresh after the current one.
  Nanoseconds NextRefresh() const;

  int64_t PassesDue(Nanoseconds time) const;
  int64_t RefreshIndex(Nanoseconds time) const;
  Nanoseconds RefreshTime(int64_t index) const;

  Clock clock_;
  int64_t passRate_;
  Nanoseconds refreshPeriod_;
  Nanoseconds longestLead_;
  Nanoseconds longestWait_;
  int64_t maxBurst_;
  Nanoseconds refreshStart_;

  Nanoseconds passClockStart_{};
  int64_t passesCounted_ = 0;  // passes given out since passClockStart_
  int64_t owed_ = 0;           // passes the program may still run before the next Next
  // The time the program has run ahead to; now or earlier when it is not ahead.
  Nanoseconds aheadTo_{};
  int64_t lastPresentRefresh_ = -1;
  int64_t lastEventsRefresh_ = -1;  // the refresh in which the events were last taken in
};

template <PacedHost Host>
void PassPacer::WaitForInput(Host& host) {
  Nanoseconds deadline = clock_() + longestWait_;
  if (PresentDue()) {
    if (host.Present()) Presented();
  } else {  // presented in this refresh already: a later change shows at the next
    deadline = std::min(deadline, NextRefresh());
  }
  host.Wait(deadline);
  Restart();
}

template <PacedHost Host>
void PassPacer::Hold(Host& host, Nanoseconds length) {
  Nanoseconds end = clock_() + length;
  while (clock_() < end) {
    if (PresentDue() && host.PictureChanged() && host.Present()) Presented();
    host.Wait(std::min(end, NextRefresh()));
  }
  Restart();
}

template <PacedHost Host>
void PassPacer::Refill(Host& host) {
  for (;;) {
    Step step = Next({[](void* h) -> bool { return static_cast<Host*>(h)->PictureChanged(); }, &host});
    switch (step.kind) {
      case Step::Kind::Run: return;
      case Step::Kind::LookThenRun:
        if (PresentDue() && host.Present()) Presented();
        host.Look();
        return;
      case Step::Kind::Present:
        if (host.Present()) {
          Presented();
          continue;
        }
        break;  // nothing could be shown
      case Step::Kind::Sleep: break;
    }
    if (host.Wait(step.until)) {
      // The program takes the event now, not once the clock has caught up,
      // and before anything more is shown, so that the next present is the
      // one that shows what the event did.
      Restart();
      return;
    }
  }
}

}  // namespace host
