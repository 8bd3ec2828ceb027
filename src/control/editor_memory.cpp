/*
 * Walks one table of owner pointers and sizes to allocate, clear and free the editor's buffers, so
 * that start-up and shutdown cover the same blocks.
 */
#include "control/editor_memory.h"

#include <cstring>

#include "pickers/clipboard.h"
#include "platform/heap.h"
#include "screen/palette.h"
#include "screen/video_surface.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace control {

namespace heap = platform::heap;

namespace {

// The five blocks, in the order they are allocated.
struct Block {
  // The address of the global pointer, not its value, so that allocating and freeing can set it.
  uint8_t** owner;
  size_t bytes;
};
Block Blocks[] = {
    {&workspace::SpriteBank.slots, workspace::kSlotsBytes},
    {&workspace::ScratchSprite, workspace::kSpriteBytes},
    {&pickers::Clipboard.slots, pickers::kClipboardBytes},
    {&workspace::PaletteCopy, screen::kPaletteBytes},
    {&workspace::UndoBuffer, workspace::kSpriteBytes},
};

}  // namespace

void AllocateEditorMemory() {
  for (Block& b : Blocks) *b.owner = static_cast<uint8_t*>(heap::Allocate(b.bytes));
  for (Block& b : Blocks) std::memset(*b.owner, 0, b.bytes);
}

void ShutDownEditor() {
  // AllocateEditorMemory must have run first: this writes through each owner pointer.
  for (Block& b : Blocks) std::memset(*b.owner, 0, b.bytes);
  for (Block& b : Blocks) {
    heap::Free(*b.owner, b.bytes);
    *b.owner = nullptr;
  }
  screen::LeaveGraphics();
}

}  // namespace control
