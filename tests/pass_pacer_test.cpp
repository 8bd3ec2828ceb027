// The window's pacing on a clock of the test's own: a simulated program
// whose passes take a given time and whose picture changes every so many
// passes (the cursor blink), run through the pacer's own loop, and
// checked against the pass rate and the bounds of the run-ahead and the
// burst worked out from the settings alone.
#include "host/pass_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <vector>

namespace {

using namespace std::chrono_literals;
using host::PassPacer;
using Nanos = std::chrono::nanoseconds;

constexpr int kBlinkPasses = 101;

double Seconds(Nanos t) { return std::chrono::duration<double>(t).count(); }

// The editor idling (or busy) in a front end of the test's own. Sleeping
// moves the clock to the wake time, or to the next event before it.
class Simulation {
 public:
  struct Options {
    PassPacer::Settings settings;
    Nanos passCost = 3us;             // clock time one pass takes
    int changeEvery = kBlinkPasses;   // the picture changes every this many passes; 0: never
    Nanos busyAt = Nanos::max();      // the first chunk's last pass from this time on...
    Nanos busyFor{};                  // ...takes this long
    std::vector<Nanos> events;        // times from the start at which a key is pressed
  };

  struct Shown {
    Nanos at;
    int64_t step;        // the blink step the present showed
    int64_t keyChanges;  // the key presses whose change it showed
  };

  explicit Simulation(Options options)
      : options_(std::move(options)), pacer_([this] { return now_; }, options_.settings) {
    for (Nanos e : options_.events) events_.push_back(kStart + e);
    rate_ = options_.settings.passRate;
  }

  // The program held in a BIOS delay for `length`.
  void Hold(Nanos length) { pacer_.Hold(*this, length); }

  // Runs the program's passes until `duration` of the clock has gone by.
  void RunFor(Nanos duration) {
    Nanos end = now_ + duration;
    while (now_ < end) Pass();
  }

  static constexpr Nanos kStart = 5s;  // any moment will do
  Nanos Elapsed() const { return now_ - kStart; }
  int64_t passes = 0;
  std::vector<Shown> presents;
  std::vector<Nanos> looks;        // the times the front end looked at the events without sleeping
  std::vector<Nanos> keyTimes;     // when each key was taken
  int64_t sleeps = 0;
  int64_t mostPassesAhead = 0;     // of the clock since the last restart
  int64_t chunkAfterBusySpell = -1;  // passes owed right after the busy pass
  Nanos busyEnded{};
  PassPacer& pacer() { return pacer_; }

  // What the pacer asks of the front end.
  bool PictureChanged() const { return Changed(); }
  bool Present() {
    if (!Changed()) return false;
    shownStep_ = Step();
    shownKeys_ = keyChanges_;
    presents.push_back({now_ - kStart, shownStep_, shownKeys_});
    return true;
  }
  bool Wait(Nanos deadline) {
    ++sleeps;
    bool event = TakeEvents(deadline);
    if (event) {  // the pacer restarts the passes from now
      restartAt_ = now_;
      sinceRestart_ = 0;
    }
    return event;
  }
  void Look() {
    looks.push_back(now_);
    TakeEvents(now_);
  }

 private:
  // One pass of the editor's main loop: a read of the shift flags, a poll,
  // the pass's work.
  void Pass() {
    pacer_.BeforeShiftRead(*this);
    pacer_.BeforePoll(*this);
    ++passes;
    ++sinceRestart_;
    int64_t clockOwes = 1 + (now_ - restartAt_).count() * rate_ / 1'000'000'000;
    mostPassesAhead = std::max(mostPassesAhead, sinceRestart_ - clockOwes);
    if (keyPending_) {
      ++keyChanges_;
      keyPending_ = false;
    }
    if (chunkAfterBusySpell < 0 && busyEnded != Nanos{} && !pacer_.PassOwed())
      chunkAfterBusySpell = passes - passesAtBusyEnd_;
    if (busyEnded == Nanos{} && Elapsed() >= options_.busyAt && !pacer_.PassOwed()) {
      now_ += options_.busyFor;
      busyEnded = now_;
      passesAtBusyEnd_ = passes;
    } else {
      now_ += options_.passCost;
    }
  }

  int64_t Step() const { return options_.changeEvery > 0 ? passes / options_.changeEvery : 0; }
  bool Changed() const { return Step() != shownStep_ || keyChanges_ != shownKeys_; }

