/*
 * Defines the globals the editor shares; ResetState restores their defaults and drops PaletteCopy
 * without freeing it.
 */
#include "workspace/state.h"

#include "workspace/bank.h"

namespace workspace {

EditorStateT EditorState;
uint8_t* PaletteCopy = nullptr;

uint8_t ColorUnderCursor() {
  return workspace::Pixel(EditorState.currentSprite, EditorState.cursorX, EditorState.cursorY);
}

void ResetState() {
  EditorState = EditorStateT{};
  PaletteCopy = nullptr;
}

}  // namespace workspace
