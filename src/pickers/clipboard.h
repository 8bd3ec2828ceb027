// The clipboard: 16 sprite slots beside the bank and the chosen one; the
// strip that chooses it, and the copy to it and from it.
#pragma once

#include <cstdint>

namespace pickers {

inline constexpr int ClipSlotCount = 16;
inline constexpr int kClipboardBytes = ClipSlotCount * 256;  // 4,096

struct ClipboardT {
  uint8_t* slots = nullptr;  // kClipboardBytes bytes
  uint8_t clipIndex = 0;
};
extern ClipboardT Clipboard;

// Alt+Z: a strip of seven clipboard slots, the chosen one in the middle;
// Left and Right choose, Enter or Esc close (both keep the choice).
void ClipboardPicker();
void DrawClipboardStrip();
// Alt+C: after a confirmation, the current sprite goes into the chosen slot.
void CopyToClipboard();
// Alt+V: after a confirmation, the chosen slot comes into the current sprite
// (undo can take it back); the grid and preview are redrawn either way. The
// clipboard slot keeps its sprite.
void MoveFromClipboard();

void ResetClipboard();

}  // namespace pickers
