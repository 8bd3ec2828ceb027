#include "sprites/transforms.h"

#include <cstring>

#include "workspace/bank.h"
#include "workspace/grid.h"

namespace sprites {

namespace {

constexpr int RowBytes = SpriteSize;
constexpr int LastRow = SpriteBytes - RowBytes;  // byte offset of row 15

// The result is built in the scratch sprite; copy it back and show it,
// grid first.
void FinishFromScratch() {
  std::memcpy(CurrentSprite(), ScratchSprite, SpriteBytes);
  editor::RedrawGridThenPreview();
}

}  // namespace

void ScrollUp() {
  const uint8_t* sprite = CurrentSprite();
  std::memcpy(ScratchSprite, sprite + RowBytes, SpriteBytes - RowBytes);
  std::memcpy(ScratchSprite + LastRow, sprite, RowBytes);
  FinishFromScratch();
}

void ScrollDown() {
  const uint8_t* sprite = CurrentSprite();
  std::memcpy(ScratchSprite + RowBytes, sprite, SpriteBytes - RowBytes);
  std::memcpy(ScratchSprite, sprite + LastRow, RowBytes);
  FinishFromScratch();
}

void ScrollLeft() {
  const uint8_t* sprite = CurrentSprite();
  for (int row = 0; row < SpriteBytes; row += RowBytes) {
    std::memcpy(ScratchSprite + row, sprite + row + 1, RowBytes - 1);
    ScratchSprite[row + RowBytes - 1] = sprite[row];
  }
  FinishFromScratch();
}

void ScrollRight() {
  const uint8_t* sprite = CurrentSprite();
  for (int row = 0; row < SpriteBytes; row += RowBytes) {
    std::memcpy(ScratchSprite + row + 1, sprite + row, RowBytes - 1);
    ScratchSprite[row] = sprite[row + RowBytes - 1];
  }
  FinishFromScratch();
}

void MirrorLeftRight() {
  uint8_t* sprite = CurrentSprite();
  std::memcpy(ScratchSprite, sprite, SpriteBytes);
  for (int y = 0; y < SpriteSize; ++y)
    for (int x = 0; x < SpriteSize; ++x) sprite[y * RowBytes + (15 - x)] = ScratchSprite[y * RowBytes + x];
  editor::RedrawGridThenPreview();
}

void MirrorTopBottom() {
  uint8_t* sprite = CurrentSprite();
  std::memcpy(ScratchSprite, sprite, SpriteBytes);
  for (int y = 0; y < SpriteSize; ++y)
    for (int x = 0; x < SpriteSize; ++x) sprite[(15 - y) * RowBytes + x] = ScratchSprite[y * RowBytes + x];
  editor::RedrawGridThenPreview();
}

}  // namespace sprites
