// Micro-benchmarks of the work the program does over and over: a pass of
// the editor's main loop with no key, a redraw of the editing grid, and a
// popup's open and close; and the window's present of a small change, of a
// whole new frame and of the cycling colours. Run a Release or RelWithDebInfo build; see
// bench/README.md for the figures and how to read them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "control/editor.h"
#include "host/frame_presenter.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/video.h"
#include "screen/palette.h"
#include "screen/popups.h"
#include "screen/video_surface.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace {

// A front end with nothing to deliver and nothing to show: what is timed is
// the program's own work. A pass never waits for a key, so a wait here is a
// fault in the benchmark's set-up.
class QuietHost : public platform::Host {
 public:
  void WaitForInput() override {
    std::fputs("sprite16_micro_bench: the program waited for a key\n", stderr);
    std::abort();
  }
};

// The editor as start-up leaves it (about box dismissed), once for the
// whole run. The font and palette files are optional: without them the
// editor draws with its built-in font and the power-on palette, which makes
// no difference to the timed code.
void StartEditorOnce() {
  static bool started = [] {
    static QuietHost host;
    app::ResetMachine();
    platform::SetHost(&host);
    screen::InitScreen();
    control::StartEditor();
    // A sprite with every cell different, so that no redraw is of one colour.
    for (int i = 0; i < workspace::kSpriteBytes; ++i) workspace::Slot(0)[i] = static_cast<uint8_t>(i * 7 + 3);
    return true;
  }();
  (void)started;
}

// Target: under 1 us. The pass draws the cursor box, steps the blink and
// the colour cycling and looks at the keyboard; it runs thousands of times a
// second, so its cost is most of what the editor spends while nothing happens.
void BM_MainLoopPassNoKey(benchmark::State& state) {
  StartEditorOnce();
  for (auto _ : state) {
    control::MainLoopPass();
    benchmark::ClobberMemory();
  }
  state.SetLabel("target < 1 us");
}
BENCHMARK(BM_MainLoopPassNoKey);

