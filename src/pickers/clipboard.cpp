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

constexpr StripLayout Layout{.popupX = 95, .frameWidth = 131, .titleX = 102, .markerX = 152, .stripX = 102,
                             .positions = 7, .centre = 3};
constexpr uint8_t LastClipSlot = ClipSlotCount - 1;

namespace scan = platform::scan;

uint8_t* ClipSlot(int i) { return Clipboard.slots + i * workspace::SpriteBytes; }

}  // namespace

void DrawClipboardStrip() { DrawStrip(Layout, Clipboard.clipIndex, LastClipSlot, Clipboard.slots); }

void ClipboardPicker() {
  bool opened = OpenStripPopup(Layout, "CLIPBOARD SELECT : ");
  DrawClipboardStrip();

  for (;;) {
    KeyCode code = keyboard::ReadKeyCode();
    // Compared whole: with a modifier held these keys do nothing.
    if (code == scan::Left) {
      common::StepDown(Clipboard.clipIndex, 0, LastClipSlot);
      DrawClipboardStrip();
    } else if (code == scan::Right) {
      common::StepUp(Clipboard.clipIndex, 0, LastClipSlot);
      DrawClipboardStrip();
    }
    workspace::TickAnimation();
    if (code == scan::Enter || code == scan::Esc) break;
  }
  if (opened) screen::ClosePopup();
}

void CopyToClipboard() {
  if (!screen::ConfirmBox(screen::BoxRow, "COPY FONT - ARE YOU SURE?")) return;
  std::memcpy(ClipSlot(Clipboard.clipIndex), workspace::CurrentSprite(), workspace::SpriteBytes);
}

void MoveFromClipboard() {
  if (screen::ConfirmBox(screen::BoxRow, "MOVE FONT - ARE YOU SURE?")) {
    workspace::SaveUndo();
    std::memcpy(workspace::CurrentSprite(), ClipSlot(Clipboard.clipIndex), workspace::SpriteBytes);
  }
  workspace::RedrawGridThenPreview();
}

void ResetClipboard() { Clipboard = ClipboardT{}; }

}  // namespace pickers
