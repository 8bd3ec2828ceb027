#include "control/key_map.h"

#include "common/steps.h"
#include "control/editor.h"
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
#include "workspace/grid.h"
#include "workspace/state.h"

namespace control {

namespace {

using keyboard::Alt;
using keyboard::Ctrl;
using keyboard::KeyCode;
using keyboard::LeftShift;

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

constexpr Entry KeyMap[] = {
    {scan::Esc, ExitEditor},
    {scan::W, RedrawCurrent},
    {scan::A, RedrawCurrent},
    {scan::D, RedrawCurrent},
    {scan::X, RedrawCurrent},
    {scan::Space, workspace::PickColor},
    {scan::F2, screen::AboutBox},
    {scan::Home, UpLeft},           {LeftShift + scan::Home, UpLeft},
    {scan::Up, workspace::MoveCursorUp},       {LeftShift + scan::Up, workspace::MoveCursorUp},
    {scan::PageUp, RightUp},          {LeftShift + scan::PageUp, RightUp},
    {scan::Left, workspace::MoveCursorLeft},   {LeftShift + scan::Left, workspace::MoveCursorLeft},
    {scan::Right, workspace::MoveCursorRight}, {LeftShift + scan::Right, workspace::MoveCursorRight},
    {scan::End, DownLeft},          {LeftShift + scan::End, DownLeft},
    {scan::Down, workspace::MoveCursorDown},   {LeftShift + scan::Down, workspace::MoveCursorDown},
    {scan::PageDown, RightDown},        {LeftShift + scan::PageDown, RightDown},
    {scan::Insert, PlotAtCursor},
    {Ctrl + scan::CtrlLeft, ColorDown},
    {Ctrl + scan::CtrlRight, ColorUp},
    {Alt + scan::Q, ExitEditor},
    {Alt + scan::X, ExitEditor},
    // Sprite files: Alt+L picks a file and loads it, Alt+S asks for a name
    // and saves.
    {Alt + scan::L, LoadChosenFile},
    {Alt + scan::S, files::EnterSaveName},
    // Painting tools, transforms and bank commands.
    {Alt + scan::F, FillFromCursor},
    {Alt + scan::O, OutlineInCurrent},
    {Alt + scan::N, ChangeColorUnderCursor},
    {Alt + scan::R, SprayOverColorUnderCursor},
    {scan::Slash, BlendAtCursor},
    {scan::I, sprites::ScrollUp},
    {scan::M, sprites::ScrollDown},
    {scan::J, sprites::ScrollLeft},
    {scan::K, sprites::ScrollRight},
    {scan::F5, sprites::MirrorLeftRight},
    {scan::F6, sprites::MirrorTopBottom},
    {Alt + scan::U, sprites::UndoSprite},
    {Alt + scan::A, sprites::AppendSlot},
    {Alt + scan::W, sprites::AppendAllSlots},
    {Alt + scan::I, InsertAtCurrent},
    {Alt + scan::D, DeleteCurrent},
    {Alt + scan::E, sprites::CleanSprite},
    // Sprite stepping on the keypad and the clipboard.
    {scan::KpMinus, pickers::PrevSprite},
    {scan::KpPlus, pickers::NextSprite},
    {Alt + scan::Z, pickers::ClipboardPicker},
    {Alt + scan::C, pickers::CopyToClipboard},
    {Alt + scan::V, pickers::MoveFromClipboard},
};

}  // namespace

void DispatchCommand(KeyCode code) {
  for (const Entry& e : KeyMap)
    if (e.code == code) {
      e.command();
      return;
    }
}

}  // namespace control
