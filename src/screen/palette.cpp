/*
 * Moves colours between the DAC's ports, a palette file and memory. An index written first selects
 * an entry, then three data accesses carry its red, green and blue in that order. Loading and
 * rotating act on the DAC itself and keep no copy here, while the nearest-colour search reads only
 * the table it is given.
 */
#include "screen/palette.h"

#include <cstdlib>
#include <limits>

#include "platform/dac.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "exit_codes.h"

namespace screen {

namespace dac = platform::dac;
namespace dos = platform::dos;
namespace runtime = platform::runtime;

// Each port sequence below runs uninterrupted: the program has one thread
// and the front ends look at the DAC only while the keyboard is read.

void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  dac::Out(dac::kReadIndexPort, index);
  red = dac::In(dac::kDataPort);
  green = dac::In(dac::kDataPort);
  blue = dac::In(dac::kDataPort);
}

void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  dac::Out(dac::kWriteIndexPort, index);
  dac::Out(dac::kDataPort, red);
  dac::Out(dac::kDataPort, green);
  dac::Out(dac::kDataPort, blue);
}

uint8_t NearestEntry(const uint8_t* palette768, uint8_t red, uint8_t green, uint8_t blue) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = palette768 + 3 * i;
    // For example, the entry (10, 20, 30) is 2 + 0 + 5 = 7 away from the colour (12, 20, 25).
    int distance = std::abs(entry[0] - red) + std::abs(entry[1] - green) + std::abs(entry[2] - blue);
    // Strictly smaller only: among equal distances the lowest entry stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

bool LoadPaletteFile(const dos::FileName& name) {
  dos::Handle file = dos::OpenForReading(name);
  if (file == dos::kNoHandle) return false;
  uint32_t size = 0;
  if (!dos::FileSize(file, size)) runtime::RuntimeError(exit_codes::kDiskReadError);
  // A file of another size is refused before the DAC is touched; a failing read or close is a
  // run-time error instead.
  if (size != kPaletteBytes) {
    if (!dos::Close(file)) runtime::RuntimeError(exit_codes::kDiskReadError);
    return false;
  }
  auto* block = static_cast<uint8_t*>(platform::heap::Allocate(kPaletteBytes));
  uint32_t got = 0;
  if (!dos::Read(file, block, kPaletteBytes, got) || got != kPaletteBytes)
    runtime::RuntimeError(exit_codes::kDiskReadError);
  // One index is enough for all 768 bytes, as the DAC moves to the next entry after every third
  // data byte.
  dac::Out(dac::kWriteIndexPort, 0);
  for (int i = 0; i < kPaletteBytes; ++i) dac::Out(dac::kDataPort, block[i]);
  platform::heap::Free(block, kPaletteBytes);
  if (!dos::Close(file)) runtime::RuntimeError(exit_codes::kDiskReadError);
  return true;
}

void RotatePalette(uint8_t low, uint8_t high) {
  if (low >= high) return;
  uint8_t keptRed, keptGreen, keptBlue;
  ReadDacEntry(high, keptRed, keptGreen, keptBlue);
  // Going down, each entry is read before it is overwritten: for 1 .. 3, entry 2 goes to 3, then 1
  // to 2, and the kept 3 to 1. The int counter lets the loop end at -1 when low is 0.
  for (int i = high - 1; i >= low; --i) {
    uint8_t r, g, b;
    ReadDacEntry(static_cast<uint8_t>(i), r, g, b);
    WriteDacEntry(static_cast<uint8_t>(i + 1), r, g, b);
  }
  WriteDacEntry(low, keptRed, keptGreen, keptBlue);
}

}  // namespace screen
