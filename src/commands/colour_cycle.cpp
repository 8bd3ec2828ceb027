#include "commands/colour_cycle.h"

#include <numeric>

namespace commands {

namespace {

const workspace::CycleRange* RangeOf(uint8_t index) {
  for (const workspace::CycleRange& range : workspace::kCycleRanges)
    if (index >= range.low && index <= range.high) return &range;
  return nullptr;
}

}  // namespace

bool Cycles(uint8_t index) { return RangeOf(index) != nullptr; }

uint8_t CycledSource(uint8_t index, int steps) {
  const workspace::CycleRange* range = RangeOf(index);
  if (range == nullptr) return index;
  // Each step moves every colour one entry up: after k steps entry i shows
  // what entry i - k (within the range, round) showed at the start.
  const int n = range->length();
  const int k = steps % n;
  return static_cast<uint8_t>(range->low + (index - range->low - k + n) % n);
}

Palette6 CycledPalette(const Palette6& palette, int steps) {
  Palette6 cycled;
  for (int i = 0; i < kPaletteEntries; ++i) {
    const int from = CycledSource(static_cast<uint8_t>(i), steps);
    for (int c = 0; c < 3; ++c) cycled[3 * i + c] = palette[3 * from + c];
  }
  return cycled;
}

int CyclePeriod(const uint8_t* pixels, size_t count) {
  bool used[kPaletteEntries] = {};
  for (size_t i = 0; i < count; ++i) used[pixels[i]] = true;
  int period = 1;
  for (const workspace::CycleRange& range : workspace::kCycleRanges)
    for (int i = range.low; i <= range.high; ++i)
      if (used[i]) {
        period = std::lcm(period, range.length());
        break;
      }
  return period;
}

}  // namespace commands
