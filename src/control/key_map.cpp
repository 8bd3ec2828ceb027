#include "control/key_map.h"

#include "common/steps.h"
#include "control/exit_command.h"
#include "files/file_chooser.h"
#include "files/name_entry.h"
#include "files/sprite_file.h"
#include "pickers/clipboard.h"
#include "pickers/color_picker.h"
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
// The key map's own colour steps, within the colour picker's range.
void ColorDown() { common::StepDown(workspace::EditorState.currentColor, 0, pickers::kHighestStepColor); }
void ColorUp() { common::StepUp(workspace::EditorState.currentColor, 0, pickers::kHighestStepColor); }
void LoadChosenFile() { files::LoadSpriteFile(files::ChooseFile()); }

// The painting tools, transforms and bank commands. The colour under the
// cursor is read here, before the command opens any confirmation box.
void FillFromCursor() { sprites::FloodFill(workspace::EditorState.currentColor); }
void OutlineInCurrent() { sprites::Outline(workspace::EditorState.currentColor); }
// The colour found under the cursor goes first and the current colour second, here and in the
// spray below.
void ChangeColorUnderCursor() { sprites::ColorChange(workspace::ColorUnderCursor(), workspace::EditorState.currentColor); }
void SprayOverColorUnderCursor() { sprites::Spray(workspace::ColorUnderCursor(), workspace::EditorState.currentColor); }
// Works on a single cell, so it passes the position and the sprite, where the tools above pass
// only colours.
void BlendAtCursor() {
  sprites::BlendPixel(workspace::EditorState.cursorX, workspace::EditorState.cursorY, workspace::EditorState.currentColor, workspace::EditorState.currentSprite);
}
// InsertSlot and DeleteSlot are told which slot to work on, here the sprite being edited; commands
// that need no argument stand in the table without a wrapper.
void InsertAtCurrent() { sprites::InsertSlot(workspace::EditorState.currentSprite); }
void DeleteCurrent() { sprites::DeleteSlot(workspace::EditorState.currentSprite); }

namespace scan = platform::scan;

// Each binding says what it does in the words of docs/keys.tsv, the key
// table that the README, the man page and the page show: the whole text of
// its row, or, in a row that names as many keys as its text has parts
// between commas, its own part (a test holds the two together).
constexpr const char* kMove = "move the cursor (wrapping round)";
constexpr const char* kRedraw = "redraw the grid";
constexpr const char* kExit = "exit (after the question)";

constexpr KeyBinding kKeyMap[] = {
    {scan::kEsc, ExitEditor, kExit},
    {scan::kW, RedrawCurrent, kRedraw},
    {scan::kA, RedrawCurrent, kRedraw},
    {scan::kD, RedrawCurrent, kRedraw},
    {scan::kX, RedrawCurrent, kRedraw},
    {scan::kSpace, workspace::PickColor, "pick the colour under the cursor"},
    {scan::kF2, screen::AboutBox, "about"},
    {scan::kHome, UpLeft, kMove},           {kLeftShift + scan::kHome, UpLeft, kMove},
    {scan::kUp, workspace::MoveCursorUp, kMove},       {kLeftShift + scan::kUp, workspace::MoveCursorUp, kMove},
    {scan::kPageUp, RightUp, kMove},          {kLeftShift + scan::kPageUp, RightUp, kMove},
    {scan::kLeft, workspace::MoveCursorLeft, kMove},   {kLeftShift + scan::kLeft, workspace::MoveCursorLeft, kMove},
    {scan::kRight, workspace::MoveCursorRight, kMove}, {kLeftShift + scan::kRight, workspace::MoveCursorRight, kMove},
    {scan::kEnd, DownLeft, kMove},          {kLeftShift + scan::kEnd, DownLeft, kMove},
    {scan::kDown, workspace::MoveCursorDown, kMove},   {kLeftShift + scan::kDown, workspace::MoveCursorDown, kMove},
    {scan::kPageDown, RightDown, kMove},        {kLeftShift + scan::kPageDown, RightDown, kMove},
    {scan::kInsert, PlotAtCursor, "plot the current colour"},
    {kCtrl + scan::kCtrlLeft, ColorDown, "the colour one down"},
    {kCtrl + scan::kCtrlRight, ColorUp, "the colour one up"},
    {kAlt + scan::kQ, ExitEditor, kExit},
    {kAlt + scan::kX, ExitEditor, kExit},
    // Sprite files: Alt+L picks a file and loads it, Alt+S asks for a name
    // and saves.
    {kAlt + scan::kL, LoadChosenFile, "load a bank"},
    {kAlt + scan::kS, files::EnterSaveName, "save the bank"},
    // Painting tools, transforms and bank commands.
    {kAlt + scan::kF, FillFromCursor, "fill"},
    {kAlt + scan::kO, OutlineInCurrent, "outline"},
    {kAlt + scan::kN, ChangeColorUnderCursor, "change a colour"},
    {kAlt + scan::kR, SprayOverColorUnderCursor, "spray"},
    {scan::kSlash, BlendAtCursor, "blend the colour under the cursor with the current colour"},
    {scan::kI, sprites::ScrollUp, "scroll up"},
    {scan::kM, sprites::ScrollDown, "down"},
    {scan::kJ, sprites::ScrollLeft, "left"},
    {scan::kK, sprites::ScrollRight, "right (wrapping round)"},
    {scan::kF5, sprites::MirrorLeftRight, "mirror left to right"},
    {scan::kF6, sprites::MirrorTopBottom, "top to bottom"},
    {kAlt + scan::kU, sprites::UndoSprite, "undo the last change"},
    {kAlt + scan::kA, sprites::AppendSlot, "use one more slot"},
    {kAlt + scan::kW, sprites::AppendAllSlots, "use all 254"},
    {kAlt + scan::kI, InsertAtCurrent, "insert an empty slot"},
    {kAlt + scan::kD, DeleteCurrent, "delete a slot"},
    {kAlt + scan::kE, sprites::CleanSprite, "clean the sprite"},
    // Sprite stepping on the keypad and the clipboard.
    {scan::kKpMinus, pickers::PrevSprite, "previous"},
    {scan::kKpPlus, pickers::NextSprite, "next sprite"},
    {kAlt + scan::kZ, pickers::ClipboardPicker, "choose a clipboard slot"},
    {kAlt + scan::kC, pickers::CopyToClipboard, "copy to it"},
    {kAlt + scan::kV, pickers::MoveFromClipboard, "copy from it"},
};

}  // namespace

std::span<const KeyBinding> KeyBindings() { return kKeyMap; }

void DispatchCommand(KeyCode code) {
  for (const KeyBinding& e : kKeyMap)
    if (e.code == code) {
      e.command();
      return;
    }
}

}  // namespace control
