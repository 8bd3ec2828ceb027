// The drawing primitives and the drawing state they share.
//
// Callers keep what they draw inside the 320x200 screen; the primitives
// still clip, so that nothing is ever written outside the surface, and draw
// nothing while the surface is not the graphics frame buffer.
#pragma once

#include <cstdint>

namespace screen {

// The current drawing colour; the primitives use its low 8 bits.
extern uint16_t DrawColor;
// The surface that the lines, rectangles and popup save and restore use.
extern uint8_t* DrawSurface;

void HLine(uint16_t x, uint16_t y, uint16_t length);
void VLine(uint16_t x, uint16_t y, uint16_t length);
void FrameRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void FillRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
// Copies height rows of width bytes, every byte unchanged, into the frame
// buffer with its top-left pixel at (x, y).
void PutBlock(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const uint8_t* source);

// True when DrawSurface is the graphics frame buffer.
bool DrawingToFrameBuffer();

}  // namespace screen
