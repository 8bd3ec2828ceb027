// The numbers of the Aseprite file format that its writer and its reader
// share: magic numbers, chunk types, flags (little-endian throughout).
#pragma once

#include <cstdint>

namespace commands::aseprite {

inline constexpr uint16_t kFileMagic = 0xA5E0;
inline constexpr uint16_t kFrameMagic = 0xF1FA;
inline constexpr int kHeaderBytes = 128;
inline constexpr int kFrameHeaderBytes = 16;
inline constexpr int kChunkHeaderBytes = 6;
// What the frame header's old chunk count holds when the new one counts.
inline constexpr uint16_t kManyChunks = 0xFFFF;

// Colour depths, in bits a pixel.
inline constexpr uint16_t kIndexedDepth = 8;
inline constexpr uint16_t kGreyDepth = 16;
inline constexpr uint16_t kRgbaDepth = 32;

// Header flags.
inline constexpr uint32_t kLayerOpacityValid = 1;

// Chunk types.
inline constexpr uint16_t kOldPaletteChunk = 0x0004;
inline constexpr uint16_t kOld6BitPaletteChunk = 0x0011;
inline constexpr uint16_t kLayerChunk = 0x2004;
inline constexpr uint16_t kCelChunk = 0x2005;
inline constexpr uint16_t kPaletteChunk = 0x2019;

// Layer flags and types.
inline constexpr uint16_t kLayerVisible = 1;
inline constexpr uint16_t kLayerEditable = 2;
inline constexpr uint16_t kLayerBackground = 8;
inline constexpr uint16_t kLayerReference = 64;
inline constexpr uint16_t kNormalLayer = 0;
inline constexpr uint16_t kGroupLayer = 1;
inline constexpr uint16_t kTilemapLayer = 2;
inline constexpr uint16_t kNormalBlend = 0;
inline constexpr uint8_t kOpaque = 255;

// Cel types.
inline constexpr uint16_t kRawCel = 0;
inline constexpr uint16_t kLinkedCel = 1;
inline constexpr uint16_t kCompressedCel = 2;
inline constexpr uint16_t kTilemapCel = 3;

}  // namespace commands::aseprite
