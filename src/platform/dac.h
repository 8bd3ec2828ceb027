// The VGA colour registers (DAC) behind their three I/O ports.
//
// Writing an index to the read-index or write-index port starts a transfer;
// every third data byte read or written moves on to the next entry. Each
// component keeps only its low six bits. The program has one thread and the
// front ends look at the DAC only while the program reads the keyboard, so a
// sequence of port accesses is never interleaved with another.
#pragma once

#include <cstdint>

namespace platform::dac {

inline constexpr uint16_t kReadIndexPort = 0x3C7;
inline constexpr uint16_t kWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDataPort = 0x3C9;
inline constexpr int kEntryCount = 256;
inline constexpr int kPaletteBytes = 3 * kEntryCount;  // 768

void Out(uint16_t port, uint8_t value);
uint8_t In(uint16_t port);

// The 256 entries as red, green, blue (0..63 each), entry i at 3i.
const uint8_t* Entries();

// Counts every change of an entry. Only the tests read it, to see whether
// something changed the palette; the window compares the entries themselves.
uint32_t Generation();

// A 6-bit component as an 8-bit intensity, rounded: how every picture the
// program writes shows the DAC's colours.
inline constexpr uint8_t Expand6To8(uint8_t c) { return static_cast<uint8_t>((c * 255 + 31) / 63); }

// The palette that setting mode 19 loads.
const uint8_t* DefaultPalette();
void LoadDefaultPalette();

}  // namespace platform::dac
