#include "pickers/color_picker.h"

#include "keyboard/keyboard.h"
#include "platform/pc_keys.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "workspace/animation.h"
#include "workspace/state.h"

namespace pickers {

namespace {

using workspace::EditorState;
using keyboard::KeyCode;
using keyboard::RightShift;
using screen::DrawColor;

constexpr uint16_t PanelY = 158;
constexpr uint16_t PanelWidth = 320;
constexpr uint16_t PanelHeight = 32;
constexpr uint16_t TitleX = 10;
constexpr uint16_t GridTop = 165;
constexpr int Columns = 64;
constexpr int Rows = 4;
constexpr int CellWidth = 5;
constexpr int CellHeight = 6;
constexpr uint8_t GridColor = 43;
constexpr uint8_t CurrentFrameColor = 14;
constexpr uint8_t TitleColor = 15;
// The steps keep the colour within 0..254; 255 is the tools' mark colour.
constexpr uint8_t HighestStepColor = 254;

// Every key code here carries right Shift, which is held while the panel is open.
namespace scan = platform::scan;
constexpr KeyCode kUp = RightShift + scan::Up;
constexpr KeyCode kDown = RightShift + scan::Down;
constexpr KeyCode kLeft = RightShift + scan::Left;
constexpr KeyCode kPadMinus = RightShift + scan::KpMinus;
constexpr KeyCode kRight = RightShift + scan::Right;
constexpr KeyCode kPadPlus = RightShift + scan::KpPlus;
constexpr KeyCode kSpace = RightShift + scan::Space;

uint16_t CellX(uint8_t c) { return static_cast<uint16_t>((c % Columns) * CellWidth); }
uint16_t CellY(uint8_t c) { return static_cast<uint16_t>(GridTop + (c / Columns) * CellHeight); }

void MoveFrameTo(uint8_t colour) {
  FrameSwatch(EditorState.currentColor, GridColor);
  EditorState.currentColor = colour;
  FrameSwatch(EditorState.currentColor, CurrentFrameColor);
}

uint8_t LeftOf(uint8_t c) { return c > 0 ? static_cast<uint8_t>(c - 1) : HighestStepColor; }
uint8_t RightOf(uint8_t c) { return c >= HighestStepColor ? 0 : static_cast<uint8_t>(c + 1); }
// Up from the top row adds 191 (0 becomes 191, 63 becomes 254), and down
// turns a 255 into 1: neither ever gives the mark colour.
uint8_t Above(uint8_t c) { return c >= Columns ? static_cast<uint8_t>(c - Columns) : static_cast<uint8_t>(c + 191); }
uint8_t Below(uint8_t c) {
  auto next = static_cast<uint8_t>(c + Columns);
  return next == 255 ? 1 : next;
}

}  // namespace

void DrawSwatchGrid() {
  DrawColor = GridColor;
  for (int i = 0; i <= Rows; ++i) screen::HLine(0, static_cast<uint16_t>(GridTop + i * CellHeight), PanelWidth);
  for (int i = 0; i < Columns; ++i)
    screen::VLine(static_cast<uint16_t>(i * CellWidth), GridTop, Rows * CellHeight);
}

void DrawSwatch(uint8_t c) {
  DrawColor = c;
  screen::FillRect(static_cast<uint16_t>(CellX(c) + 1), static_cast<uint16_t>(CellY(c) + 1), CellWidth - 1,
                   CellHeight - 1);
}

void FrameSwatch(uint8_t c, uint8_t frameColour) {
  DrawColor = frameColour;
  uint16_t x = CellX(c);
  uint16_t y = CellY(c);
  if (c % Columns != Columns - 1) {
    screen::FrameRect(x, y, CellWidth + 1, CellHeight + 1);
    return;
  }
  screen::HLine(x, y, CellWidth);
  screen::VLine(x, y, CellHeight + 1);
  screen::HLine(x, static_cast<uint16_t>(y + CellHeight), CellWidth);
}

void StepColorLeft() { MoveFrameTo(LeftOf(EditorState.currentColor)); }
void StepColorRight() { MoveFrameTo(RightOf(EditorState.currentColor)); }
void StepColorUp() { MoveFrameTo(Above(EditorState.currentColor)); }
void StepColorDown() { MoveFrameTo(Below(EditorState.currentColor)); }

void ColorPicker() {
  bool opened = screen::OpenPopup(0, PanelY, PanelWidth, PanelHeight);
  DrawSwatchGrid();
  FrameSwatch(EditorState.currentColor, CurrentFrameColor);
  for (int c = 0; c < 256; ++c) DrawSwatch(static_cast<uint8_t>(c));
  DrawColor = TitleColor;
  screen::DrawTextShadowed(TitleX, PanelY, "SELECT COLOR :");

  while ((keyboard::ShiftFlags() & keyboard::ShiftFlagRightShift) != 0) {
    switch (keyboard::ReadKeyCode()) {
      case kUp: StepColorUp(); break;
      case kDown: StepColorDown(); break;
      case kLeft:
      case kPadMinus: StepColorLeft(); break;
      case kRight:
      case kPadPlus: StepColorRight(); break;
      case kSpace: MoveFrameTo(workspace::ColorUnderCursor()); break;
      default: break;  // consumed without effect
    }
    workspace::TickAnimation();
  }
  if (opened) screen::ClosePopup();
}

}  // namespace pickers
