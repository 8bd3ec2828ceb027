/*
 * Keeps the palette as one flat array that Out and In walk with separate positions, so reading
 * entries does not disturb a write in progress.
 */
#include "platform/dac.h"

#include <cstring>

namespace platform::dac {

namespace {
uint8_t entries[kPaletteBytes];
uint32_t generation = 0;
// Position of the next data transfer, as entry * 3 + component.
int readPosition = 0;
int writePosition = 0;
}  // namespace

void Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kReadIndexPort:
      readPosition = value * 3;
      break;
    case kWriteIndexPort:
      // Index 5 gives position 15; the largest, 255, gives 765, still inside the array.
      writePosition = value * 3;
      break;
    case kDataPort: {
      uint8_t component = value & 0x3F;
      // Rewriting the same value leaves the generation alone, but the position below still
      // advances.
      if (entries[writePosition] != component) {
        entries[writePosition] = component;
        ++generation;
      }
      // After the last component, 767, the transfer carries on at entry 0.
      writePosition = (writePosition + 1) % kPaletteBytes;
      break;
    }
    default:
      break;
  }
}

uint8_t In(uint16_t port) {
  if (port != kDataPort) return 0xFF;
  uint8_t component = entries[readPosition];
  readPosition = (readPosition + 1) % kPaletteBytes;
  return component;
}

const uint8_t* Entries() { return entries; }

uint32_t Generation() { return generation; }

void LoadDefaultPalette() {
  std::memcpy(entries, DefaultPalette(), kPaletteBytes);
  readPosition = 0;
  writePosition = 0;
  ++generation;
}

}  // namespace platform::dac
