#include "control/editor.h"

#include "common/steps.h"
#include "control/editor_memory.h"
#include "control/key_map.h"
#include "keyboard/keyboard.h"
#include "pickers/clipboard.h"
#include "pickers/color_picker.h"
#include "pickers/sprite_picker.h"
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
#include "exit_codes.h"

namespace control {

void StartEditor() {
  keyboard::ClearShiftFlags();
  workspace::EditorState = workspace::EditorStateT{};
  workspace::EditorState.currentColor = workspace::kStartColor;
  workspace::EditorState.blinkColor = workspace::kFirstBlinkColor;
  workspace::SpriteBank.lastSlot = 0;
  pickers::Clipboard.clipIndex = 0;

  AllocateEditorMemory();

  screen::EnterGraphics();
  screen::LoadTextFont(screen::kTextFontFileName);
  screen::LoadPaletteFile(screen::PaletteFileName);
  for (int i = 0; i < 256; ++i) {
    uint8_t* entry = workspace::PaletteCopy + 3 * i;
    screen::ReadDacEntry(static_cast<uint8_t>(i), entry[0], entry[1], entry[2]);
  }
  workspace::DrawGridLines();
  // Set again on purpose, though nothing above changes it: the first picture
  // is sprite 0 of a one-slot bank whatever the steps before it do.
  workspace::SpriteBank.lastSlot = 0;
  workspace::RedrawGrid(0);
  workspace::DrawPreview(0);
  workspace::MarkBankStored("");
}

void PollModifiers() {
  // One reading serves all three checks: the pen and the sprite picker go by
  // what was held when the pass began, even after the colour picker ran.
  uint8_t flags = keyboard::ShiftFlags();
  if ((flags & keyboard::kShiftFlagRightShift) != 0) pickers::ColorPicker();
  // Assigned on every poll, so letting go of left Shift lifts the pen.
  workspace::EditorState.pen = (flags & keyboard::kShiftFlagLeftShift) != 0;
  if ((flags & keyboard::kShiftFlagCtrl) != 0) pickers::SpritePicker();
}

void MainLoopPass() {
  workspace::DrawCursor(workspace::EditorState.cursorX, workspace::EditorState.cursorY, workspace::EditorState.blinkColor);
  workspace::TickAnimation();
  PollModifiers();
  workspace::EditorState.keyCode = keyboard::ReadKeyCode();
  // Modifier bits alone, with a zero low byte, count as no key: the pass ends with the cursor
  // still in its blink colour.
  if ((workspace::EditorState.keyCode & 0xFF) == 0) return;
  // Puts the cell's own colour back before the command runs, or a moved cursor would leave its
  // blink colour behind.
  workspace::PaintCell(workspace::EditorState.cursorX, workspace::EditorState.cursorY, workspace::ColorUnderCursor());
  // Held in a local so that both plots below go by the same pen state. The first colours the cell
  // the cursor leaves, the second the one it reaches; the second reads EditorState anew, so after
  // a colour step it draws in the new colour.
  bool pen = workspace::EditorState.pen;
  if (pen) workspace::Plot(workspace::EditorState.cursorX, workspace::EditorState.cursorY, workspace::EditorState.currentColor, workspace::EditorState.currentSprite);
  DispatchCommand(workspace::EditorState.keyCode);
  if (pen) workspace::Plot(workspace::EditorState.cursorX, workspace::EditorState.cursorY, workspace::EditorState.currentColor, workspace::EditorState.currentSprite);
  workspace::NoteBankChanges();
}

void MainLoop() {
  for (;;) MainLoopPass();
}

}  // namespace control
