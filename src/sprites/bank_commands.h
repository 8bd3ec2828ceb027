// The commands on the bank as a whole, and undo. Each asks first; the
// texts call a slot a "FONT". Only CleanSprite takes an undo copy, and
// none of the slot commands can be undone.
#pragma once

#include <cstdint>

namespace sprites {

// The undo buffer is copied into the current sprite; it keeps its contents.
void UndoSprite();
// One more slot comes into use, uncleared.
void AppendSlot();
// All 254 slots come into use, uncleared.
void AppendAllSlots();
// An empty slot at `index`; the slots from there on move up one.
void InsertSlot(uint8_t index);
// The slot at `index` goes; the slots after it move down one.
void DeleteSlot(uint8_t index);
// The current sprite is cleared to colour 0.
void CleanSprite();

}  // namespace sprites
