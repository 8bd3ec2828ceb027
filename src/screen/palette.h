// The display palette: single DAC entries, the palette file and the
// rotation of a range of entries.
#pragma once

#include <cstdint>

namespace screen {

inline constexpr const char* PaletteFileName = "mervos.pal";
inline constexpr int PaletteBytes = 768;

void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// True when the file was exactly 768 bytes and went into the DAC.
bool LoadPaletteFile(const char* name);
// Every entry of low .. high - 1 moves up one; the one at high goes to low.
void RotatePalette(uint8_t low, uint8_t high);

}  // namespace screen
