#include "host/pass_pacer.h"

#include <algorithm>
#include <utility>

namespace host {

namespace {
constexpr int64_t kNanosPerSecond = 1'000'000'000;
}  // namespace

PassPacer::PassPacer(Clock clock, const Settings& settings)
    : clock_(std::move(clock)),
      passRate_(settings.passRate > 0 ? settings.passRate : Settings::kDefaultPassRate),
      refreshPeriod_(kNanosPerSecond /
                     (settings.refreshRate > 0 ? settings.refreshRate : Settings::kDefaultRefreshRate)),
      longestLead_(settings.longestLead),
      longestWait_(settings.longestWait),
      maxBurst_(std::max<int64_t>(1, passRate_ * std::max(1, settings.burstRefreshes) * refreshPeriod_.count() /
                                         kNanosPerSecond)),
      refreshStart_(clock_()) {
  Restart();
}

// Passes are owed up to the clock, or up to the time the program has run
// ahead to. Once the program has had them, a changed picture is presented at
// the refresh it belongs to; an unchanged one lets the program run a refresh
// further ahead while the lead allows, and otherwise the front end sleeps
// until the clock catches up.
PassPacer::Step PassPacer::Next(PictureQuery pictureChanged) {
  for (;;) {
    Nanoseconds now = clock_();
    int64_t current = RefreshIndex(now);
    Nanoseconds until = std::max(now, aheadTo_);
    int64_t due = PassesDue(until);
    if (due - passesCounted_ > maxBurst_) passesCounted_ = due - maxBurst_;
    if (due > passesCounted_) {
      owed_ = due - passesCounted_;
      passesCounted_ = due;
      // A program whose passes are slower than the pass rate is owed passes
      // at every look and never sleeps: it must still present and take the
      // events in once a refresh, so that it goes on answering.
      return {current > lastEventsRefresh_ ? Step::Kind::LookThenRun : Step::Kind::Run, {}};
    }
    int64_t pictureRefresh = RefreshIndex(until);  // the refresh the picture belongs to
    if (pictureChanged()) {
      // Ahead of the clock: shown when its refresh comes.
      if (pictureRefresh > current) return {Step::Kind::Sleep, RefreshTime(pictureRefresh)};
      // Otherwise now, unless this refresh has had its present.
      return {current > lastPresentRefresh_ ? Step::Kind::Present : Step::Kind::Sleep, RefreshTime(current + 1)};
    }
    Nanoseconds next = RefreshTime(pictureRefresh + 1);
    if (next - now > longestLead_) return {Step::Kind::Sleep, until};  // the lead is used up
    aheadTo_ = next;
  }
}

void PassPacer::Restart() {
  Nanoseconds now = clock_();
  passClockStart_ = now;
  passesCounted_ = 0;
  owed_ = 1;
  aheadTo_ = now;
}

bool PassPacer::PresentDue() const { return RefreshIndex(clock_()) > lastPresentRefresh_; }

void PassPacer::Presented() { lastPresentRefresh_ = RefreshIndex(clock_()); }

void PassPacer::KeyTaken() { lastPresentRefresh_ = std::min(lastPresentRefresh_, RefreshIndex(clock_()) - 1); }

void PassPacer::EventsTaken() { lastEventsRefresh_ = RefreshIndex(clock_()); }

PassPacer::Nanoseconds PassPacer::NextRefresh() const { return RefreshTime(RefreshIndex(clock_()) + 1); }

int64_t PassPacer::PassesDue(Nanoseconds time) const {
  int64_t elapsed = (time - passClockStart_).count();
  // Whole seconds and the rest apart, so that the product stays in range.
  return elapsed / kNanosPerSecond * passRate_ + elapsed % kNanosPerSecond * passRate_ / kNanosPerSecond;
}

int64_t PassPacer::RefreshIndex(Nanoseconds time) const { return (time - refreshStart_) / refreshPeriod_; }

PassPacer::Nanoseconds PassPacer::RefreshTime(int64_t index) const { return refreshStart_ + index * refreshPeriod_; }

}  // namespace host
