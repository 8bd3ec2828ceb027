#include "control/key_map.h"

#include "common/steps.h"
#include "control/exit_command.h"
#include "files/file_chooser.h"
#include "files/name_entry.h"
#include "files/sprite_file.h"
#include "pickers/clipboard.h"
#include "pickers/sprite_picker.h"
#include "platform/pc_keys.h"
#include "screen/popups.h"
#include "sprites/bank_commands.h"
#include "sprites/painting_tools.h"
#include "sprites/transforms.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace control {

namespace {

using keyboard::kAlt;
using keyboard::kCtrl;
using keyboard::KeyCode;
using keyboard::kLeftShift;

void RedrawCurrent() { workspace::RedrawGrid(workspace::EditorState.currentSprite); }
void PlotAtCursor() { workspace::Plot(workspace::EditorState.cursorX, workspace::EditorState.cursorY, workspace::EditorState.currentColor, workspace::EditorState.currentSprite); }
void UpLeft() { workspace::MoveCursorUp(); workspace::MoveCursorLeft(); }
void RightUp() { workspace::MoveCursorRight(); workspace::MoveCursorUp(); }
void DownLeft() { workspace::MoveCursorDown(); workspace::MoveCursorLeft(); }
void RightDown() { workspace::MoveCursorRight(); workspace::MoveCursorDown(); }
// The key map's own colour steps keep the colour within 0..254.
void ColorDown() { common::StepDown(workspace::EditorState.currentColor, 0, 254); }
void ColorUp() { common::StepUp(workspace::EditorState.currentColor, 0, 254); }
void LoadChosenFile() { files::LoadSpriteFile(files::ChooseFile()); }

// The painting tools, transforms and bank commands. The colour under the
// cursor is read here, before the command opens any confirmation box.
void FillFromCursor() { sprites::FloodFill(workspace::EditorState.currentColor); }
void OutlineInCurrent() { sprites::Outline(workspace::EditorState.currentColor); }
void ChangeColorUnderCursor() { sprites::ColorChange(workspace::ColorUnderCursor(), workspace::EditorState.currentColor); }
void SprayOverColorUnderCursor() { sprites::Spray(workspace::ColorUnderCursor(), workspace::EditorState.currentColor); }
void BlendAtCursor() {
  sprites::BlendPixel(workspace::EditorState.cursorX, workspace::EditorState.cursorY, workspace::EditorState.currentColor, workspace::EditorState.currentSprite);
}
void InsertAtCurrent() { sprites::InsertSlot(workspace::EditorState.currentSprite); }
void DeleteCurrent() { sprites::DeleteSlot(workspace::EditorState.currentSprite); }

struct Entry {
  KeyCode code;
  void (*command)();
};

namespace scan = platform::scan;

constexpr Entry kKeyMap[] = {
    {scan::kEsc, ExitEditor},
    {scan::kW, RedrawCurrent},
    {scan::kA, RedrawCurrent},
    {scan::kD, RedrawCurrent},
    {scan::kX, RedrawCurrent},
    {scan::kSpace, workspace::PickColor},
    {scan::kF2, screen::AboutBox},
    {scan::kHome, UpLeft},           {kLeftShift + scan::kHome, UpLeft},
    {scan::kUp, workspace::MoveCursorUp},       {kLeftShift + scan::kUp, workspace::MoveCursorUp},
    {scan::kPageUp, RightUp},          {kLeftShift + scan::kPageUp, RightUp},
    {scan::kLeft, workspace::MoveCursorLeft},   {kLeftShift + scan::kLeft, workspace::MoveCursorLeft},
    {scan::kRight, workspace::MoveCursorRight}, {kLeftShift + scan::kRight, workspace::MoveCursorRight},
    {scan::kEnd, DownLeft},          {kLeftShift + scan::kEnd, DownLeft},
    {scan::kDown, workspace::MoveCursorDown},   {kLeftShift + scan::kDown, workspace::MoveCursorDown},
    {scan::kPageDown, RightDown},        {kLeftShift + scan::kPageDown, RightDown},
    {scan::kInsert, PlotAtCursor},
    {kCtrl + scan::kCtrlLeft, ColorDown},
    {kCtrl + scan::kCtrlRight, ColorUp},
    {kAlt + scan::kQ, ExitEditor},
    {kAlt + scan::kX, ExitEditor},
    // Sprite files: Alt+L picks a file and loads it, Alt+S asks for a name
    // and saves.
    {kAlt + scan::kL, LoadChosenFile},
    {kAlt + scan::kS, files::EnterSaveName},
    // Painting tools, transforms and bank commands.
    {kAlt + scan::kF, FillFromCursor},
    {kAlt + scan::kO, OutlineInCurrent},
    {kAlt + scan::kN, ChangeColorUnderCursor},
    {kAlt + scan::kR, SprayOverColorUnderCursor},
    {scan::kSlash, BlendAtCursor},
    {scan::kI, sprites::ScrollUp},
    {scan::kM, sprites::ScrollDown},
    {scan::kJ, sprites::ScrollLeft},
    {scan::kK, sprites::ScrollRight},
    {scan::kF5, sprites::MirrorLeftRight},
    {scan::kF6, sprites::MirrorTopBottom},
    {kAlt + scan::kU, sprites::UndoSprite},
    {kAlt + scan::kA, sprites::AppendSlot},
    {kAlt + scan::kW, sprites::AppendAllSlots},
    {kAlt + scan::kI, InsertAtCurrent},
    {kAlt + scan::kD, DeleteCurrent},
    {kAlt + scan::kE, sprites::CleanSprite},
    // Sprite stepping on the keypad and the clipboard.
    {scan::kKpMinus, pickers::PrevSprite},
    {scan::kKpPlus, pickers::NextSprite},
    {kAlt + scan::kZ, pickers::ClipboardPicker},
    {kAlt + scan::kC, pickers::CopyToClipboard},
    {kAlt + scan::kV, pickers::MoveFromClipboard},
};

}  // namespace

void DispatchCommand(KeyCode code) {
  for (const Entry& e : kKeyMap)
    if (e.code == code) {
      e.command();
      return;
    }
}

}  // namespace control
