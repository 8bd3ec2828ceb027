// Turns the frame buffer, seen through the DAC, into the pixels of a window
// surface in whole-pixel scaling, converting only what changed since the
// last present. No display is needed: the caller hands in its pixel buffer
// and a function that maps a colour to its pixel format.
#pragma once

#include <cstdint>

#include "platform/dac.h"
#include "platform/video.h"

namespace host {

inline constexpr int kFrameWidth = platform::video::kScreenWidth;
inline constexpr int kFrameHeight = platform::video::kScreenHeight;
inline constexpr int kFramePixels = platform::video::kFrameBytes;
inline constexpr int kPaletteEntries = platform::dac::kEntryCount;

// A rectangle of frame pixels.
struct FrameRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FrameRect&) const = default;
};

// Where the converted pixels go: the caller's buffer, and where frame pixel
// (0, 0) lands in it. Writes stay inside width x height, so a buffer smaller
// than the scaled frame shows its middle part.
struct PixelTarget {
  uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes from one row to the next
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;  // 1 to 4; a pixel value's low bytes, in memory order
  int scale = 1;
  int originX = 0;
  int originY = 0;
};

// Gives the target's pixel value for an 8-bit colour.
using MapColor = uint32_t (*)(const void* context, uint8_t red, uint8_t green, uint8_t blue);

inline constexpr int kMaxChangedRects = 32;

struct ChangedRects {
  FrameRect rects[kMaxChangedRects];
  int count = 0;
};

// What the target shows: the frame and palette as last presented, and the
// colour lookup table built from that palette. Big (about 66 KB): keep one
// for the life of a window rather than on the stack.
struct PresenterState {
  uint8_t frame[kFramePixels];
  uint8_t palette[kPaletteEntries * 3];  // 6-bit components
  uint32_t lookup[kPaletteEntries];
  // The colours that pixels of `frame` may show: those found in a look at
  // every pixel, and every colour converted since. A change of the palette
  // needs a look at every pixel only when it changes one of these.
  bool colorMayShow[kPaletteEntries];
  // False until the first present, and after Invalidate: then everything is
  // converted and the whole lookup table rebuilt.
  bool valid = false;
  // Work space of one present.
  bool colorChanged[kPaletteEntries];
  int16_t rowFirst[kFrameHeight];  // first changed column of a row, -1 for none
  int16_t rowLast[kFrameHeight];
};

// The next present converts everything (a new target, a new pixel format).
void InvalidatePresenter(PresenterState& state);

// Compares `frame` (320 x 200 colour indices) and `palette6` (256 entries of
// 6-bit red, green, blue) with what the state says was presented, converts
// the pixels that look different now (a new index, or an index whose colour
// changed) with whatever lies in their rectangles into the target, and
// records the new frame and palette. The rectangles cover every changed
// pixel; none when nothing changed. Allocates nothing.
void PresentChanges(PresenterState& state, const uint8_t* frame, const uint8_t* palette6, MapColor map,
                    const void* mapContext, const PixelTarget& target, ChangedRects& changed);

// Whether PresentChanges has something to convert now: a pixel with a new
// index, or a changed colour that a pixel may show. A colour that showed
// once and shows no more may still count, until the first present after it
// changed. Reads the two frames only as far as their first difference.
bool ShowsChanges(const PresenterState& state, const uint8_t* frame, const uint8_t* palette6);

// The part of the target that a frame rectangle covers, clipped to the
// target; false when nothing of it is inside.
struct TargetRect {
  int x = 0, y = 0, w = 0, h = 0;
};
bool TargetRectOf(const PixelTarget& target, const FrameRect& rect, TargetRect& out);

// Whole-pixel layout in a width x height area: the largest scale (at least 1)
// at which the frame fits, and the origin that centres it.
struct FrameLayout {
  int scale = 1;
  int originX = 0;
  int originY = 0;
};
FrameLayout FitFrame(int width, int height);

}  // namespace host
