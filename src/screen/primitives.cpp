/*
 * Draws lines, frames, filled rectangles and pixel blocks into a surface of one byte a pixel. The
 * colour shapes come down to one clipped fill that sets a run of bytes in each row, and they take
 * their colour and target from the shared DrawColor and DrawSurface. Copying a block uses the same
 * clipping but goes straight to the frame buffer, whatever DrawSurface is.
 */
#include "screen/primitives.h"

#include <algorithm>
#include <cstring>

#include "platform/video.h"

namespace screen {

using platform::video::frameBuffer;
using platform::video::kScreenHeight;
using platform::video::kScreenWidth;

uint16_t DrawColor = 0;
uint8_t* DrawSurface = nullptr;

namespace {

// A rectangle cut to the screen; empty when nothing of it is on the screen.
struct Clip {
  int x, y, width, height;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Only the right and bottom are cut; the callers' coordinates are unsigned, so nothing lies left
// of or above the screen. A width of 20 at x 310 becomes 10, and a y of 250 gives a negative
// height, which counts as empty.
Clip ClipToScreen(int x, int y, int width, int height) {
  int right = std::min(x + width, kScreenWidth);
  int bottom = std::min(y + height, kScreenHeight);
  return Clip{x, y, right - x, bottom - y};
}

void FillClipped(uint8_t* surface, int x, int y, int width, int height, uint8_t colour) {
  Clip c = ClipToScreen(x, y, width, height);
  if (c.empty()) return;
  uint8_t* row = surface + c.y * kScreenWidth + c.x;
  for (int r = 0; r < c.height; ++r, row += kScreenWidth) std::memset(row, colour, c.width);
}

}  // namespace

bool DrawingToFrameBuffer() { return DrawSurface == frameBuffer; }

void HLine(uint16_t x, uint16_t y, uint16_t length) {
  if (!DrawingToFrameBuffer()) return;
  FillClipped(DrawSurface, x, y, length, 1, static_cast<uint8_t>(DrawColor));
}

void VLine(uint16_t x, uint16_t y, uint16_t length) {
  if (!DrawingToFrameBuffer()) return;
  FillClipped(DrawSurface, x, y, 1, length, static_cast<uint8_t>(DrawColor));
}

void FrameRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  if (!DrawingToFrameBuffer() || width == 0 || height == 0) return;
  uint8_t colour = static_cast<uint8_t>(DrawColor);
  FillClipped(DrawSurface, x, y, width, 1, colour);
  // The sides leave out the first and last rows, which are drawn whole. A height of 2 has no
  // sides, and a height of 1 is a single line.
  for (int r = y + 1; r <= y + height - 2; ++r) {
    FillClipped(DrawSurface, x, r, 1, 1, colour);
    FillClipped(DrawSurface, x + width - 1, r, 1, 1, colour);
  }
  if (height > 1) FillClipped(DrawSurface, x, y + height - 1, width, 1, colour);
}

void FillRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  if (!DrawingToFrameBuffer()) return;
  FillClipped(DrawSurface, x, y, width, height, static_cast<uint8_t>(DrawColor));
}

void PutBlock(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const uint8_t* source) {
  Clip c = ClipToScreen(x, y, width, height);
  if (c.empty()) return;
  uint8_t* row = frameBuffer + c.y * kScreenWidth + c.x;
  // The source moves on by the uncut width: a block 16 wide at x 312 shows 8 pixels a row and
  // skips the other 8.
  for (int r = 0; r < c.height; ++r, row += kScreenWidth, source += width)
    std::memcpy(row, source, c.width);
}

}  // namespace screen
