// The sprite file: the bank outside the program. A raw image of slots
// 0..lastSlot, sprite s at file byte s * 256 in the sprite layout, with
// nothing before, between or after the sprites; the number of sprites is the
// length divided by 256.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_names.h"
#include "workspace/bank.h"

namespace files {

// The largest file that loads whole: the 254 slots of the bank.
inline constexpr uint32_t MaxFileBytes = workspace::kSlotsBytes;

// The last slot a load of a file of `size` bytes fills whole: its whole
// sprites within MaxFileBytes, less one, and slot 0 for a file shorter than
// a sprite.
uint8_t LastSlotOfFileSize(uint32_t size);

// The name that means "no file was chosen".
inline constexpr const char* kNoFileChosen = " ";

// The file image of the bank as it is now: its first (lastSlot + 1) * 256
// bytes.
struct SpriteFile {
  const uint8_t* bytes;
  uint32_t size;
};
SpriteFile SpriteFileOfBank();

// After the user confirms, replaces the whole bank with the named file and
// makes sprite 0 current. A failure leaves the bank as it was.
void LoadSpriteFile(const platform::dos::FileName& name);
// The load once confirmed, with its messages: what LoadSpriteFile does
// after the question, and what starting with a bank does.
void LoadConfirmedSpriteFile(const platform::dos::FileName& name);
// After the user confirms, writes the slots in use to the named file. A
// failure leaves a file of that name as it was.
void SaveSpriteFile(const platform::dos::FileName& name);

// The confirmation questions, with a name (the program's text of it) too
// long for the box shortened (its first characters and a '~').
std::string LoadQuestion(const std::string& name);
std::string SaveQuestion(const std::string& name);

}  // namespace files
