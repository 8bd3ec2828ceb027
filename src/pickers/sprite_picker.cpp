/*
 * Steps the current sprite through the bank's slots, from a strip popup that stays up while Ctrl
 * is held or by single steps without it. Both routes change EditorState.currentSprite through
 * StepBack and StepOn, so they share the range 0 to SpriteBank.lastSlot. The picker redraws its
 * strip after a step, and the grid and preview once, after the popup has closed.
 */
#include "pickers/sprite_picker.h"

#include <cstdint>

#include "common/steps.h"
#include "keyboard/keyboard.h"
#include "pickers/sprite_strip.h"
#include "platform/pc_keys.h"
#include "screen/popups.h"
#include "workspace/animation.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace pickers {

namespace {

using workspace::EditorState;
using keyboard::kCtrl;
using keyboard::KeyCode;
using workspace::SpriteBank;

// Position 5 starts at x = 67 + 5 * 17 = 152, so the marker at 151 leaves one pixel on each side
// of the sprite.
constexpr StripLayout kLayout{.popupX = 62, .frameWidth = 196, .titleX = 68, .markerX = 151, .stripX = 67,
                             .positions = 11, .centre = 5};

constexpr KeyCode kCtrlLeft = kCtrl + platform::scan::kCtrlLeft;
constexpr KeyCode kCtrlRight = kCtrl + platform::scan::kCtrlRight;

void StepBack() { common::StepDown(EditorState.currentSprite, 0, SpriteBank.lastSlot); }
void StepOn() { common::StepUp(EditorState.currentSprite, 0, SpriteBank.lastSlot); }

}  // namespace

void DrawSpriteStrip() { DrawStrip(kLayout, EditorState.currentSprite, SpriteBank.lastSlot, SpriteBank.slots); }

void SpritePicker() {
  bool opened = OpenStripPopup(kLayout, "FONT SELECT : ");
  DrawSpriteStrip();

  while ((keyboard::ShiftFlags() & keyboard::kShiftFlagCtrl) != 0) {
    KeyCode code = keyboard::ReadKeyCode();
    if (code == kCtrlLeft) {
      StepBack();
      DrawSpriteStrip();
    } else if (code == kCtrlRight) {
      StepOn();
      DrawSpriteStrip();
    }
    workspace::TickAnimation();
  }
  if (opened) screen::ClosePopup();
  // Also when the sprite did not change.
  workspace::RedrawGridThenPreview();
}

void PrevSprite() {
  StepBack();
  workspace::RedrawPreviewThenGrid();
}

void NextSprite() {
  StepOn();
  workspace::RedrawPreviewThenGrid();
}

}  // namespace pickers
