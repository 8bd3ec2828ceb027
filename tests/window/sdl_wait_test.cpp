// The window's wait for events where it cannot wait on an X connection (on
// every system but X11): through SDL's own wait. SDL's dummy video driver
// gives a window with no display behind it, so the window takes that path;
// the events come from SDL's queue, pushed by the test.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "window/window.h"
#include "platform/bios_keyboard.h"

namespace {

namespace bios = platform::bios;
using namespace std::chrono_literals;

class SdlWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* was = getenv("SDL_VIDEODRIVER");
    if (was != nullptr) savedDriver_ = was;
    hadDriver_ = was != nullptr;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  void TearDown() override {
    if (hadDriver_)
      setenv("SDL_VIDEODRIVER", savedDriver_.c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }

  // Runs `program` in the window; fails the test when the window does not open.
  static void InWindow(const std::function<void(platform::Host&)>& program) {
    int code = window::RunInWindowWith({.scale = 1}, [&](platform::Host& host) {
      app::ResetMachine();
      program(host);
      return 0;
    });
    ASSERT_EQ(code, 0) << "no window on SDL's dummy driver";
  }

  static SDL_Event Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    return e;
  }
  static SDL_Event Quit() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return e;
  }

  // The scan codes of the keystrokes in the BIOS buffer, taken out.
  static std::vector<int> TakeScanCodes() {
    std::vector<int> codes;
    platform::Keystroke k;
    while (bios::PopKeystroke(k)) codes.push_back(k.scan);
    return codes;
  }

 private:
  std::string savedDriver_;
  bool hadDriver_ = false;
};

// SDL's wait hands back the first event itself and leaves the rest queued:
// both must reach the keyboard, in order, from one wait.
TEST_F(SdlWaitTest, OneWaitTakesEveryQueuedEventInOrder) {
  InWindow([](platform::Host& host) {
    host.WaitForInput();  // the window's own events from its opening
    for (SDL_Event e : {Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A), Quit(),
                        Key(SDL_KEYDOWN, SDL_SCANCODE_B), Key(SDL_KEYUP, SDL_SCANCODE_B)})
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    host.WaitForInput();
    // A, the close button's Esc, B.
    EXPECT_EQ(TakeScanCodes(), (std::vector<int>{30, 1, 48}));
  });
}

// A wait with nothing to take comes back at its deadline, so that the
// program can act on a signal; a key that comes while the window sleeps in
// SDL's wait is taken. A watchdog
// pushes events should the waits not end, so that the test fails rather
// than hangs.
TEST_F(SdlWaitTest, AWaitEndsWithAnEventOrAtItsDeadline) {
  InWindow([](platform::Host& host) {
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
      for (int i = 0; !done; ++i) {
        std::this_thread::sleep_for(50ms);
        if (i < 100) continue;
        SDL_Event e = Quit();
        SDL_PushEvent(&e);
      }
    });
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) host.WaitForInput();
    auto empty = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(TakeScanCodes().empty());
    // Each empty wait lasts at most a tenth of a second.
    EXPECT_LT(empty, 2s);

    std::thread presser([] {
      std::this_thread::sleep_for(20ms);
      SDL_Event e = Key(SDL_KEYDOWN, SDL_SCANCODE_C);
      SDL_PushEvent(&e);
    });
    int waits = 0;
    while (bios::BufferedKeystrokes() == 0 && waits < 50) {
      host.WaitForInput();
      ++waits;
    }
    presser.join();
    done = true;
    watchdog.join();
    EXPECT_EQ(TakeScanCodes(), std::vector<int>{46});
  });
}

}  // namespace
