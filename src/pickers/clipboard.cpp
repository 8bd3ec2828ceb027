#include "pickers/clipboard.h"

#include <cstring>

#include "common/steps.h"
#include "editor/editor.h"
#include "editor/grid.h"
#include "keyboard/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "sprites/bank.h"

namespace pickers {

ClipboardT Clipboard;

namespace {

using keyboard::KeyCode;
using screen::DrawColor;

constexpr uint16_t PopupX = 95;
constexpr uint16_t PopupY = 85;
constexpr uint16_t FrameWidth = 131;  // the popup is one column wider
constexpr uint16_t PopupHeight = 33;
constexpr uint16_t TitleX = 102;
constexpr uint16_t TitleY = 89;
constexpr uint16_t MarkerX = 152;
constexpr uint16_t MarkerY = 97;
constexpr uint16_t MarkerSize = 18;
constexpr uint16_t StripX = 102;
constexpr uint16_t StripY = 98;
constexpr uint16_t StripPitch = 17;
constexpr int StripPositions = 7;
constexpr int CentrePosition = 3;
constexpr uint8_t MarkerColor = 14;
constexpr uint8_t TitleColor = 15;
constexpr uint8_t BlankColor = 43;  // the popup's inside colour
constexpr uint8_t LastClipSlot = ClipSlotCount - 1;

// Compared whole: with a modifier held these keys do nothing.
constexpr KeyCode kEsc = 1;
constexpr KeyCode kEnter = 28;
constexpr KeyCode kLeft = 75;
constexpr KeyCode kRight = 77;

constexpr uint16_t ConfirmY = 90;

uint8_t* ClipSlot(int i) { return Clipboard.slots + i * sprites::SpriteBytes; }

}  // namespace

void DrawClipboardStrip() {
  auto s = static_cast<int16_t>(Clipboard.clipIndex - CentrePosition);
  for (int j = 0; j < StripPositions; ++j, ++s) {
    auto x = static_cast<uint16_t>(StripX + j * StripPitch);
    if (s >= 0 && s <= LastClipSlot) {
      screen::PutBlock(x, StripY, sprites::SpriteSize, sprites::SpriteSize, ClipSlot(s));
    } else {
      DrawColor = BlankColor;
      screen::FillRect(x, StripY, sprites::SpriteSize, sprites::SpriteSize);
    }
  }
}

void ClipboardPicker() {
  bool opened = screen::OpenPopup(PopupX, PopupY, FrameWidth + 1, PopupHeight);
  screen::BevelFrame(PopupX, PopupY, FrameWidth, PopupHeight);
  DrawColor = TitleColor;
  screen::DrawTextShadowed(TitleX, TitleY, "CLIPBOARD SELECT : ");
  DrawColor = MarkerColor;
  screen::FrameRect(MarkerX, MarkerY, MarkerSize, MarkerSize);
  DrawClipboardStrip();

  for (;;) {
    KeyCode code = keyboard::ReadKeyCode();
    if (code == kLeft) {
      common::StepDown(Clipboard.clipIndex, 0, LastClipSlot);
      DrawClipboardStrip();
    } else if (code == kRight) {
      common::StepUp(Clipboard.clipIndex, 0, LastClipSlot);
      DrawClipboardStrip();
    }
    editor::TickAnimation();
    if (code == kEnter || code == kEsc) break;
  }
  if (opened) screen::ClosePopup();
}

void CopyToClipboard() {
  if (!screen::ConfirmBox(ConfirmY, "COPY FONT - ARE YOU SURE?")) return;
  std::memcpy(ClipSlot(Clipboard.clipIndex), sprites::CurrentSprite(), sprites::SpriteBytes);
}

void MoveFromClipboard() {
  if (screen::ConfirmBox(ConfirmY, "MOVE FONT - ARE YOU SURE?")) {
    sprites::SaveUndo();
    std::memcpy(sprites::CurrentSprite(), ClipSlot(Clipboard.clipIndex), sprites::SpriteBytes);
  }
  editor::RedrawGridThenPreview();
}

void ResetClipboard() { Clipboard = ClipboardT{}; }

}  // namespace pickers
