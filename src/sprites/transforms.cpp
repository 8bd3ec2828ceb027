/*
 * Scrolls the current sprite by one pixel with wrap-around, or mirrors it, by way of the shared
 * scratch sprite. The scrolls build the result in scratch and copy it back; the mirrors save the
 * old picture there and write straight into the sprite. Either way the earlier scratch contents
 * are lost.
 */
#include "sprites/transforms.h"

#include <cstring>

#include "workspace/bank.h"
#include "workspace/grid.h"

namespace sprites {

namespace {

constexpr int kRowBytes = workspace::kSpriteSize;
constexpr int kLastRow = workspace::kSpriteBytes - kRowBytes;  // byte offset of row 15

// The result is built in the scratch sprite; copy it back and show it,
// grid first.
void FinishFromScratch() {
  std::memcpy(workspace::CurrentSprite(), workspace::ScratchSprite, workspace::kSpriteBytes);
  workspace::RedrawGridThenPreview();
}

}  // namespace

void ScrollUp() {
  const uint8_t* sprite = workspace::CurrentSprite();
  // Rows 1 to 15 land on rows 0 to 14; the old top row then fills row 15.
  std::memcpy(workspace::ScratchSprite, sprite + kRowBytes, workspace::kSpriteBytes - kRowBytes);
  std::memcpy(workspace::ScratchSprite + kLastRow, sprite, kRowBytes);
  FinishFromScratch();
}

void ScrollDown() {
  const uint8_t* sprite = workspace::CurrentSprite();
  std::memcpy(workspace::ScratchSprite + kRowBytes, sprite, workspace::kSpriteBytes - kRowBytes);
  std::memcpy(workspace::ScratchSprite, sprite + kLastRow, kRowBytes);
  FinishFromScratch();
}

void ScrollLeft() {
  const uint8_t* sprite = workspace::CurrentSprite();
  for (int row = 0; row < workspace::kSpriteBytes; row += kRowBytes) {
    // Copies 15 pixels, not 16: one more would bring in the first pixel of the next row, or read
    // past the sprite on the last. The pixel that left at x = 0 comes back at x = 15.
    std::memcpy(workspace::ScratchSprite + row, sprite + row + 1, kRowBytes - 1);
    workspace::ScratchSprite[row + kRowBytes - 1] = sprite[row];
  }
  FinishFromScratch();
}

void ScrollRight() {
  const uint8_t* sprite = workspace::CurrentSprite();
  for (int row = 0; row < workspace::kSpriteBytes; row += kRowBytes) {
    std::memcpy(workspace::ScratchSprite + row + 1, sprite + row, kRowBytes - 1);
    workspace::ScratchSprite[row] = sprite[row + kRowBytes - 1];
  }
  FinishFromScratch();
}

void MirrorLeftRight() {
  uint8_t* sprite = workspace::CurrentSprite();
  // The copy is needed because the loop overwrites its own source: x = 0 writes column 15 before x
  // = 15 reads it.
  std::memcpy(workspace::ScratchSprite, sprite, workspace::kSpriteBytes);
  for (int y = 0; y < workspace::kSpriteSize; ++y)
    for (int x = 0; x < workspace::kSpriteSize; ++x) sprite[y * kRowBytes + (15 - x)] = workspace::ScratchSprite[y * kRowBytes + x];
  workspace::RedrawGridThenPreview();
}

void MirrorTopBottom() {
  uint8_t* sprite = workspace::CurrentSprite();
  std::memcpy(workspace::ScratchSprite, sprite, workspace::kSpriteBytes);
  // Row y goes to row 15 - y, so row 2 lands on row 13 with its columns unchanged.
  for (int y = 0; y < workspace::kSpriteSize; ++y)
    for (int x = 0; x < workspace::kSpriteSize; ++x) sprite[(15 - y) * kRowBytes + x] = workspace::ScratchSprite[y * kRowBytes + x];
  workspace::RedrawGridThenPreview();
}

}  // namespace sprites
