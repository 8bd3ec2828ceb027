#include "sprites/bank_commands.h"

#include <cstring>

#include "screen/popups.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace sprites {

namespace {

using editor::EditorState;

constexpr const char* OutOfMemory = "ERROR - OUT OF MEMORY.";
constexpr const char* CannotDelete = "ERROR - CAN NOT DELETE FONT.";

bool Ask(const char* text) { return screen::ConfirmBox(screen::BoxRow, text); }

void CopySlot(int from, int to) { std::memcpy(Slot(to), Slot(from), SpriteBytes); }

}  // namespace

void UndoSprite() {
  if (!Ask("UNDO SPRITE - ARE YOU SURE?")) return;
  std::memcpy(CurrentSprite(), UndoBuffer, SpriteBytes);
  editor::RedrawGridThenPreview();
}

void AppendSlot() {
  if (!Ask("APPEND FONT - ARE YOU SURE ?")) return;
  if (SpriteBank.lastSlot < MaxLastSlot) ++SpriteBank.lastSlot;
  else screen::ErrorBox(screen::BoxRow, OutOfMemory);
}

void AppendAllSlots() {
  if (!Ask("APPEND ALL FONT - ARE YOU SURE ?")) return;
  SpriteBank.lastSlot = MaxLastSlot;
}

void InsertSlot(uint8_t index) {
  bool yes = Ask("INSERT FONT - ARE YOU SURE?");
  // A full bank is reported whatever the answer was.
  if (SpriteBank.lastSlot >= MaxLastSlot) {
    screen::ErrorBox(screen::BoxRow, OutOfMemory);
    return;
  }
  if (!yes) return;
  ++SpriteBank.lastSlot;
  // From the top down, so that each slot is copied before it is overwritten.
  for (int i = SpriteBank.lastSlot - 1; i >= index; --i) CopySlot(i, i + 1);
  std::memset(Slot(index), 0, SpriteBytes);
  editor::RedrawPreviewThenGrid();
}

void DeleteSlot(uint8_t index) {
  bool yes = Ask("DELETE FONT - ARE YOU SURE?");
  // A bank of one slot is reported whatever the answer was.
  if (SpriteBank.lastSlot == 0) {
    screen::ErrorBox(screen::BoxRow, CannotDelete);
    return;
  }
  if (!yes) return;
  // Upward, so that each slot is copied before it is overwritten.
  for (int i = index + 1; i <= SpriteBank.lastSlot; ++i) CopySlot(i, i - 1);
  std::memset(Slot(SpriteBank.lastSlot), 0, SpriteBytes);
  --SpriteBank.lastSlot;
  if (EditorState.currentSprite > SpriteBank.lastSlot) --EditorState.currentSprite;
  editor::RedrawPreviewThenGrid();
}

void CleanSprite() {
  if (!Ask("CLEAN SPRITE - ARE YOU SURE?")) return;
  SaveUndo();
  std::memset(CurrentSprite(), 0, SpriteBytes);
  editor::RedrawPreviewThenGrid();
}

}  // namespace sprites
