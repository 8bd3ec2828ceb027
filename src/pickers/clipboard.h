// The clipboard: 16 sprite slots beside the bank and the chosen one.
#pragma once

#include <cstdint>

namespace pickers {

inline constexpr int ClipSlotCount = 16;
inline constexpr int ClipboardBytes = ClipSlotCount * 256;  // 4,096

struct ClipboardT {
  uint8_t* slots = nullptr;  // ClipboardBytes bytes
  uint8_t clipIndex = 0;
};
extern ClipboardT Clipboard;

void ResetClipboard();

}  // namespace pickers
