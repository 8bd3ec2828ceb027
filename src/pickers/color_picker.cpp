/*
 * Runs a modal panel in which held right Shift keeps a polling loop going and keystrokes change
 * the editor's current colour. A colour number fixes its cell, 64 to a row, and the grid, swatches
 * and frames all take their positions from that one mapping. Steps and Space both go through one
 * function that moves the frame and stores the new colour, so a choice takes effect at once and
 * closing has nothing to confirm. The drawing colour is shared state, which each drawing function
 * sets before it draws.
 */
#include "pickers/color_picker.h"

#include "keyboard/keyboard.h"
#include "platform/pc_keys.h"
#include "platform/video.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "workspace/animation.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace pickers {

namespace {

using workspace::EditorState;
using keyboard::KeyCode;
using keyboard::kRightShift;
using screen::DrawColor;

constexpr uint16_t kPanelY = 158;
constexpr uint16_t kPanelWidth = platform::video::kScreenWidth;
constexpr uint16_t kPanelHeight = 32;
constexpr uint16_t kTitleX = 10;
constexpr uint16_t kGridTop = 165;
constexpr int kColumns = 64;
constexpr int kRows = 4;
constexpr int kCellWidth = 5;
constexpr int kCellHeight = 6;
constexpr uint8_t kGridColor = 43;
constexpr uint8_t kCurrentFrameColor = 14;
constexpr uint8_t kTitleColor = 15;

// Every key code here carries right Shift, which is held while the panel is open.
namespace scan = platform::scan;
constexpr KeyCode kUp = kRightShift + scan::kUp;
constexpr KeyCode kDown = kRightShift + scan::kDown;
constexpr KeyCode kLeft = kRightShift + scan::kLeft;
constexpr KeyCode kPadMinus = kRightShift + scan::kKpMinus;
constexpr KeyCode kRight = kRightShift + scan::kRight;
constexpr KeyCode kPadPlus = kRightShift + scan::kKpPlus;
constexpr KeyCode kSpace = kRightShift + scan::kSpace;

// Colour 130 is in column 2 of row 2, so its cell starts at x 10, y 177.
uint16_t CellX(uint8_t c) { return static_cast<uint16_t>((c % kColumns) * kCellWidth); }
uint16_t CellY(uint8_t c) { return static_cast<uint16_t>(kGridTop + (c / kColumns) * kCellHeight); }

// The old frame goes back to the grid colour first: neighbouring cells share a grid line, and the
// other order would wipe one side of the new frame.
void MoveFrameTo(uint8_t colour) {
  FrameSwatch(EditorState.currentColor, kGridColor);
  EditorState.currentColor = colour;
  FrameSwatch(EditorState.currentColor, kCurrentFrameColor);
}

uint8_t LeftOf(uint8_t c) { return c > 0 ? static_cast<uint8_t>(c - 1) : kHighestStepColor; }
// The comparison also takes a current colour of 255 back to 0.
uint8_t RightOf(uint8_t c) { return c >= kHighestStepColor ? 0 : static_cast<uint8_t>(c + 1); }
// Up from the top row adds 191 (0 becomes 191, 63 becomes 254), and down
// turns a 255 into 1: neither ever gives the mark colour.
uint8_t Above(uint8_t c) { return c >= kColumns ? static_cast<uint8_t>(c - kColumns) : static_cast<uint8_t>(c + 191); }
// The 8-bit sum wraps from the bottom row to the same column at the top: 192 + 64 gives 0. Only
// 191 reaches 255.
uint8_t Below(uint8_t c) {
  auto next = static_cast<uint8_t>(c + kColumns);
  return next == 255 ? 1 : next;
}

}  // namespace

void DrawSwatchGrid() {
  DrawColor = kGridColor;
  // The fifth line falls at y 189, the panel's last row.
  for (int i = 0; i <= kRows; ++i) screen::HLine(0, static_cast<uint16_t>(kGridTop + i * kCellHeight), kPanelWidth);
  for (int i = 0; i < kColumns; ++i)
    screen::VLine(static_cast<uint16_t>(i * kCellWidth), kGridTop, kRows * kCellHeight);
}

// Fills only the inside of the cell, so a frame already on the grid lines survives.
void DrawSwatch(uint8_t c) {
  DrawColor = c;
  screen::FillRect(static_cast<uint16_t>(CellX(c) + 1), static_cast<uint16_t>(CellY(c) + 1), kCellWidth - 1,
                   kCellHeight - 1);
}

void FrameSwatch(uint8_t c, uint8_t frameColour) {
  DrawColor = frameColour;
  uint16_t x = CellX(c);
  uint16_t y = CellY(c);
  if (c % kColumns != kColumns - 1) {
    screen::FrameRect(x, y, kCellWidth + 1, kCellHeight + 1);
    return;
  }
  screen::HLine(x, y, kCellWidth);
  screen::VLine(x, y, kCellHeight + 1);
  screen::HLine(x, static_cast<uint16_t>(y + kCellHeight), kCellWidth);
}

void StepColorLeft() { MoveFrameTo(LeftOf(EditorState.currentColor)); }
void StepColorRight() { MoveFrameTo(RightOf(EditorState.currentColor)); }
void StepColorUp() { MoveFrameTo(Above(EditorState.currentColor)); }
void StepColorDown() { MoveFrameTo(Below(EditorState.currentColor)); }

void ColorPicker() {
  bool opened = screen::OpenPopup(0, kPanelY, kPanelWidth, kPanelHeight);
  DrawSwatchGrid();
  FrameSwatch(EditorState.currentColor, kCurrentFrameColor);
  for (int c = 0; c < 256; ++c) DrawSwatch(static_cast<uint8_t>(c));
  DrawColor = kTitleColor;
  screen::DrawTextShadowed(kTitleX, kPanelY, "SELECT COLOR :");

  while ((keyboard::ShiftFlags() & keyboard::kShiftFlagRightShift) != 0) {
    // The read never waits, so the animation keeps ticking between keystrokes. With another
    // modifier also held, the code matches no case.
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
