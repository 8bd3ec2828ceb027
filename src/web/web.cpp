#include "web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/frame_presenter.h"
#include "host/key_input.h"
#include "host/pass_pacer.h"
#include "web/web_keys.h"
#include "host/window_title.h"
#include "platform/code_page_437.h"
#include "platform/dac.h"
#include "disk/file_service_hooks.h"
#include "platform/host.h"
#include "platform/video.h"
#include "workspace/bank_status.h"

// The page's side (src/web/page.js) as `Module.page`.
EM_ASYNC_JS(int, page_sleep, (double ms), { return await Module.page.sleep(ms); });
EM_JS(void, page_set_frame_size, (int width, int height), { Module.page.setFrameSize(width, height); });
EM_JS(void, page_draw, (const uint8_t* rgba, int x, int y, int w, int h), { Module.page.draw(rgba, x, y, w, h); });
// How the page kept a file the program wrote (the values of kStored...).
EM_ASYNC_JS(int, page_store_file, (const char* name), { return await Module.page.storeFile(UTF8ToString(name)); });
// Whether the bytes of a file are still only in the browser's storage, and
// whether the page could bring them in (which gives the browser its thread).
EM_JS(int, page_unread, (const char* name), { return Module.page.unread(UTF8ToString(name)) ? 1 : 0; });
EM_ASYNC_JS(int, page_bring_in, (const char* name), { return await Module.page.bringIn(UTF8ToString(name)) ? 1 : 0; });
EM_JS(void, page_ended, (int code), { Module.page.ended(code); });
EM_JS(void, page_beep, (int hertz, int ms), { Module.page.beep(hertz, ms); });
EM_JS(void, page_set_title, (const char* title), { Module.page.setTitle(UTF8ToString(title)); });
EM_JS(void, page_say, (const char* text), { Module.page.say(UTF8ToString(text)); });

namespace web {

namespace {

using Nanos = std::chrono::nanoseconds;

// What page.js's storeFile answers: the file is in the browser's storage,
// only in the page (the storage keeps nothing), or nowhere (the store failed).
constexpr int kStored = 1;
constexpr int kKeptInPage = 2;

Nanos PageNow() { return Nanos(static_cast<int64_t>(emscripten_get_now() * 1e6)); }

uint32_t MapToRgba(const void*, uint8_t red, uint8_t green, uint8_t blue) {
  // The canvas's bytes are red, green, blue, alpha in memory order.
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16 | 0xFF000000u;
}

// The program's one thread is the page's: whenever the program looks at the
// keyboard, the host paces it as the window does (host::PassPacer says how) and,
// where the window sleeps, sleeps too, which gives the browser its thread
// back to run the page's events (the key handlers below come in then) and
// to show the canvas. The canvas shows whatever was drawn into it at once,
// so a present draws the changed rectangles and that is all.
class PageHost final : public platform::Host {
 public:
  PageHost()
      : pixels_(std::make_unique<uint8_t[]>(host::kFramePixels * 4)),
        presenter_(std::make_unique<host::PresenterState>()),
        pacer_(PageNow, host::PassPacer::Settings{}) {
    target_.pixels = pixels_.get();
    target_.pitch = host::kFrameWidth * 4;
    target_.width = host::kFrameWidth;
    target_.height = host::kFrameHeight;
    target_.bytesPerPixel = 4;
  }

  void BeforeShiftRead() override { pacer_.BeforeShiftRead(*this); }
  void BeforePoll() override { pacer_.BeforePoll(*this); }
  void WaitForInput() override { pacer_.WaitForInput(*this); }
  void SoundSpeaker(int hertz, int milliseconds) override { page_beep(hertz, milliseconds); }
  void Hold(int milliseconds) override { pacer_.Hold(*this, std::chrono::milliseconds(milliseconds)); }
  // The page's live region reads the boxes' words out.
  void ScreenSays(std::string_view text) override { page_say(platform::cp437::ToUtf8(text).c_str()); }

  // The editor goes on once the browser has the file; a file the browser
  // could not keep is a failed write. Where the storage keeps nothing, a
  // bank saved is still unsaved work: it lasts only as long as the page.
  bool AfterFileWritten(const std::string& name) override {
    int kept = page_store_file(name.c_str());
    auto known = std::find(keptNowhere_.begin(), keptNowhere_.end(), name);
    if (kept == kKeptInPage && known == keptNowhere_.end()) keptNowhere_.push_back(name);
    if (kept != kKeptInPage && known != keptNowhere_.end()) keptNowhere_.erase(known);
    return kept == kStored || kept == kKeptInPage;
  }

  // The page reads a file's bytes from the browser's storage only when the
  // program opens it.
  bool BeforeFileOpened(const std::string& name) override {
    return page_unread(name.c_str()) == 0 || page_bring_in(name.c_str()) != 0;
  }

