#include "sprites/bank_commands.h"

#include <cstring>

#include "screen/popups.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace sprites {

namespace {

using workspace::EditorState;

constexpr const char* kOutOfMemory = "ERROR - OUT OF MEMORY.";
constexpr const char* kCannotDelete = "ERROR - CAN NOT DELETE FONT.";

bool Ask(const char* text) { return screen::ConfirmBox(screen::kBoxRow, text); }

void CopySlot(int from, int to) { std::memcpy(workspace::Slot(to), workspace::Slot(from), workspace::kSpriteBytes); }

}  // namespace

void UndoSprite() {
  if (!Ask("UNDO SPRITE - ARE YOU SURE?")) return;
  std::memcpy(workspace::CurrentSprite(), workspace::UndoBuffer, workspace::kSpriteBytes);
  workspace::RedrawGridThenPreview();
}

void AppendSlot() {
  if (!Ask("APPEND FONT - ARE YOU SURE ?")) return;
  if (workspace::SpriteBank.lastSlot < workspace::kMaxLastSlot) ++workspace::SpriteBank.lastSlot;
  else screen::ErrorBox(screen::kBoxRow, kOutOfMemory);
}

void AppendAllSlots() {
  if (!Ask("APPEND ALL FONT - ARE YOU SURE ?")) return;
  workspace::SpriteBank.lastSlot = workspace::kMaxLastSlot;
}

void InsertSlot(uint8_t index) {
  bool yes = Ask("INSERT FONT - ARE YOU SURE?");
  // A full bank is reported whatever the answer was.
  if (workspace::SpriteBank.lastSlot >= workspace::kMaxLastSlot) {
    screen::ErrorBox(screen::kBoxRow, kOutOfMemory);
    return;
  }
  if (!yes) return;
  ++workspace::SpriteBank.lastSlot;
  // From the top down, so that each slot is copied before it is overwritten.
  for (int i = workspace::SpriteBank.lastSlot - 1; i >= index; --i) CopySlot(i, i + 1);
  std::memset(workspace::Slot(index), 0, workspace::kSpriteBytes);
  workspace::RedrawPreviewThenGrid();
}

void DeleteSlot(uint8_t index) {
  bool yes = Ask("DELETE FONT - ARE YOU SURE?");
  // A bank of one slot is reported whatever the answer was.
  if (workspace::SpriteBank.lastSlot == 0) {
    screen::ErrorBox(screen::kBoxRow, kCannotDelete);
    return;
  }
  if (!yes) return;
  // Upward, so that each slot is copied before it is overwritten.
  for (int i = index + 1; i <= workspace::SpriteBank.lastSlot; ++i) CopySlot(i, i - 1);
  std::memset(workspace::Slot(workspace::SpriteBank.lastSlot), 0, workspace::kSpriteBytes);
  --workspace::SpriteBank.lastSlot;
  if (EditorState.currentSprite > workspace::SpriteBank.lastSlot) --EditorState.currentSprite;
  workspace::RedrawPreviewThenGrid();
}

void CleanSprite() {
  if (!Ask("CLEAN SPRITE - ARE YOU SURE?")) return;
  workspace::SaveUndo();
  std::memset(workspace::CurrentSprite(), 0, workspace::kSpriteBytes);
  workspace::RedrawPreviewThenGrid();
}

}  // namespace sprites
