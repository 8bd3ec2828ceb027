/*
 * Keeps the sprite clipboard: a popup strip chooses a slot, and two confirmed commands copy
 * between that slot and the current sprite. They share Clipboard, whose clipIndex outlives the
 * popup, so the choice made there decides which slot the copies use. The slots' memory must be in
 * place before anything is drawn or copied.
 */
#include "pickers/clipboard.h"

#include <cstring>

#include "common/steps.h"
#include "keyboard/keyboard.h"
#include "pickers/sprite_strip.h"
#include "platform/pc_keys.h"
#include "screen/popups.h"
#include "workspace/animation.h"
#include "workspace/bank.h"
#include "workspace/grid.h"

namespace pickers {

ClipboardT Clipboard;

namespace {

using keyboard::KeyCode;

constexpr StripLayout kLayout{.popupX = 95, .frameWidth = 131, .titleX = 102, .markerX = 152, .stripX = 102,
                             .positions = 7, .centre = 3};
constexpr uint8_t kLastClipSlot = ClipSlotCount - 1;

namespace scan = platform::scan;

// Slots lie end to end, so slot 3 starts three sprites into the block.
uint8_t* ClipSlot(int i) { return Clipboard.slots + i * workspace::kSpriteBytes; }

}  // namespace

void DrawClipboardStrip() { DrawStrip(kLayout, Clipboard.clipIndex, kLastClipSlot, Clipboard.slots); }

void ClipboardPicker() {
  // The strip runs even when no popup was opened; the flag only keeps ClosePopup from being called
  // without one.
  bool opened = OpenStripPopup(kLayout, "CLIPBOARD SELECT : ");
  DrawClipboardStrip();

  for (;;) {
    KeyCode code = keyboard::ReadKeyCode();
    // Compared whole: with a modifier held these keys do nothing.
    if (code == scan::kLeft) {
      common::StepDown(Clipboard.clipIndex, 0, kLastClipSlot);
      DrawClipboardStrip();
    } else if (code == scan::kRight) {
      common::StepUp(Clipboard.clipIndex, 0, kLastClipSlot);
      DrawClipboardStrip();
    }
    // Ticked on every pass, key or none, so that the animation goes on while the strip is open.
    workspace::TickAnimation();
    if (code == scan::kEnter || code == scan::kEsc) break;
  }
  if (opened) screen::ClosePopup();
}

void CopyToClipboard() {
  if (!screen::ConfirmBox(screen::kBoxRow, "COPY FONT - ARE YOU SURE?")) return;
  std::memcpy(ClipSlot(Clipboard.clipIndex), workspace::CurrentSprite(), workspace::kSpriteBytes);
}

void MoveFromClipboard() {
  if (screen::ConfirmBox(screen::kBoxRow, "MOVE FONT - ARE YOU SURE?")) {
    // Must come before the copy, while the sprite still holds what undo is to bring back.
    workspace::SaveUndo();
    std::memcpy(workspace::CurrentSprite(), ClipSlot(Clipboard.clipIndex), workspace::kSpriteBytes);
  }
  workspace::RedrawGridThenPreview();
}

// Sets the slots pointer to null and the choice to 0; the memory itself is not freed here.
void ResetClipboard() { Clipboard = ClipboardT{}; }

}  // namespace pickers
