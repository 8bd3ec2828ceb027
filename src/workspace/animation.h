// The animation that runs on every pass of every loop: the cursor blink and
// the cycling colours. Each dialog's loop ticks it too, so the colours go on
// cycling while a picker is open.
#pragma once

#include <cstdint>

namespace workspace {

// The four ranges of entries that cycle, rotated in this order; entry 255
// never does. At each step every entry of a range takes the colour of the
// entry one lower, and the lowest the colour of the highest.
struct CycleRange {
  uint8_t low, high;
  int length() const { return high - low + 1; }
};
inline constexpr CycleRange kCycleRanges[] = {{224, 231}, {232, 239}, {240, 247}, {248, 254}};
// Calls of TickAnimation from one step of the cycle to the next: the cycle
// counter's wrap.
inline constexpr int kTicksPerCycleStep = 256;

// Steps the blink counter and colour every 101 calls and rotates the four
// cycling colour ranges every 256 calls.
void TickAnimation();

}  // namespace workspace
