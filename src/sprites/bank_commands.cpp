#include "sprites/bank_commands.h"

#include <cstring>

#include "screen/popups.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace sprites {

namespace {

using workspace::EditorState;

constexpr const char* OutOfMemory = "ERROR - OUT OF MEMORY.";
constexpr const char* CannotDelete = "ERROR - CAN NOT DELETE FONT.";

bool Ask(const char* text) { return screen::ConfirmBox(screen::BoxRow, text); }

void CopySlot(int from, int to) { std::memcpy(workspace::Slot(to), workspace::Slot(from), workspace::SpriteBytes); }

}  // namespace

void UndoSprite() {
  if (!Ask("UNDO SPRITE - ARE YOU SURE?")) return;
  std::memcpy(workspace::CurrentSprite(), workspace::UndoBuffer, workspace::SpriteBytes);
  workspace::RedrawGridThenPreview();
}

void AppendSlot() {
  if (!Ask("APPEND FONT - ARE YOU SURE ?")) return;
  if (workspace::SpriteBank.lastSlot < workspace::MaxLastSlot) ++workspace::SpriteBank.lastSlot;
  else screen::ErrorBox(screen::BoxRow, OutOfMemory);
}

void AppendAllSlots() {
  if (!Ask("APPEND ALL FONT - ARE YOU SURE ?")) return;
  workspace::SpriteBank.lastSlot = workspace::MaxLastSlot;
}

void InsertSlot(uint8_t index) {
  bool yes = Ask("INSERT FONT - ARE YOU SURE?");
  // A full bank is reported whatever the answer was.
  if (workspace::SpriteBank.lastSlot >= workspace::MaxLastSlot) {
    screen::ErrorBox(screen::BoxRow, OutOfMemory);
    return;
  }
  if (!yes) return;
  ++workspace::SpriteBank.lastSlot;
  // From the top down, so that each slot is copied before it is overwritten.
  for (int i = workspace::SpriteBank.lastSlot - 1; i >= index; --i) CopySlot(i, i + 1);
  std::memset(workspace::Slot(index), 0, workspace::SpriteBytes);
  workspace::RedrawPreviewThenGrid();
}

void DeleteSlot(uint8_t index) {
  bool yes = Ask("DELETE FONT - ARE YOU SURE?");
  // A bank of one slot is reported whatever the answer was.
  if (workspace::SpriteBank.lastSlot == 0) {
    screen::ErrorBox(screen::BoxRow, CannotDelete);
    return;
  }
  if (!yes) return;
  // Upward, so that each slot is copied before it is overwritten.
  for (int i = index + 1; i <= workspace::SpriteBank.lastSlot; ++i) CopySlot(i, i - 1);
  std::memset(workspace::Slot(workspace::SpriteBank.lastSlot), 0, workspace::SpriteBytes);
  --workspace::SpriteBank.lastSlot;
  if (EditorState.currentSprite > workspace::SpriteBank.lastSlot) --EditorState.currentSprite;
  workspace::RedrawPreviewThenGrid();
}

void CleanSprite() {
  if (!Ask("CLEAN SPRITE - ARE YOU SURE?")) return;
  workspace::SaveUndo();
  std::memset(workspace::CurrentSprite(), 0, workspace::SpriteBytes);
  workspace::RedrawPreviewThenGrid();
}

}  // namespace sprites
