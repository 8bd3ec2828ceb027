// Micro-benchmarks of the work the program does over and over: a pass of
// the editor's main loop with no key, a redraw of the editing grid, and a
// popup's open and close. Run a Release or RelWithDebInfo build; see
// bench/README.md for the figures and how to read them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "editor/editor.h"
#include "editor/grid.h"
#include "editor/state.h"
#include "platform/host.h"
#include "screen/popups.h"
#include "screen/video_surface.h"
#include "sprites/bank.h"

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
    editor::StartEditor();
    // A sprite with every cell different, so that no redraw is of one colour.
    for (int i = 0; i < sprites::SpriteBytes; ++i) sprites::Slot(0)[i] = static_cast<uint8_t>(i * 7 + 3);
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
    editor::MainLoopPass();
    benchmark::ClobberMemory();
  }
  state.SetLabel("target < 1 us");
}
BENCHMARK(BM_MainLoopPassNoKey);

// The whole grid: 256 cells of 11x11 pixels.
void BM_RedrawGrid(benchmark::State& state) {
  StartEditorOnce();
  for (auto _ : state) {
    editor::RedrawGrid(0);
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

// ---------------------------------------------------------------------------
// The window front end's present benchmarks go here, once the window front
// end is in (src/frontend/window.cpp):
//   - a present where only the cursor box changed since the last one;
//   - a present where every pixel of the frame buffer changed.
// ---------------------------------------------------------------------------

}  // namespace

BENCHMARK_MAIN();
