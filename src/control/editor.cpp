#include "control/editor.h"

#include <cstring>

#include "common/steps.h"
#include "control/key_map.h"
#include "keyboard/keyboard.h"
#include "pickers/clipboard.h"
#include "pickers/color_picker.h"
#include "pickers/sprite_picker.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "screen/palette.h"
#include "screen/popups.h"
#include "screen/text.h"
#include "screen/video_surface.h"
#include "workspace/animation.h"
#include "workspace/bank.h"
#include "workspace/bank_status.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace editor {

namespace heap = platform::heap;
using sprites::SpriteBank;

namespace {

// The five blocks, in the order they are allocated.
struct Block {
  uint8_t** owner;
  size_t bytes;
};
Block Blocks[] = {
    {&SpriteBank.slots, sprites::SlotsBytes},
    {&sprites::ScratchSprite, sprites::SpriteBytes},
    {&pickers::Clipboard.slots, pickers::ClipboardBytes},
    {&PaletteCopy, screen::PaletteBytes},
    {&sprites::UndoBuffer, sprites::SpriteBytes},
};

}  // namespace

void StartEditor() {
  keyboard::ClearShiftFlags();
  EditorState = EditorStateT{};
  EditorState.currentColor = StartColor;
  EditorState.blinkColor = FirstBlinkColor;
  SpriteBank.lastSlot = 0;
  pickers::Clipboard.clipIndex = 0;

  for (Block& b : Blocks) *b.owner = static_cast<uint8_t*>(heap::Allocate(b.bytes));
  for (Block& b : Blocks) std::memset(*b.owner, 0, b.bytes);

  screen::EnterGraphics();
  screen::LoadTextFont(screen::TextFontFileName);
  screen::LoadPaletteFile(screen::PaletteFileName);
  for (int i = 0; i < 256; ++i) {
    uint8_t* entry = PaletteCopy + 3 * i;
    screen::ReadDacEntry(static_cast<uint8_t>(i), entry[0], entry[1], entry[2]);
  }
  DrawGridLines();
  // Set again on purpose, though nothing above changes it: the first picture
  // is sprite 0 of a one-slot bank whatever the steps before it do.
  SpriteBank.lastSlot = 0;
  RedrawGrid(0);
  DrawPreview(0);
  MarkBankStored("");
}

void PollModifiers() {
  // One reading serves all three checks: the pen and the sprite picker go by
  // what was held when the pass began, even after the colour picker ran.
  uint8_t flags = keyboard::ShiftFlags();
  if ((flags & keyboard::ShiftFlagRightShift) != 0) pickers::ColorPicker();
  EditorState.pen = (flags & keyboard::ShiftFlagLeftShift) != 0;
  if ((flags & keyboard::ShiftFlagCtrl) != 0) pickers::SpritePicker();
}

void MainLoopPass() {
  DrawCursor(EditorState.cursorX, EditorState.cursorY, EditorState.blinkColor);
  TickAnimation();
  PollModifiers();
  EditorState.keyCode = keyboard::ReadKeyCode();
  if ((EditorState.keyCode & 0xFF) == 0) return;
  PaintCell(EditorState.cursorX, EditorState.cursorY, ColorUnderCursor());
  bool pen = EditorState.pen;
  if (pen) Plot(EditorState.cursorX, EditorState.cursorY, EditorState.currentColor, EditorState.currentSprite);
  DispatchCommand(EditorState.keyCode);
  if (pen) Plot(EditorState.cursorX, EditorState.cursorY, EditorState.currentColor, EditorState.currentSprite);
  NoteBankChanges();
}

void MainLoop() {
  for (;;) MainLoopPass();
}

void ExitEditor() {
  if (!screen::ConfirmBox(screen::BoxRow, "EXIT SPRITE EDITER - ARE YOU SURE?")) return;
  ShutDownEditor();
  platform::runtime::EndProgram(ConfirmedExitCode);
}

void ShutDownEditor() {
  for (Block& b : Blocks) std::memset(*b.owner, 0, b.bytes);
  for (Block& b : Blocks) {
    heap::Free(*b.owner, b.bytes);
    *b.owner = nullptr;
  }
  screen::LeaveGraphics();
}

}  // namespace editor
