/*
 * Holds the editor's shared state; a reset zeroes it and frees nothing.
 */
#include "workspace/state.h"

namespace workspace {

EditorStateT EditorState;
uint8_t* PaletteCopy = nullptr;

void ResetState() {
  EditorState = EditorStateT{};
  PaletteCopy = nullptr;
}

}  // namespace workspace
