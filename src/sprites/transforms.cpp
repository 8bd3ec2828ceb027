#include "sprites/transforms.h"

#include <cstring>

#include "workspace/bank.h"
#include "workspace/grid.h"

namespace sprites {

namespace {

constexpr int RowBytes = workspace::SpriteSize;
constexpr int LastRow = workspace::SpriteBytes - RowBytes;  // byte offset of row 15

// The result is built in the scratch sprite; copy it back and show it,
// grid first.
void FinishFromScratch() {
  std::memcpy(workspace::CurrentSprite(), workspace::ScratchSprite, workspace::SpriteBytes);
  workspace::RedrawGridThenPreview();
}

}  // namespace

void ScrollUp() {
  const uint8_t* sprite = workspace::CurrentSprite();
  std::memcpy(workspace::ScratchSprite, sprite + RowBytes, workspace::SpriteBytes - RowBytes);
  std::memcpy(workspace::ScratchSprite + LastRow, sprite, RowBytes);
  FinishFromScratch();
}

void ScrollDown() {
  const uint8_t* sprite = workspace::CurrentSprite();
  std::memcpy(workspace::ScratchSprite + RowBytes, sprite, workspace::SpriteBytes - RowBytes);
  std::memcpy(workspace::ScratchSprite, sprite + LastRow, RowBytes);
  FinishFromScratch();
}

void ScrollLeft() {
  const uint8_t* sprite = workspace::CurrentSprite();
  for (int row = 0; row < workspace::SpriteBytes; row += RowBytes) {
    std::memcpy(workspace::ScratchSprite + row, sprite + row + 1, RowBytes - 1);
    workspace::ScratchSprite[row + RowBytes - 1] = sprite[row];
  }
  FinishFromScratch();
}

void ScrollRight() {
  const uint8_t* sprite = workspace::CurrentSprite();
  for (int row = 0; row < workspace::SpriteBytes; row += RowBytes) {
    std::memcpy(workspace::ScratchSprite + row + 1, sprite + row, RowBytes - 1);
    workspace::ScratchSprite[row] = sprite[row + RowBytes - 1];
  }
  FinishFromScratch();
}

void MirrorLeftRight() {
  uint8_t* sprite = workspace::CurrentSprite();
  std::memcpy(workspace::ScratchSprite, sprite, workspace::SpriteBytes);
  for (int y = 0; y < workspace::SpriteSize; ++y)
    for (int x = 0; x < workspace::SpriteSize; ++x) sprite[y * RowBytes + (15 - x)] = workspace::ScratchSprite[y * RowBytes + x];
  workspace::RedrawGridThenPreview();
}

void MirrorTopBottom() {
  uint8_t* sprite = workspace::CurrentSprite();
  std::memcpy(workspace::ScratchSprite, sprite, workspace::SpriteBytes);
  for (int y = 0; y < workspace::SpriteSize; ++y)
    for (int x = 0; x < workspace::SpriteSize; ++x) sprite[(15 - y) * RowBytes + x] = workspace::ScratchSprite[y * RowBytes + x];
  workspace::RedrawGridThenPreview();
}

}  // namespace sprites