// The whole grid: 256 cells of 11x11 pixels.
void BM_RedrawGrid(benchmark::State& state) {
  StartEditorOnce();
  for (auto _ : state) {
    workspace::RedrawGrid(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RedrawGrid);

// The about box's rectangle saved to the heap and put back.
void BM_PopupOpenClose(benchmark::State& state) {
  StartEditorOnce();
  for (auto _ : state) {
    if (!screen::OpenPopup(60, 50, 201, 100)) {
      state.SkipWithError("the heap had no room for the popup");
      break;
    }
    screen::ClosePopup();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PopupOpenClose);

// --- The window's present -----------------------------------------------------
//
// host::PresentChanges, what the window does at a present before it
// hands the rectangles to SDL: compare the frame buffer and the DAC with what
// was presented and convert what changed into the window surface, here a
// 32-bit buffer of 960x600 at scale 3 (the window at --scale 3). Each
// iteration presents the other of two frames, so that every present has the
// same change to convert. SDL's copy of the rectangles to the screen is not
// timed: it needs a display, and it too is in proportion to the rectangles.

constexpr int kPresentScale = 3;
constexpr int kPresentWidth = host::kFrameWidth * kPresentScale;
constexpr int kPresentHeight = host::kFrameHeight * kPresentScale;

// What SDL_MapRGB gives for the XRGB8888 surface of a 24-bit X display.
uint32_t MapXrgb(const void*, uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

class PresentBench {
 public:
  // `change` turns the editor's screen into the second frame.
  template <typename Change>
  explicit PresentBench(Change change)
      : pixels_(static_cast<size_t>(kPresentWidth) * kPresentHeight),
        state_(std::make_unique<host::PresenterState>()) {
    StartEditorOnce();
    workspace::RedrawGrid(0);
    workspace::DrawPreview(0);
    std::memcpy(frames_[0], platform::video::frameBuffer, host::kFramePixels);
    std::memcpy(frames_[1], frames_[0], host::kFramePixels);
    change(frames_[1]);
    target_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
    target_.pitch = kPresentWidth * 4;
    target_.width = kPresentWidth;
    target_.height = kPresentHeight;
    target_.bytesPerPixel = 4;
    target_.scale = kPresentScale;
    Present(0);  // the first present converts everything
  }

  // Presents frame 0 or 1 through the DAC as it is now.
  void Present(int frame) {
    host::PresentChanges(*state_, frames_[frame], platform::dac::Entries(), MapXrgb, nullptr, target_,
                             changed_);
  }
  const host::ChangedRects& changed() const { return changed_; }

 private:
  std::vector<uint32_t> pixels_;
  std::unique_ptr<host::PresenterState> state_;
  uint8_t frames_[2][host::kFramePixels];
  host::PixelTarget target_;
  host::ChangedRects changed_;
};

// Converted target pixels per present, as a check on what was timed.
int64_t ConvertedPixels(const host::ChangedRects& changed) {
  int64_t pixels = 0;
  for (int i = 0; i < changed.count; ++i) pixels += int64_t{changed.rects[i].w} * changed.rects[i].h;
  return pixels * kPresentScale * kPresentScale;
}

// Presents the two frames of the bench in turn, each a change from the other.
void PresentAlternately(benchmark::State& state, PresentBench& bench) {
  int frame = 0;
  for (auto _ : state) {
    frame ^= 1;
    bench.Present(frame);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(ConvertedPixels(bench.changed()));
}

// The blink: the 9x9 cursor box of cell (0, 0) in another colour.
void BM_PresentCursorOnly(benchmark::State& state) {
  static PresentBench bench([](uint8_t* frame) {
    for (int y = 2; y < 11; ++y)
      for (int x = 2; x < 11; ++x) frame[y * host::kFrameWidth + x] ^= 1;
  });
  PresentAlternately(state, bench);
}
BENCHMARK(BM_PresentCursorOnly);

// Every one of the 64,000 frame pixels a new colour index.
void BM_PresentEveryPixel(benchmark::State& state) {
  static PresentBench bench([](uint8_t* frame) {
    for (int i = 0; i < host::kFramePixels; ++i) frame[i] ^= 1;
  });
  PresentAlternately(state, bench);
}
BENCHMARK(BM_PresentEveryPixel);

// The editor's four ranges of cycling colours, rotated in the DAC about
// eight times a second.
void RotateCyclingColours() {
  constexpr uint8_t kCycleRanges[4][2] = {{224, 231}, {232, 239}, {240, 247}, {248, 254}};
  for (const auto& range : kCycleRanges) screen::RotatePalette(range[0], range[1]);
}

// The cycling colours rotated, the frame the same, with pixels in them all
// over the grid: every pixel is looked at, those in the cycling colours
// converted.
void BM_PresentCyclingColoursShown(benchmark::State& state) {
  static PresentBench bench([](uint8_t*) {});
  for (auto _ : state) {
    RotateCyclingColours();
    bench.Present(0);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(ConvertedPixels(bench.changed()));
}
BENCHMARK(BM_PresentCyclingColoursShown);

// The same with no pixel in a cycling colour, as in the editor at start-up
// with an empty sprite: nothing to convert.
void BM_PresentCyclingColoursUnseen(benchmark::State& state) {
  static PresentBench bench([](uint8_t* frame) {
    for (int i = 0; i < host::kFramePixels; ++i)
      if (frame[i] >= 224 && frame[i] <= 254) frame[i] = 0;
  });
  bench.Present(1);
  for (auto _ : state) {
    RotateCyclingColours();
    bench.Present(1);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(ConvertedPixels(bench.changed()));
}
BENCHMARK(BM_PresentCyclingColoursUnseen);

// The console report, and then the ratio of the two presents that the
// change tracking is for: a cursor-only present should cost under a tenth
// of a full one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      Times& t = times_[run.run_name.function_name];
      double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      if (median) t.median = seconds;
      else t.runs.push_back(seconds);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    double cursor = Time("BM_PresentCursorOnly");
    double full = Time("BM_PresentEveryPixel");
    if (cursor <= 0 || full <= 0) return;
    std::printf("\npresent, cursor only / every pixel: %.4f (%.2f us / %.2f us); target < 0.1: %s\n",
                cursor / full, cursor * 1e6, full * 1e6, cursor / full < 0.1 ? "met" : "MISSED");
  }

 private:
  struct Times {
    std::vector<double> runs;
    double median = 0;
  };

  // The median aggregate when there were repetitions, else the median run.
  double Time(const std::string& name) {
    auto it = times_.find(name);
    if (it == times_.end()) return 0;
    Times& t = it->second;
    if (t.median > 0 || t.runs.empty()) return t.median;
    std::sort(t.runs.begin(), t.runs.end());
    return t.runs[t.runs.size() / 2];
  }

  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(isatty(STDOUT_FILENO) != 0 ? RatioReporter::OO_ColorTabular : RatioReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
