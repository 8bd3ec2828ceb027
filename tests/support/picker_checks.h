// Screen checks shared by the picker tests: rectangles of one colour,
// sprites shown at actual size and in the editing grid.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "support/script_run.h"

namespace testing_support {

// The colour of the pickers' blank strip boxes and the popups' inside.
inline constexpr uint8_t kBlank = 43;

// Every pixel of the rectangle is `colour`.
inline ::testing::AssertionResult RectIs(int x, int y, int width, int height, uint8_t colour) {
  for (int r = y; r < y + height; ++r)
    for (int c = x; c < x + width; ++c)
      if (ScreenAt(c, r) != colour)
        return ::testing::AssertionFailure() << "pixel (" << c << ", " << r << ") is " << int{ScreenAt(c, r)}
                                             << ", not " << int{colour};
  return ::testing::AssertionSuccess();
}

// The 16x16 block at (x, y) holds the sprite's 256 bytes.
inline ::testing::AssertionResult BlockIs(int x, int y, const uint8_t* sprite) {
  for (int i = 0; i < 256; ++i) {
    uint8_t got = ScreenAt(x + i % 16, y + i / 16);
    if (got != sprite[i])
      return ::testing::AssertionFailure() << "pixel " << i << " of the block at (" << x << ", " << y << ") is "
                                           << int{got} << ", not " << int{sprite[i]};
  }
  return ::testing::AssertionSuccess();
}

// The outline of a width x height rectangle is `colour`.
inline ::testing::AssertionResult OutlineIs(int x, int y, int width, int height, uint8_t colour) {
  auto result = RectIs(x, y, width, 1, colour);
  if (result) result = RectIs(x, y + height - 1, width, 1, colour);
  if (result) result = RectIs(x, y, 1, height, colour);
  if (result) result = RectIs(x + width - 1, y, 1, height, colour);
  return result;
}

// The editing grid (cells of 12 pixels; two inner corners of each cell,
// which the cursor box leaves alone) and the preview at (301, 1) show the
// sprite.
inline ::testing::AssertionResult GridAndPreviewShow(const uint8_t* sprite) {
  for (int i = 0; i < 256; ++i) {
    int x = 12 * (i % 16), y = 12 * (i / 16);
    if (ScreenAt(x + 1, y + 1) != sprite[i] || ScreenAt(x + 11, y + 11) != sprite[i])
      return ::testing::AssertionFailure() << "grid cell " << i << " does not show " << int{sprite[i]};
  }
  return BlockIs(301, 1, sprite);
}

// A picker's strip of 16x16 boxes, 17 pixels apart, at row 98 from column
// `stripX`: position j shows sprite `first + j` of the `count` sprites at
// `sprites` (256 bytes each), or a blank box where that number is outside
// 0..count-1.
struct Strip {
  int stripX;
  int positions;
};
inline ::testing::AssertionResult StripShowsFrom(Strip strip, int first, const uint8_t* sprites, int count) {
  for (int j = 0; j < strip.positions; ++j) {
    int s = first + j;
    int x = strip.stripX + j * 17;
    auto shown = s >= 0 && s < count ? BlockIs(x, 98, sprites + s * 256) : RectIs(x, 98, 16, 16, kBlank);
    if (!shown) return shown << " (strip position " << j << ")";
  }
  return ::testing::AssertionSuccess();
}

// A pattern of its own for sprite number s, without colour 0 or 43, so that
// it never looks like a blank box or an empty slot.
inline void FillWithPattern(uint8_t* sprite, int s) {
  for (int i = 0; i < 256; ++i) sprite[i] = static_cast<uint8_t>(50 + (s * 31 + i) % 150);
}

}  // namespace testing_support
