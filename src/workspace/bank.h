// The sprite bank, the undo buffer and the scratch sprite.
//
// A sprite is 16x16 colour indices, row-major: pixel (x, y) is byte
// y * 16 + x. The bank is one block of 254 sprites; slots 0..lastSlot are in
// use and the current sprite index of the editor state is always among them.
#pragma once

#include <cstdint>

namespace workspace {

inline constexpr int kSpriteSize = 16;
inline constexpr int kSpriteBytes = 256;
inline constexpr int SlotCount = 254;
inline constexpr int kSlotsBytes = SlotCount * kSpriteBytes;  // 65,024
inline constexpr uint8_t kMaxLastSlot = SlotCount - 1;       // 253

struct SpriteBankT {
  uint8_t* slots = nullptr;  // kSlotsBytes bytes
  uint8_t lastSlot = 0;
};
extern SpriteBankT SpriteBank;
extern uint8_t* UndoBuffer;     // one sprite
extern uint8_t* ScratchSprite;  // one sprite of working space

// The first byte of slot s.
inline uint8_t* Slot(int s) { return SpriteBank.slots + s * kSpriteBytes; }
// Pixel (x, y) of slot s.
inline uint8_t& Pixel(int s, int x, int y) { return SpriteBank.slots[s * kSpriteBytes + y * kSpriteSize + x]; }

// The bytes of the slots in use, 0..lastSlot: the size of the bank's file.
inline uint32_t BankImageBytes() { return (uint32_t{SpriteBank.lastSlot} + 1) * kSpriteBytes; }

// The current sprite, as chosen by the editor state.
uint8_t* CurrentSprite();
// The colour of the current sprite's pixel under the cursor.
uint8_t ColorUnderCursor();
// Copies the current sprite into the undo buffer.
void SaveUndo();

void ResetBank();

}  // namespace workspace
