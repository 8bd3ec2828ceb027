#include "control/key_map.h"

#include "common/steps.h"
#include "control/editor.h"
#include "files/file_chooser.h"
#include "files/name_entry.h"
#include "files/sprite_file.h"
#include "pickers/clipboard.h"
#include "pickers/sprite_picker.h"
#include "screen/popups.h"
#include "sprites/bank_commands.h"
#include "sprites/painting_tools.h"
#include "sprites/transforms.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace editor {

namespace {

using keyboard::Alt;
using keyboard::Ctrl;
using keyboard::KeyCode;
using keyboard::LeftShift;

void RedrawCurrent() { RedrawGrid(EditorState.currentSprite); }
void PlotAtCursor() { Plot(EditorState.cursorX, EditorState.cursorY, EditorState.currentColor, EditorState.currentSprite); }
void UpLeft() { MoveCursorUp(); MoveCursorLeft(); }
void RightUp() { MoveCursorRight(); MoveCursorUp(); }
void DownLeft() { MoveCursorDown(); MoveCursorLeft(); }
void RightDown() { MoveCursorRight(); MoveCursorDown(); }
// The key map's own colour steps keep the colour within 0..254.
void ColorDown() { common::StepDown(EditorState.currentColor, 0, 254); }
void ColorUp() { common::StepUp(EditorState.currentColor, 0, 254); }
void LoadChosenFile() { files::LoadSpriteFile(files::ChooseFile()); }

// The painting tools, transforms and bank commands. The colour under the
// cursor is read here, before the command opens any confirmation box.
void FillFromCursor() { sprites::FloodFill(EditorState.currentColor); }
void OutlineInCurrent() { sprites::Outline(EditorState.currentColor); }
void ChangeColorUnderCursor() { sprites::ColorChange(ColorUnderCursor(), EditorState.currentColor); }
void SprayOverColorUnderCursor() { sprites::Spray(ColorUnderCursor(), EditorState.currentColor); }
void BlendAtCursor() {
  sprites::BlendPixel(EditorState.cursorX, EditorState.cursorY, EditorState.currentColor, EditorState.currentSprite);
}
void InsertAtCurrent() { sprites::InsertSlot(EditorState.currentSprite); }
void DeleteCurrent() { sprites::DeleteSlot(EditorState.currentSprite); }

struct Entry {
  KeyCode code;
  void (*command)();
};

// Scan codes of the keys below.
enum Scan : KeyCode {
  kEsc = 1, kQ = 16, kW = 17, kE = 18, kR = 19, kU = 22, kI = 23, kO = 24,
  kA = 30, kS = 31, kD = 32, kF = 33, kJ = 36, kK = 37, kL = 38,
  kZ = 44, kX = 45, kC = 46, kV = 47, kN = 49, kM = 50, kSlash = 53, kSpace = 57,
  kF2 = 60, kF5 = 63, kF6 = 64,
  kHome = 71, kUp = 72, kPgUp = 73, kKpMinus = 74, kLeft = 75, kRight = 77, kKpPlus = 78, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82,
  kCtrlLeft = 115, kCtrlRight = 116,
};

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
    // Sprite files: Alt+L picks a file and loads it, Alt+S asks for a name
    // and saves.
    {Alt + kL, LoadChosenFile},
    {Alt + kS, files::EnterSaveName},
    // Painting tools, transforms and bank commands.
    {Alt + kF, FillFromCursor},
    {Alt + kO, OutlineInCurrent},
    {Alt + kN, ChangeColorUnderCursor},
    {Alt + kR, SprayOverColorUnderCursor},
    {kSlash, BlendAtCursor},
    {kI, sprites::ScrollUp},
    {kM, sprites::ScrollDown},
    {kJ, sprites::ScrollLeft},
    {kK, sprites::ScrollRight},
    {kF5, sprites::MirrorLeftRight},
    {kF6, sprites::MirrorTopBottom},
    {Alt + kU, sprites::UndoSprite},
    {Alt + kA, sprites::AppendSlot},
    {Alt + kW, sprites::AppendAllSlots},
    {Alt + kI, InsertAtCurrent},
    {Alt + kD, DeleteCurrent},
    {Alt + kE, sprites::CleanSprite},
    // Sprite stepping on the keypad and the clipboard.
    {kKpMinus, pickers::PrevSprite},
    {kKpPlus, pickers::NextSprite},
    {Alt + kZ, pickers::ClipboardPicker},
    {Alt + kC, pickers::CopyToClipboard},
    {Alt + kV, pickers::MoveFromClipboard},
};

}  // namespace

void DispatchCommand(KeyCode code) {
  for (const Entry& e : KeyMap)
    if (e.code == code) {
      e.command();
      return;
    }
}

}  // namespace editor
