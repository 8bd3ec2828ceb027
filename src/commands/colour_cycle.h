// The editor's colour cycling, for the animations export writes: which
// entries move, where each one's colour comes from after some steps, how
// many steps bring a picture's colours back, and how long a step lasts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "commands/palette_files.h"
#include "host/pass_pacer.h"
#include "workspace/animation.h"

namespace commands {

// A step lasts kTicksPerCycleStep passes of the editor's loop at the front
// ends' pass rate: 256/2000 s, 128 ms. As a fraction of a second:
inline constexpr int kCycleStepTicks = workspace::kTicksPerCycleStep;
inline constexpr int kPassesPerSecond = host::PassPacer::Settings::kDefaultPassRate;

// Whether entry `index` cycles.
bool Cycles(uint8_t index);

// The entry whose colour entry `index` shows after `steps` steps of the
// cycle (entries that do not cycle: itself).
uint8_t CycledSource(uint8_t index, int steps);

// The palette as the display has it after `steps` steps.
Palette6 CycledPalette(const Palette6& palette, int steps);

// The steps after which the colours of `count` pixels are all as at the
// start: the least common multiple of the lengths of the ranges they use,
// 1 when they use none.
int CyclePeriod(const uint8_t* pixels, size_t count);

}  // namespace commands