  bool TakeEvents(Nanos deadline) {
    bool event = !events_.empty() && events_.front() <= deadline;
    now_ = std::max(now_, event ? events_.front() : deadline);
    if (event) {
      events_.pop_front();
      keyTimes.push_back(now_ - kStart);
      keyPending_ = true;
      pacer_.KeyTaken();
    }
    pacer_.EventsTaken();
    return event;
  }

  Options options_;
  Nanos now_ = kStart;
  PassPacer pacer_;
  int64_t rate_ = 0;
  std::deque<Nanos> events_;
  Nanos restartAt_ = kStart;
  int64_t sinceRestart_ = 0;
  int64_t shownStep_ = 0;
  int64_t shownKeys_ = 0;
  int64_t keyChanges_ = 0;
  bool keyPending_ = false;
  int64_t passesAtBusyEnd_ = 0;
};

struct Rates {
  int passRate;
  int refreshRate;
};

class PassPacerRates : public ::testing::TestWithParam<Rates> {
 protected:
  PassPacer::Settings Settings() const {
    return {.passRate = GetParam().passRate, .refreshRate = GetParam().refreshRate};
  }
  double Period() const { return 1.0 / GetParam().refreshRate; }
  double Rate() const { return GetParam().passRate; }
};

// Over a long idle run the passes keep to the pass rate, so the blink steps
// every 101 passes at the rate's speed: step k shows at the first refresh
// after the clock reached its pass, never early, never a refresh late, and
// no step is skipped.
TEST_P(PassPacerRates, TheBlinkStepsEvery101PassesAtThePassRate) {
  Simulation run({.settings = Settings(), .events = {}});
  run.RunFor(60s);
  double seconds = Seconds(run.Elapsed());
  EXPECT_NEAR(static_cast<double>(run.passes), seconds * Rate(), Rate() * 0.1 + 1);

  // The last step may be waiting for its refresh.
  ASSERT_FALSE(run.presents.empty());
  EXPECT_GE(run.presents.size() + 1, static_cast<size_t>(run.passes / kBlinkPasses));
  EXPECT_LE(run.presents.size(), static_cast<size_t>(run.passes / kBlinkPasses));
  for (size_t i = 0; i < run.presents.size(); ++i) {
    const Simulation::Shown& shown = run.presents[i];
    ASSERT_EQ(shown.step, static_cast<int64_t>(i + 1)) << "present " << i;
    // The pass that made step k is pass 101k - 1 counted from 0, and pass 0
    // comes at once.
    double due = (kBlinkPasses * shown.step - 1) / Rate();
    EXPECT_GE(Seconds(shown.at), due - 1e-9) << "step " << shown.step << " shown early";
    EXPECT_LE(Seconds(shown.at), due + Period() + 0.001) << "step " << shown.step << " shown late";
  }
}

// While nothing changes on the screen the program runs ahead by as much as
// the lead allows and no further, and the front end sleeps once a lead,
// not once a refresh.
TEST_P(PassPacerRates, TheRunAheadReachesItsBoundAndNeverPassesIt) {
  PassPacer::Settings settings = Settings();
  Simulation run({.settings = settings, .changeEvery = 0, .events = {}});
  run.RunFor(20s);
  double lead = Seconds(settings.longestLead);
  EXPECT_LE(run.mostPassesAhead, static_cast<int64_t>(lead * Rate()) + 1);
  EXPECT_GE(run.mostPassesAhead, static_cast<int64_t>((lead - Period()) * Rate()));
  double seconds = Seconds(run.Elapsed());
  EXPECT_LE(run.sleeps, static_cast<int64_t>(seconds / (lead - Period())) + 2);
  EXPECT_NEAR(static_cast<double>(run.passes), seconds * Rate(), lead * Rate() + 1);
  EXPECT_TRUE(run.presents.empty());
}

// A key is taken as it comes and what it does is shown by the pass after it,
// at once, though the blink presented in the same refresh.
TEST_P(PassPacerRates, WhatAKeyDoesShowsAtOnce) {
  std::mt19937 random(11);
  std::vector<Nanos> events;
  Nanos t = 0ns;
  for (int i = 0; i < 200; ++i) events.push_back(t += Nanos(std::uniform_int_distribution<int64_t>(1, 150'000'000)(random)));
  Simulation::Options options{.settings = Settings(), .events = events};
  Simulation run(options);
  run.RunFor(t + 1s);

  ASSERT_EQ(run.keyTimes.size(), events.size());
  for (size_t k = 0; k < events.size(); ++k) {
    // Taken at once, or after the passes run ahead when it came.
    EXPECT_LE(run.keyTimes[k] - events[k], 1ms) << "key " << k << " waited";
    auto shown = std::find_if(run.presents.begin(), run.presents.end(),
                              [&](const Simulation::Shown& s) { return s.keyChanges > static_cast<int64_t>(k); });
    ASSERT_NE(shown, run.presents.end()) << "key " << k << " never shown";
    EXPECT_LE(shown->at - run.keyTimes[k], 2 * options.passCost) << "key " << k;
  }
  EXPECT_LE(run.mostPassesAhead, static_cast<int64_t>(Seconds(options.settings.longestLead) * Rate()) + 1);
}

// A program slower than the pass rate never sleeps, but still presents and
// takes the events in at every look at the clock: once a refresh, or once a
// burst of passes when those take longer.
TEST_P(PassPacerRates, ASlowProgramStillLooksOnceARefresh) {
  Simulation::Options options{.settings = Settings(), .passCost = Nanos(static_cast<int64_t>(2e9 / Rate())), .events = {}};
  Simulation run(options);
  run.RunFor(5s);
  EXPECT_EQ(run.sleeps, 0);
  ASSERT_GE(run.looks.size(), 2u);
  Nanos longestGap{};
  for (size_t i = 1; i < run.looks.size(); ++i) longestGap = std::max(longestGap, run.looks[i] - run.looks[i - 1]);
  EXPECT_LE(longestGap, std::max(run.pacer().RefreshPeriod(), run.pacer().MaxBurst() * options.passCost) +
                            options.passCost);
  EXPECT_GE(static_cast<int64_t>(run.presents.size()), run.passes / kBlinkPasses - 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, PassPacerRates,
                         ::testing::Values(Rates{2000, 60}, Rates{2000, 144}, Rates{1000, 50}, Rates{18, 60}),
                         [](const auto& info) {
                           return std::to_string(info.param.passRate) + "PassesAt" +
                                  std::to_string(info.param.refreshRate) + "Hz";
                         });

// After a busy spell (a long pass, a slow present) the program is owed the
// passes of the spell up to its burst, two refreshes' worth, and no more:
// the blink does not race to catch up, and the run keeps the pass rate from
// the spell's end.
class PassPacerBusySpell : public ::testing::TestWithParam<Nanos> {};

TEST_P(PassPacerBusySpell, OwesAtMostItsBurst) {
  constexpr int kRate = 2000;
  constexpr int kRefreshRate = 60;
  const Nanos length = GetParam();
  Simulation::Options options{.settings = {}, .busyAt = 2s, .busyFor = length, .events = {}};
  Simulation run(options);
  run.RunFor(10s + length);
  int64_t burst = run.pacer().MaxBurst();
  EXPECT_EQ(burst, kRate * 2 / kRefreshRate);
  ASSERT_GE(run.chunkAfterBusySpell, 0) << "the spell never came";
  // The program may have been ahead of the clock when the spell began, by
  // as much as the lead; after a shorter spell it runs at most a refresh's
  // passes, ahead again or owed.
  if (length > options.settings.longestLead + 2s / kRefreshRate)
    EXPECT_EQ(run.chunkAfterBusySpell, burst);
  else
    EXPECT_LE(run.chunkAfterBusySpell, std::max(length.count() * kRate / 1'000'000'000, int64_t{kRate / kRefreshRate}) + 1);
  double paced = Seconds(run.Elapsed() - length);
  EXPECT_NEAR(static_cast<double>(run.passes), paced * kRate + run.chunkAfterBusySpell, 0.1 * kRate);
}

INSTANTIATE_TEST_SUITE_P(Spells, PassPacerBusySpell, ::testing::Values(10ms, 30ms, 1s, 3600s),
                         [](const auto& info) { return std::to_string(info.param.count() / 1'000'000) + "ms"; });

}  // namespace

// A hold (the beep) lasts its whole length even when keys come, takes those
// keys in, and runs no pass of the program.
TEST(PassPacerHold, LastsItsLengthAndTakesTheKeysThatCome) {
  Simulation sim({.settings = {}, .events = {120ms, 300ms}});
  sim.RunFor(50ms);
  Nanos holdStart = sim.Elapsed();
  int64_t passesBefore = sim.passes;
  sim.Hold(500ms);
  EXPECT_EQ(sim.Elapsed(), holdStart + 500ms);
  EXPECT_EQ(sim.keyTimes, (std::vector<Nanos>{120ms, 300ms}));
  EXPECT_EQ(sim.passes, passesBefore);
}
