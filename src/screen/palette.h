// The display palette: single DAC entries, the palette file and the
// rotation of a range of entries.
#pragma once

#include <cstdint>

#include "platform/dac.h"
#include "platform/dos_names.h"

namespace screen {

inline constexpr const char* PaletteFileName = "mervos.pal";
inline constexpr int kPaletteBytes = platform::dac::kPaletteBytes;

void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// True when the file was exactly 768 bytes and went into the DAC.
bool LoadPaletteFile(const platform::dos::FileName& name);
// The entry of a palette of 256 entries of 6-bit red, green and blue (entry
// i at 3i) nearest to the colour of 6-bit components: the smallest sum of
// the absolute differences of the three, ties to the lowest entry.
uint8_t NearestEntry(const uint8_t* palette768, uint8_t red, uint8_t green, uint8_t blue);
// Every entry of low .. high - 1 moves up one; the one at high goes to low.
void RotatePalette(uint8_t low, uint8_t high);

}  // namespace screen
