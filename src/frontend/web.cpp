#include "frontend/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "frontend/frame_presenter.h"
#include "frontend/key_input.h"
#include "frontend/web_keys.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/video.h"
#include "workspace/bank_status.h"

// The page's side (src/frontend/web/page.js) as `Module.page`.
EM_ASYNC_JS(int, page_sleep, (double ms), { return await Module.page.sleep(ms); });
EM_JS(void, page_draw, (const uint8_t* rgba, int x, int y, int w, int h), { Module.page.draw(rgba, x, y, w, h); });
EM_ASYNC_JS(void, page_store_folder, (), { await Module.page.storeFolder(); });
EM_JS(void, page_ended, (int code), { Module.page.ended(code); });

namespace frontend {

namespace {

constexpr double kFrameMillis = 1000.0 / 60;
// A wait for a keystroke comes back at least this often.
constexpr double kLongestWaitMillis = 100;
// While its passes change nothing on the screen, the program may run this
// far ahead of the clock, so that an idle editor wakes the page a few times
// a second rather than at every frame.
constexpr double kLongestLeadMillis = 100;
// After the program was busy elsewhere, at most this many frames' worth of
// passes are owed: the blink must not race to catch up.
constexpr int kMaxBurstFrames = 2;
// Reads of the shift flags with no poll between them that count as one pass
// (a loop that watches the modifiers alone); the editor's loops read the
// flags twice a pass and poll once.
constexpr int kShiftReadsPerPass = 8;
// A sleep this short would cost the page more than the wait gains: the
// browser's timers come a millisecond late or more.
constexpr double kShortestSleepMillis = 2;

uint32_t MapToRgba(const void*, uint8_t red, uint8_t green, uint8_t blue) {
  // The canvas's bytes are red, green, blue, alpha in memory order.
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16 | 0xFF000000u;
}

// The program's one thread is the page's: whenever the program looks at the
// keyboard, the host paces it and now and then sleeps, which gives the
// browser its thread back to run the page's events (the key handlers below
// come in then) and to show the canvas.
//
// Pacing: passes are given out at the pass rate from a budget kept against
// the clock. When the program has had the passes it is owed, a changed
// picture is drawn (once a frame at most) and the page sleeps until more
// are owed or a key comes. While the passes change nothing, the program
// runs ahead of the clock, a frame's passes at a time, up to
// kLongestLeadMillis; the first changed picture waits for its time.
class PageHost final : public platform::Host {
 public:
  explicit PageHost(int passRate)
      : passRate_(passRate > 0 ? passRate : 2000),
        maxBurst_(std::max<int64_t>(1, static_cast<int64_t>(passRate_ * kMaxBurstFrames * kFrameMillis / 1000))),
        pixels_(std::make_unique<uint8_t[]>(kFramePixels * 4)),
        presenter_(std::make_unique<PresenterState>()) {
    target_.pixels = pixels_.get();
    target_.pitch = kFrameWidth * 4;
    target_.width = kFrameWidth;
    target_.height = kFrameHeight;
    target_.bytesPerPixel = 4;
    RestartPassClock(Now());
  }

  void BeforeShiftRead() override {
    if (owed_ == 0) Refill();
    if (++shiftReads_ < kShiftReadsPerPass) return;
    shiftReads_ = 0;
    TakePass();
  }

  void BeforePoll() override {
    shiftReads_ = 0;
    if (owed_ == 0) Refill();
    TakePass();
  }

  void WaitForInput() override {
    Present(Now());
    Sleep(kLongestWaitMillis);
    // The time spent waiting owes the program no passes.
    RestartPassClock(Now());
  }

  void AfterFileWritten() override { page_store_folder(); }

  // From the page's key handlers, while the program sleeps.
  KeyInput& keys() { return keys_; }
  void KeyCame() {
    keyCame_ = true;
    // What a key does is drawn at once.
    lastDraw_ = -kFrameMillis;
  }

 private:
  static double Now() { return emscripten_get_now(); }

  void TakePass() {
    if (owed_ > 0) --owed_;
  }

  int64_t PassesDue(double until) const {
    return static_cast<int64_t>(std::floor((until - clockStart_) * passRate_ / 1000));
  }

  void RestartPassClock(double now) {
    clockStart_ = now;
    counted_ = 0;
    owed_ = 1;
    aheadTo_ = now;
  }

