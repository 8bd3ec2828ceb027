/*
 * Draws the current sprite magnified in the grid and at actual size in the preview, and handles
 * cursor steps and single-pixel edits. A full redraw reads both pictures from the sprite's slot in
 * the bank, while Plot writes one pixel and repaints one cell and the preview. The cursor, the
 * current sprite and the current colour are shared through EditorState.
 */
#include "workspace/grid.h"

#include "common/steps.h"
#include "screen/primitives.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace workspace {

using screen::DrawColor;

void DrawGridLines() {
  DrawColor = kGridLineColor;
  // Seventeen lines close sixteen cells; the last lies at 12 * 16 = 192, hence the length of 193.
  for (int i = 0; i <= 16; ++i) screen::HLine(0, static_cast<uint16_t>(kCellPitch * i), 193);
  for (int i = 0; i <= 16; ++i) screen::VLine(static_cast<uint16_t>(kCellPitch * i), 0, 193);
  screen::FrameRect(300, 0, 18, 18);
}

void PaintCell(uint8_t cx, uint8_t cy, uint8_t colour) {
  DrawColor = colour;
  screen::FillRect(static_cast<uint16_t>(kCellPitch * cx + 1), static_cast<uint16_t>(kCellPitch * cy + 1), 11, 11);
}

void DrawCursor(uint8_t cx, uint8_t cy, uint8_t colour) {
  DrawColor = colour;
  // One pixel smaller than the painted cell on each side, so a rim of the cell's colour stays
  // visible.
  screen::FillRect(static_cast<uint16_t>(kCellPitch * cx + 2), static_cast<uint16_t>(kCellPitch * cy + 2), 9, 9);
}

void RedrawGrid(uint8_t sprite) {
  const uint8_t* pixels = workspace::Slot(sprite);
  for (uint8_t y = 0; y < 16; ++y)
    for (uint8_t x = 0; x < 16; ++x) PaintCell(x, y, pixels[y * 16 + x]);
}

void DrawPreview(uint8_t sprite) { screen::PutBlock(kPreviewX, kPreviewY, 16, 16, workspace::Slot(sprite)); }

void RedrawGridThenPreview() {
  RedrawGrid(EditorState.currentSprite);
  DrawPreview(EditorState.currentSprite);
}

void RedrawPreviewThenGrid() {
  DrawPreview(EditorState.currentSprite);
  RedrawGrid(EditorState.currentSprite);
}

void Plot(uint8_t x, uint8_t y, uint8_t colour, uint8_t sprite) {
  // The undo copy must come before the write, or it would already hold the new colour.
  workspace::SaveUndo();
  workspace::Pixel(sprite, x, y) = colour;
  PaintCell(EditorState.cursorX, EditorState.cursorY, colour);
  DrawPreview(sprite);
}

void MoveCursorUp() { common::StepDown(EditorState.cursorY, 0, 15); }
void MoveCursorDown() { common::StepUp(EditorState.cursorY, 0, 15); }
void MoveCursorLeft() { common::StepDown(EditorState.cursorX, 0, 15); }
void MoveCursorRight() { common::StepUp(EditorState.cursorX, 0, 15); }

void PickColor() { EditorState.currentColor = ColorUnderCursor(); }

}  // namespace workspace
