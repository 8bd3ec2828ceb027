/*
 * Holds the bank's shared pointers and finds the sprite and pixel that the editor state selects.
 */
#include "workspace/bank.h"

#include <cstring>

#include "workspace/state.h"

namespace workspace {

SpriteBankT SpriteBank;
uint8_t* UndoBuffer = nullptr;
uint8_t* ScratchSprite = nullptr;

uint8_t* CurrentSprite() { return Slot(workspace::EditorState.currentSprite); }

uint8_t ColorUnderCursor() { return Pixel(EditorState.currentSprite, EditorState.cursorX, EditorState.cursorY); }

void SaveUndo() { std::memcpy(UndoBuffer, CurrentSprite(), kSpriteBytes); }

// Drops the pointers without freeing their blocks; SaveUndo needs both slots and UndoBuffer set
// again first.
void ResetBank() {
  SpriteBank = SpriteBankT{};
  UndoBuffer = nullptr;
  ScratchSprite = nullptr;
}

}  // namespace workspace