  void Refill() {
    for (;;) {
      double now = Now();
      double until = std::max(now, aheadTo_);
      int64_t due = PassesDue(until);
      if (due - counted_ > maxBurst_) counted_ = due - maxBurst_;
      if (due > counted_) {
        owed_ = due - counted_;
        counted_ = due;
        // A program whose passes are slower than the pass rate is owed
        // passes at every look: it still lets the page draw and take its
        // events once a frame.
        if (now - lastSleep_ >= kFrameMillis) {
          Present(now);
          if (Sleep(0)) RestartPassClock(Now());
        }
        return;
      }
      double wake;
      if (ShowsChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries())) {
        wake = std::max(until, lastDraw_ + kFrameMillis);  // the picture's time, or the next frame's
        if (wake - now < kShortestSleepMillis) {
          Present(now);
          continue;
        }
      } else if (until + kFrameMillis - now <= kLongestLeadMillis) {
        aheadTo_ = until + kFrameMillis;
        continue;
      } else {
        wake = until;  // the lead is used up
      }
      if (Sleep(wake - now)) {
        // The program takes the key now, not once the clock has caught up.
        RestartPassClock(Now());
        return;
      }
    }
  }

  // True when a key came meanwhile.
  bool Sleep(double ms) {
    keyCame_ = false;
    page_sleep(std::max(0.0, ms));
    lastSleep_ = Now();
    return keyCame_;
  }

  void Present(double now) {
    PresentChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries(), MapToRgba, nullptr, target_,
                   changed_);
    for (int i = 0; i < changed_.count; ++i) {
      const FrameRect& r = changed_.rects[i];
      page_draw(pixels_.get(), r.x, r.y, r.w, r.h);
    }
    if (changed_.count > 0) lastDraw_ = now;
  }

  const int passRate_;
  const int64_t maxBurst_;
  std::unique_ptr<uint8_t[]> pixels_;
  std::unique_ptr<PresenterState> presenter_;
  PixelTarget target_;
  ChangedRects changed_;
  KeyInput keys_;
  bool keyCame_ = false;

  double clockStart_ = 0;
  int64_t counted_ = 0;  // passes given out since clockStart_
  int64_t owed_ = 0;     // passes the program may still run before the next look at the clock
  int shiftReads_ = 0;   // reads of the shift flags since the last poll
  double aheadTo_ = 0;   // the time the program has run ahead to
  double lastDraw_ = -kFrameMillis;
  double lastSleep_ = 0;
};

PageHost* running = nullptr;

}  // namespace

int RunInPage(const PageOptions& page, const app::RunOptions& run) {
  PageHost host(page.passRate);
  app::ResetMachine();
  running = &host;
  int code = app::RunProgram(host, run);
  running = nullptr;
  page_store_folder();
  page_ended(code);
  return code;
}

}  // namespace frontend

// The page's key handlers call these; each says whether the key is one of
// the PC's, so that the page keeps the browser from acting on it.
extern "C" {

// Where the page writes a key's KeyboardEvent.code before a call (the calls
// come in while the program sleeps, so nothing is allocated for them).
char page_code[32];

EMSCRIPTEN_KEEPALIVE char* page_code_buffer() { return page_code; }

EMSCRIPTEN_KEEPALIVE int page_key_down(const char* code, int text, int repeat) {
  auto key = frontend::PcKeyForCode(code);
  if (frontend::running == nullptr) return key.has_value();
  frontend::KeyInput& keys = frontend::running->keys();
  if (key) {
    keys.KeyDown(*key, repeat != 0);
    keys.Text(text);
  } else {
    keys.OtherKeyDown();
  }
  frontend::running->KeyCame();
  return key.has_value();
}

EMSCRIPTEN_KEEPALIVE int page_key_up(const char* code) {
  auto key = frontend::PcKeyForCode(code);
  if (frontend::running == nullptr) return key.has_value();
  if (key) frontend::running->keys().KeyUp(*key);
  frontend::running->KeyCame();
  return key.has_value();
}

// Whether leaving the page now would lose work that is in no file.
EMSCRIPTEN_KEEPALIVE int page_unsaved_work() { return frontend::running != nullptr && editor::BankStatus.changed; }

EMSCRIPTEN_KEEPALIVE void page_focus_lost() {
  if (frontend::running == nullptr) return;
  frontend::running->keys().FocusLost();
  frontend::running->KeyCame();
}

}  // extern "C"
