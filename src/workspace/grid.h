// The editing area: the current sprite magnified in a grid of 16x16 cells
// of 12 pixels, the blinking cursor box, the actual-size preview at the top
// right, the cursor steps and the two smallest edits.
#pragma once

#include <cstdint>

namespace workspace {

inline constexpr uint8_t kGridLineColor = 43;
inline constexpr int kCellPitch = 12;
inline constexpr uint16_t kPreviewX = 301;
inline constexpr uint16_t kPreviewY = 1;

void DrawGridLines();
void PaintCell(uint8_t cx, uint8_t cy, uint8_t colour);
void DrawCursor(uint8_t cx, uint8_t cy, uint8_t colour);
void RedrawGrid(uint8_t sprite);
void DrawPreview(uint8_t sprite);
// Redraws the current sprite: the grid, then the preview.
void RedrawGridThenPreview();
// Redraws the current sprite: the preview, then the grid.
void RedrawPreviewThenGrid();

void Plot(uint8_t x, uint8_t y, uint8_t colour, uint8_t sprite);
void MoveCursorUp();
void MoveCursorDown();
void MoveCursorLeft();
void MoveCursorRight();
void PickColor();

}  // namespace workspace
