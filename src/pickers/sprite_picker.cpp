#include "pickers/sprite_picker.h"

#include <cstdint>

#include "common/steps.h"
#include "editor/editor.h"
#include "editor/grid.h"
#include "editor/state.h"
#include "keyboard/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "sprites/bank.h"

namespace pickers {

namespace {

using editor::EditorState;
using keyboard::Ctrl;
using keyboard::KeyCode;
using screen::DrawColor;
using sprites::SpriteBank;

constexpr uint16_t PopupX = 62;
constexpr uint16_t PopupY = 85;
constexpr uint16_t FrameWidth = 196;  // the popup is one column wider
constexpr uint16_t PopupHeight = 33;
constexpr uint16_t TitleX = 68;
constexpr uint16_t TitleY = 89;
constexpr uint16_t MarkerX = 151;
constexpr uint16_t MarkerY = 97;
constexpr uint16_t MarkerSize = 18;
constexpr uint16_t StripX = 67;
constexpr uint16_t StripY = 98;
constexpr uint16_t StripPitch = 17;
constexpr int StripPositions = 11;
constexpr int CentrePosition = 5;
constexpr uint8_t MarkerColor = 14;
constexpr uint8_t TitleColor = 15;
constexpr uint8_t BlankColor = 43;  // the popup's inside colour

// With Ctrl held the keyboard reports Left and Right under 115 and 116.
constexpr KeyCode kCtrlLeft = Ctrl + 115;
constexpr KeyCode kCtrlRight = Ctrl + 116;

void StepBack() { common::StepDown(EditorState.currentSprite, 0, SpriteBank.lastSlot); }
void StepOn() { common::StepUp(EditorState.currentSprite, 0, SpriteBank.lastSlot); }

}  // namespace

void DrawSpriteStrip() {
  // Signed, so that the positions before slot 0 are blank rather than wrapping.
  auto s = static_cast<int16_t>(EditorState.currentSprite - CentrePosition);
  for (int j = 0; j < StripPositions; ++j, ++s) {
    auto x = static_cast<uint16_t>(StripX + j * StripPitch);
    if (s >= 0 && s <= SpriteBank.lastSlot) {
      screen::PutBlock(x, StripY, sprites::SpriteSize, sprites::SpriteSize, sprites::Slot(s));
    } else {
      DrawColor = BlankColor;
      screen::FillRect(x, StripY, sprites::SpriteSize, sprites::SpriteSize);
    }
  }
}

void SpritePicker() {
  bool opened = screen::OpenPopup(PopupX, PopupY, FrameWidth + 1, PopupHeight);
  screen::BevelFrame(PopupX, PopupY, FrameWidth, PopupHeight);
  DrawColor = TitleColor;
  screen::DrawTextShadowed(TitleX, TitleY, "FONT SELECT : ");
  DrawColor = MarkerColor;
  screen::FrameRect(MarkerX, MarkerY, MarkerSize, MarkerSize);
  DrawSpriteStrip();

  while ((keyboard::ShiftFlags() & keyboard::ShiftFlagCtrl) != 0) {
    KeyCode code = keyboard::ReadKeyCode();
    if (code == kCtrlLeft) {
      StepBack();
      DrawSpriteStrip();
    } else if (code == kCtrlRight) {
      StepOn();
      DrawSpriteStrip();
    }
    editor::TickAnimation();
  }
  if (opened) screen::ClosePopup();
  // Also when the sprite did not change.
  editor::RedrawGridThenPreview();
}

void PrevSprite() {
  StepBack();
  editor::RedrawPreviewThenGrid();
}

void NextSprite() {
  StepOn();
  editor::RedrawPreviewThenGrid();
}

}  // namespace pickers
