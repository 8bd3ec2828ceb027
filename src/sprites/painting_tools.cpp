#include "sprites/painting_tools.h"

#include "screen/palette.h"
#include "screen/popups.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace sprites {

namespace {

using workspace::EditorState;

constexpr int kFillPasses = 32;
constexpr int kSprayDots = 5;

// A xorshift generator of our own; every run starts from the same state, so
// a given sequence of sprays picks the same positions each time.
constexpr uint32_t kSpraySeed = 0x9E3779B9u;
uint32_t sprayState = kSpraySeed;

uint8_t Current() { return EditorState.currentSprite; }

// Every marked pixel of the current sprite takes the colour.
void RecolourMarks(uint8_t colour) {
  uint8_t* pixels = workspace::CurrentSprite();
  for (int i = 0; i < workspace::kSpriteBytes; ++i)
    if (pixels[i] == MarkColor) pixels[i] = colour;
}

// Marks the neighbour (x, y) when it lies inside the sprite and holds `seed`.
void SpreadInto(int x, int y, uint8_t seed) {
  if (x < 0 || x >= workspace::kSpriteSize || y < 0 || y >= workspace::kSpriteSize) return;
  if (workspace::Pixel(Current(), x, y) == seed) SetPixelClipped(static_cast<int16_t>(x), static_cast<int16_t>(y), MarkColor, Current());
}

// Marks the neighbour (x, y) when it lies inside the sprite and holds 0.
void OutlineInto(int x, int y) {
  if (x < 0 || x >= workspace::kSpriteSize || y < 0 || y >= workspace::kSpriteSize) return;
  if (workspace::Pixel(Current(), x, y) == 0) SetPixelClipped(static_cast<int16_t>(x), static_cast<int16_t>(y), MarkColor, Current());
}

bool IsOutlineSource(int x, int y) {
  uint8_t c = workspace::Pixel(Current(), x, y);
  return c != 0 && c != MarkColor;
}

}  // namespace

void SetPixelClipped(int16_t x, int16_t y, uint8_t colour, uint8_t slot) {
  if (x < 0 || x > 15 || y < 0 || y > 15) return;
  workspace::Pixel(slot, x, y) = colour;
}

void FloodFill(uint8_t fillColour) {
  if (!screen::ConfirmBox(screen::kBoxRow, "FILL PAINT - ARE YOU SURE?")) return;
  workspace::SaveUndo();
  uint8_t& start = workspace::Pixel(Current(), EditorState.cursorX, EditorState.cursorY);
  const uint8_t seed = start;
  start = MarkColor;
  // Marks are written during the scan: a pass carries the fill any distance
  // right and down but only one pixel left or up, and there is no early
  // stop, so a part that needs more than 32 such steps stays unfilled.
  for (int pass = 0; pass < kFillPasses; ++pass)
    for (int y = 0; y < workspace::kSpriteSize; ++y)
      for (int x = 0; x < workspace::kSpriteSize; ++x) {
        if (workspace::Pixel(Current(), x, y) != MarkColor) continue;
        SpreadInto(x, y - 1, seed);
        SpreadInto(x, y + 1, seed);
        SpreadInto(x - 1, y, seed);
        SpreadInto(x + 1, y, seed);
      }
  RecolourMarks(fillColour);
  workspace::RedrawPreviewThenGrid();
}

void Outline(uint8_t outlineColour) {
  if (!screen::ConfirmBox(screen::kBoxRow, "OUT LINE - ARE YOU SURE?")) return;
  workspace::SaveUndo();
  // Only zeros are marked and marks are never sources, so the sources stay
  // the same through the four passes.
  for (int y = 0; y < workspace::kSpriteSize; ++y)
    for (int x = 0; x < workspace::kSpriteSize; ++x)
      if (IsOutlineSource(x, y)) OutlineInto(x - 1, y);
  for (int y = 0; y < workspace::kSpriteSize; ++y)
    for (int x = workspace::kSpriteSize - 1; x >= 0; --x)
      if (IsOutlineSource(x, y)) OutlineInto(x + 1, y);
  for (int y = 0; y < workspace::kSpriteSize; ++y)
    for (int x = 0; x < workspace::kSpriteSize; ++x)
      if (IsOutlineSource(x, y)) OutlineInto(x, y - 1);
  for (int y = 0; y < workspace::kSpriteSize; ++y)
    for (int x = workspace::kSpriteSize - 1; x >= 0; --x)
      if (IsOutlineSource(x, y)) OutlineInto(x, y + 1);
  RecolourMarks(outlineColour);
  workspace::RedrawPreviewThenGrid();
}

void ColorChange(uint8_t from, uint8_t to) {
  if (!screen::ConfirmBox(screen::kBoxRow, "COLOR CHANGE - ARE YOU SURE?")) return;
  workspace::SaveUndo();
  uint8_t* pixels = workspace::CurrentSprite();
  for (int i = 0; i < workspace::kSpriteBytes; ++i)
    if (pixels[i] == from) pixels[i] = to;
  workspace::RedrawPreviewThenGrid();
}

void Spray(uint8_t from, uint8_t to) {
  workspace::SaveUndo();
  for (int dot = 0; dot < kSprayDots; ++dot) {
    uint8_t y = SprayDraw();  // the row is drawn first
    uint8_t x = SprayDraw();
    uint8_t& pixel = workspace::Pixel(Current(), x, y);
    if (pixel == from) pixel = to;
  }
  workspace::RedrawPreviewThenGrid();
}

void BlendPixel(uint8_t x, uint8_t y, uint8_t colour, uint8_t slot) {
  workspace::SaveUndo();
  const uint8_t* palette = workspace::PaletteCopy;
  const uint8_t* under = palette + 3 * workspace::Pixel(slot, x, y);
  const uint8_t* given = palette + 3 * colour;
  uint8_t best = screen::NearestEntry(palette, static_cast<uint8_t>((under[0] + given[0]) / 2),
                                      static_cast<uint8_t>((under[1] + given[1]) / 2),
                                      static_cast<uint8_t>((under[2] + given[2]) / 2));
  workspace::Pixel(slot, x, y) = best;
  workspace::PaintCell(EditorState.cursorX, EditorState.cursorY, best);
  workspace::DrawPreview(slot);
}

uint8_t SprayDraw() {
  sprayState ^= sprayState << 13;
  sprayState ^= sprayState >> 17;
  sprayState ^= sprayState << 5;
  return static_cast<uint8_t>(sprayState >> 28);  // the top four bits
}

void ResetPaintingTools() { sprayState = kSpraySeed; }

}  // namespace sprites
