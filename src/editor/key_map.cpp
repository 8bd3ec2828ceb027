/*
 * Finds a 16-bit key code in a fixed table and runs the command beside it. The table holds
 * functions without arguments, so wrappers supply the cursor, colour and sprite from EditorState.
 * Codes must match whole: a key pressed with a modifier that is not listed for it does nothing.
 */
#include "editor/key_map.h"

#include "common/steps.h"
#include "editor/editor.h"
#include "editor/grid.h"
#include "editor/state.h"
#include "pickers/clipboard.h"
#include "pickers/sprite_picker.h"
#include "screen/popups.h"

namespace editor {

namespace {

using keyboard::Alt;
using keyboard::Ctrl;
using keyboard::KeyCode;
using keyboard::LeftShift;

void RedrawCurrent() { RedrawGrid(EditorState.currentSprite); }
void PlotAtCursor() { Plot(EditorState.cursorX, EditorState.cursorY, EditorState.currentColor, EditorState.currentSprite); }
// A diagonal key makes two straight moves, one for each axis.
void UpLeft() { MoveCursorUp(); MoveCursorLeft(); }
void RightUp() { MoveCursorRight(); MoveCursorUp(); }
void DownLeft() { MoveCursorDown(); MoveCursorLeft(); }
void RightDown() { MoveCursorRight(); MoveCursorDown(); }
// The key map's own colour steps keep the colour within 0..254.
void ColorDown() { common::StepDown(EditorState.currentColor, 0, 254); }
// The step compares before it adds, so 254 goes to 0 and never reaches 255.
void ColorUp() { common::StepUp(EditorState.currentColor, 0, 254); }

struct Entry {
  KeyCode code;
  void (*command)();
};

// Scan codes of the keys below.
enum Scan : KeyCode {
  // Ctrl with the left arrow has a number of its own, 115 and not 75, so the colour steps add Ctrl
  // to 115 and 116.
  kEsc = 1, kQ = 16, kW = 17, kA = 30, kD = 32, kX = 45, kSpace = 57, kF2 = 60,
  kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kCtrlLeft = 115, kCtrlRight = 116,
};

// The sums are constants inside braces, so one too large for KeyCode would not compile. Cursor
// keys appear again with LeftShift, or holding it would stop the cursor.
constexpr Entry KeyMap[] = {
    {kEsc, ExitEditor},
    {kW, RedrawCurrent},
    {kA, RedrawCurrent},
    {kD, RedrawCurrent},
    {kX, RedrawCurrent},
    {kSpace, PickColor},
    {kF2, screen::AboutBox},
    {kHome, UpLeft},           {LeftShift + kHome, UpLeft},
    {kUp, MoveCursorUp},       {LeftShift + kUp, MoveCursorUp},
    {kPgUp, RightUp},          {LeftShift + kPgUp, RightUp},
    {kLeft, MoveCursorLeft},   {LeftShift + kLeft, MoveCursorLeft},
    {kRight, MoveCursorRight}, {LeftShift + kRight, MoveCursorRight},
    {kEnd, DownLeft},          {LeftShift + kEnd, DownLeft},
    {kDown, MoveCursorDown},   {LeftShift + kDown, MoveCursorDown},
    {kPgDn, RightDown},        {LeftShift + kPgDn, RightDown},
    {kIns, PlotAtCursor},
    {Ctrl + kCtrlLeft, ColorDown},
    {Ctrl + kCtrlRight, ColorUp},
    {Alt + kQ, ExitEditor},
    {Alt + kX, ExitEditor},
    // Sprite stepping on the keypad and the clipboard.
    {74, pickers::PrevSprite},               // keypad minus
    {78, pickers::NextSprite},               // keypad plus
    {Alt + 44, pickers::ClipboardPicker},    // Z
    {Alt + 46, pickers::CopyToClipboard},    // C
    {Alt + 47, pickers::MoveFromClipboard},  // V
};

}  // namespace

void DispatchCommand(KeyCode code) {
  for (const Entry& e : KeyMap)
    if (e.code == code) {
      // Returning right after the command keeps one key to one command.
      e.command();
      return;
    }
}

}  // namespace editor
