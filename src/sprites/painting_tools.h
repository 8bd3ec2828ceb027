// The painting tools: flood fill, outline, colour change, spray and the
// colour blend of one pixel. Each works on the current sprite in place,
// takes an undo copy before its first change and redraws what it changed.
#pragma once

#include <cstdint>

namespace sprites {

// Inside FloodFill and Outline a pixel of this colour counts as marked,
// whether the command marked it or it held 255 before; elsewhere 255 is an
// ordinary colour.
inline constexpr uint8_t MarkColor = 255;

// Writes pixel (x, y) of the slot only when both lie in 0..15.
void SetPixelClipped(int16_t x, int16_t y, uint8_t colour, uint8_t slot);

// Asks first; fills from the cursor's pixel in exactly 32 passes.
void FloodFill(uint8_t fillColour);
// Asks first; every 0 pixel beside a pixel of another colour (not 255)
// takes the outline colour.
void Outline(uint8_t outlineColour);
// Asks first; every pixel of `from` takes `to`.
void ColorChange(uint8_t from, uint8_t to);
// Five random positions; those that hold `from` take `to`.
void Spray(uint8_t from, uint8_t to);
// Pixel (x, y) of the slot takes the palette entry nearest to the mean of
// its colour and `colour`, by the palette read at start-up.
void BlendPixel(uint8_t x, uint8_t y, uint8_t colour, uint8_t slot);

// The spray's random source: a uniform draw of 0..15.
uint8_t SprayDraw();

// Puts the spray's random source back to its fixed starting state.
void ResetPaintingTools();

}  // namespace sprites
