// The five blocks of the program's heap that the editor works in (the bank,
// the scratch sprite, the clipboard, the palette's copy, the undo sprite).
#pragma once

namespace control {

// Allocates the blocks, in their order, and clears them.
void AllocateEditorMemory();
// Clears and frees them, and leaves graphics mode: the end of the editor.
void ShutDownEditor();

}  // namespace control