  // Whether the bank is work that leaving the page would lose. The files
  // are told by their names in the folder, the bank's by the host's name
  // of its file.
  bool BankKeptNowhere() const {
    // Asked at every present: nothing is looked up while no file is in the list.
    if (keptNowhere_.empty() || workspace::BankStatus.fileName.empty()) return false;
    const std::string& name = workspace::BankStatus.fileName.host();
    return std::find(keptNowhere_.begin(), keptNowhere_.end(), name) != keptNowhere_.end();
  }
  bool UnsavedWork() const { return workspace::BankStatus.changed || BankKeptNowhere(); }

  // From the page's key handlers, while the program sleeps.
  host::KeyInput& keys() { return keys_; }
  void KeyCame(bool press) {
    keyCame_ = true;
    if (press) pacer_.KeyTaken();
  }

  // What the pacer asks of the page.
  bool PictureChanged() const {
    return ShowsChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries());
  }
  bool Wait(Nanos until) { return SleepUntil(until); }
  // The page's events come in only while the program sleeps, and even the
  // shortest sleep costs the browser a timer: only a program that has not
  // slept for a refresh gives way for them.
  void Look() {
    if (PageNow() - lastSleepEnd_ < pacer_.RefreshPeriod())
      pacer_.EventsTaken();
    else if (SleepUntil(PageNow()))
      pacer_.Restart();
  }

  // Draws what changed; false when nothing did.
  bool Present() {
    PresentChanges(*presenter_, platform::video::frameBuffer, platform::dac::Entries(), MapToRgba, nullptr, target_,
                   changed_);
    for (int i = 0; i < changed_.count; ++i) {
      const host::FrameRect& r = changed_.rects[i];
      page_draw(pixels_.get(), r.x, r.y, r.w, r.h);
    }
    if (changed_.count == 0) return false;
    // The page's title is the window's.
    if (const char* title = title_.Changed(BankKeptNowhere())) page_set_title(title);
    return true;
  }

 private:
  // Gives the browser its thread until `deadline` or a key, whichever comes
  // first; true when a key came.
  bool SleepUntil(Nanos deadline) {
    keyCame_ = false;
    // The browser's timers count whole milliseconds and may cut a fraction
    // off: rounded up, the page wakes once, at the deadline or after it.
    double ms = std::ceil(std::chrono::duration<double, std::milli>(deadline - PageNow()).count());
    page_sleep(std::max(0.0, ms));
    lastSleepEnd_ = PageNow();
    pacer_.EventsTaken();
    return keyCame_;
  }

  std::unique_ptr<uint8_t[]> pixels_;
  std::unique_ptr<host::PresenterState> presenter_;
  host::PixelTarget target_;
  host::ChangedRects changed_;
  host::PassPacer pacer_;
  host::KeyInput keys_;
  bool keyCame_ = false;
  Nanos lastSleepEnd_{};
  host::TitleWatch title_;
  std::vector<std::string> keptNowhere_;  // files saved only into the page
};

PageHost* running = nullptr;

}  // namespace

int RunInPage(const app::RunOptions& run) {
  page_set_frame_size(host::kFrameWidth, host::kFrameHeight);
  PageHost host;
  app::ResetMachine();
  // The folder is the page's whole world: a name leading out of it (into
  // the page's memory, where nothing is kept) cannot be written.
  disk::ConfineToCurrentDirectory(true);
  running = &host;
  int code = app::RunProgram(host, run);
  running = nullptr;
  page_ended(code);
  return code;
}

}  // namespace web

// The page's key handlers call these; each says whether the key is one of
// the PC's, so that the page keeps the browser from acting on it.
extern "C" {

// Where the page writes a key's KeyboardEvent.code before a call (the calls
// come in while the program sleeps, so nothing is allocated for them).
char page_code[32];

EMSCRIPTEN_KEEPALIVE char* page_code_buffer() { return page_code; }

EMSCRIPTEN_KEEPALIVE int page_key_down(const char* code, int text, int repeat) {
  auto key = web::PcKeyForCode(code);
  if (web::running == nullptr) return key.has_value();
  host::KeyInput& keys = web::running->keys();
  if (key) {
    keys.KeyDown(*key, repeat != 0);
    keys.Text(text);
  } else {
    keys.OtherKeyDown();
  }
  web::running->KeyCame(true);
  return key.has_value();
}

EMSCRIPTEN_KEEPALIVE int page_key_up(const char* code) {
  auto key = web::PcKeyForCode(code);
  if (web::running == nullptr) return key.has_value();
  if (key) web::running->keys().KeyUp(*key);
  web::running->KeyCame(false);
  return key.has_value();
}

// Whether leaving the page now would lose work that is in no file.
EMSCRIPTEN_KEEPALIVE int page_unsaved_work() { return web::running != nullptr && web::running->UnsavedWork(); }

EMSCRIPTEN_KEEPALIVE void page_focus_lost() {
  if (web::running == nullptr) return;
  web::running->keys().FocusLost();
  web::running->KeyCame(false);
}

}  // extern "C"
